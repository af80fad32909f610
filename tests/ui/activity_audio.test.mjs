// The page's activity record with its listeners (on a stand-in document), and the order-alert
// tones (on a stand-in audio context that records what it is asked to play).
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import {
  activity,
  noteActivity,
  installActivityListeners,
  currentPanel,
  setCurrentPanel,
  clearCurrentPanel,
  takeActivitySeen,
} from '../../ui/src/core/activity.js';

class FakeDocument extends EventTarget {
  visibilityState = 'visible';
  listeners = [];
  addEventListener(type, listener, options) {
    this.listeners.push([type, options]);
    super.addEventListener(type, listener, options);
  }
}

function fakePanel(idleRemaining) {
  const log = [];
  const attendance = {
    work: { idleRemaining },
    hideIdleCountdown() {
      this.work.idleRemaining = null;
      log.push('hide');
    },
    heartbeat: async () => log.push('heartbeat'),
  };
  return { log, attendance, work: attendance.work, host: { rerender: () => log.push('rerender') } };
}

test('activity: listeners once, resets end a running idle countdown, moves counted every 5 s', async () => {
  mock.timers.enable({ apis: ['Date'], now: 1_000_000 });
  try {
    assert.equal(activity.activitySeen, false);
    assert.equal(currentPanel(), null);
    const doc = new FakeDocument();
    installActivityListeners(doc);
    installActivityListeners(doc);
    assert.deepEqual(doc.listeners.map(([type]) => type).sort(),
                     ['keydown', 'mousemove', 'pointerdown', 'scroll', 'visibilitychange', 'wheel']);
    assert.ok(doc.listeners.filter(([t]) => t !== 'visibilitychange').every(([, o]) => o.passive));
    assert.equal(doc.listeners.find(([t]) => t === 'scroll')[1].capture, true);

    const idle = fakePanel(120);
    setCurrentPanel(idle);
    mock.timers.tick(500);
    doc.dispatchEvent(new Event('scroll')); // activity, but no reset
    assert.equal(activity.lastActivityAt, 1_000_500);
    assert.equal(takeActivitySeen(), true);
    assert.equal(takeActivitySeen(), false);
    assert.deepEqual(idle.log, []);

    doc.dispatchEvent(new Event('keydown')); // reset: the countdown ends
    await Promise.resolve();
    assert.deepEqual(idle.log, ['hide', 'rerender', 'heartbeat']);
    doc.dispatchEvent(new Event('pointerdown')); // no countdown left: nothing more
    await Promise.resolve();
    assert.equal(idle.log.length, 3);

    // Mouse moves: the first counts, the next only 5 s later.
    const mover = fakePanel(60);
    setCurrentPanel(mover);
    doc.dispatchEvent(new Event('mousemove'));
    assert.deepEqual(mover.log, ['hide', 'rerender', 'heartbeat']);
    mover.work.idleRemaining = 30;
    mock.timers.tick(4999);
    doc.dispatchEvent(new Event('mousemove'));
    assert.equal(mover.work.idleRemaining, 30);
    mock.timers.tick(1);
    doc.dispatchEvent(new Event('mousemove'));
    assert.equal(mover.work.idleRemaining, null);

    // Back to the page: activity with reset, and a work heartbeat even without a countdown.
    mover.log.length = 0;
    doc.visibilityState = 'hidden';
    doc.dispatchEvent(new Event('visibilitychange'));
    assert.deepEqual(mover.log, []);
    doc.visibilityState = 'visible';
    doc.dispatchEvent(new Event('visibilitychange'));
    await Promise.resolve();
    assert.deepEqual(mover.log, ['heartbeat']);

    // A disposed panel clears the page's reference only while it is the live one.
    clearCurrentPanel(idle);
    assert.equal(currentPanel(), mover);
    clearCurrentPanel(mover);
    assert.equal(currentPanel(), null);
    noteActivity(true); // no panel: only the record changes
    assert.equal(activity.activitySeen, true);
  } finally {
    mock.timers.reset();
  }
});

test('order alert: two sine tones 0.25 s apart, silent priming, failures stay quiet', async () => {
  const played = [];
  let failCreation = true;
  let resumed = 0;
  class FakeAudioContext {
    constructor() {
      if (failCreation) throw new Error('no audio device');
      this.state = 'suspended';
      this.currentTime = 10;
      this.destination = {};
    }
    resume() {
      resumed += 1;
      return Promise.reject(new Error('not allowed'));
    }
    createBuffer(channels, frames, rate) {
      played.push(['buffer', channels, frames, rate]);
      return {};
    }
    createBufferSource() {
      return { connect() {}, start: (at) => played.push(['silence', at]) };
    }
    createOscillator() {
      const osc = {
        type: '',
        frequency: { setValueAtTime: (f, at) => played.push(['tone', f, at, osc.type]) },
        connect() {},
        start() {},
        stop: (at) => played.push(['stop', at]),
      };
      return osc;
    }
    createGain() {
      return {
        gain: {
          setValueAtTime: (v, at) => played.push(['gain', v, at]),
          exponentialRampToValueAtTime: (v, at) => played.push(['ramp', v, at]),
        },
        connect() {},
      };
    }
  }
  globalThis.AudioContext = FakeAudioContext;
  const { audioContext, openAudioWhenIdle, primeAudio, playOrderAlert } = await import(
    '../../ui/src/core/audio.js'
  );
  assert.equal(audioContext(), null, 'a failed creation gives no context');
  playOrderAlert();
  primeAudio();
  assert.deepEqual(played, []);
  failCreation = false; // retried on the next call
  const ctx = audioContext();
  assert.ok(ctx instanceof FakeAudioContext);
  assert.equal(audioContext(), ctx, 'one context for the page');
  primeAudio();
  playOrderAlert();
  await new Promise((r) => setImmediate(r)); // the refused resume is swallowed
  assert.ok(resumed >= 2);
  assert.deepEqual(played, [
    ['buffer', 1, 1, 22050], ['silence', 0],
    ['tone', 880, 10, 'sine'], ['gain', 0.4, 10], ['ramp', 0.001, 10.4], ['stop', 10.4],
    ['tone', 988, 10.25, 'sine'], ['gain', 0.4, 10.25], ['ramp', 0.001, 10.65], ['stop', 10.65],
  ]);
  // The audio is opened ahead of the first gesture once the page is idle, once for the page,
  // never inside the call that asks for it.
  played.length = 0;
  const resumedBefore = resumed;
  openAudioWhenIdle();
  openAudioWhenIdle();
  assert.deepEqual(played, []);
  await new Promise((r) => setTimeout(r, 0));
  assert.deepEqual(played, [['buffer', 1, 1, 22050], ['silence', 0]]);
  assert.equal(resumed, resumedBefore + 1);
  delete globalThis.AudioContext;
});
