// The page's one audio context and the two-tone order alert. Every failure is swallowed:
// no sound is better than a broken action.

let context = null;

export function audioContext() {
  if (!context) {
    const Ctor = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Ctor) return null;
    try {
      context = new Ctor();
    } catch {
      context = null; // retried on the next call
      return null;
    }
  }
  if (context.state === 'suspended') {
    try {
      Promise.resolve(context.resume()).catch(() => {});
    } catch {
      // a context that cannot resume stays silent
    }
  }
  return context;
}

// Opens the page's audio once the page is next idle, ahead of its first need, with the priming's
// silent frame. The engine of the cashier's window starts its sound output on the page's own
// thread when the context resumes and its first sound starts, a tenth of a second or more on a
// busy machine (over a second seen): done by the priming of the first gesture alone, it fell on
// the cashier's first key or press, which waited for it with every key behind it. An engine that
// lets audio start only after a user gesture keeps the context suspended here, and the priming of
// the first gesture resumes it as before. Once per page.
let opening = false;

export function openAudioWhenIdle() {
  if (opening) return;
  opening = true;
  const open = () => {
    primeAudio();
  };
  try {
    if (typeof globalThis.requestIdleCallback === 'function') {
      globalThis.requestIdleCallback(open, { timeout: 1000 });
    } else {
      setTimeout(open, 0);
    }
  } catch {
    // no sound is better than a broken start
  }
}

// Plays one silent frame (one channel, 22050 Hz) from a user gesture, so that later alerts
// may sound without one.
export function primeAudio() {
  try {
    const ctx = audioContext();
    if (!ctx) return;
    const buffer = ctx.createBuffer(1, 1, 22050);
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(ctx.destination);
    source.start(0);
  } catch {
    // ignored
  }
}

function tone(ctx, frequency, start) {
  try {
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.type = 'sine';
    osc.frequency.setValueAtTime(frequency, start);
    gain.gain.setValueAtTime(0.4, start);
    gain.gain.exponentialRampToValueAtTime(0.001, start + 0.4);
    osc.connect(gain);
    gain.connect(ctx.destination);
    osc.start(start);
    osc.stop(start + 0.4);
  } catch {
    // a failing tone is skipped
  }
}

export function playOrderAlert() {
  const ctx = audioContext();
  if (!ctx) return;
  const now = Number(ctx.currentTime) || 0;
  tone(ctx, 880, now);
  tone(ctx, 988, now + 0.25);
}
