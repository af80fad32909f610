// A management-panel session for the timer and attendance flows: the register signed in against
// the test server's panel fixture, the page on Playwright's paused clock, the relay requests
// the fixture received, the toast and a page-side probe of the order-alert tones.
import assert from 'node:assert/strict';
import { startSession, inPage, settle } from './harness.mjs';

// Every oscillator the page's audio starts, with the frequency scheduled for it: the alert is
// heard as these tones, whether or not the machine has a sound device.
function installToneProbe() {
  window.__tones = [];
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  const create = Context.prototype.createOscillator;
  Context.prototype.createOscillator = function probedOscillator() {
    const oscillator = create.call(this);
    let scheduled = null;
    const schedule = oscillator.frequency.setValueAtTime.bind(oscillator.frequency);
    oscillator.frequency.setValueAtTime = (value, when) => {
      scheduled = value;
      return schedule(value, when);
    };
    const start = oscillator.start.bind(oscillator);
    oscillator.start = (when) => {
      window.__tones.push(scheduled);
      return start(when);
    };
    return oscillator;
  };
}

export async function startPanelSession(options = {}) {
  const session = await startSession({ panel: 'all_active', clock: true, ...options });
  await session.context.addInitScript(installToneProbe);
  const answer = await session.command('login', { username: 'cashier', password: 'secret',
                                                  pin: '1234', businessId: null });
  if (answer && typeof answer === 'object' && 'rejected' in answer) {
    await session.stop();
    throw new Error(`login: ${JSON.stringify(answer.rejected)}`);
  }
  const { page, server } = session;
  // The page's calls to the native side still unanswered (each command is one request).
  const inFlight = new Set();
  const isCommand = (request) => request.url().endsWith('/__command');
  page.on('request', (request) => { if (isCommand(request)) inFlight.add(request); });
  page.on('requestfinished', (request) => inFlight.delete(request));
  page.on('requestfailed', (request) => inFlight.delete(request));

  const flow = {
    session,
    page,
    control: (route, body) => server.control(route, body),
    patch: (state) => server.control('panel/state', state),
    state: () => server.control('panel/state'),
    inPage: (fn, arg) => inPage(page, fn, arg),

    // A fresh page (a fresh controller) whose clock stands still once the panel has loaded; its
    // refresh timers and heartbeat are started anew then, so their ticks fall at known times.
    async openPanel() {
      await page.reload();
      await page.waitForSelector('#open-status');
      // The refresh timers start once the panel's loads are done; the page draws it after one
      // more command (the bell's count).
      await page.waitForFunction(async (bundle) => {
        const m = await import(bundle);
        return m.currentPanel() !== null && m.currentPanel().ordersRefreshTimer !== null &&
          document.querySelector('.panel-shell') !== null;
      }, '/assets/index-BBSwbEJj.js', { polling: 50 });
      await flow.quiet();
      const now = await page.evaluate(() => Date.now());
      await page.clock.pauseAt(now + 1000);
      await flow.quiet();
      await inPage(page, (m) => {
        const panel = m.currentPanel();
        panel.startOrdersAutoRefresh();
        panel.startMenuAutoRefresh();
        if (panel.workHeartbeatTimer) {
          clearInterval(panel.workHeartbeatTimer);
          panel.workHeartbeatTimer = null;
          panel.startWorkHeartbeat();
        }
      });
    },

    // Lets the page finish what it started: every command answered and the work after it done.
    async quiet() {
      for (let round = 0; round < 200; round += 1) {
        await settle(page);
        if (inFlight.size === 0) {
          await settle(page);
          if (inFlight.size === 0) return;
        }
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      throw new Error(`the page kept ${inFlight.size} command(s) waiting`);
    },

    // Moves the page's clock on, firing its timers in order, and lets the answers arrive.
    async advance(ms) {
      await page.clock.runFor(ms);
      await flow.quiet();
    },

    // The relayed panel requests so far, as {sequence, path, body}.
    async relayed() {
      const { requests } = await server.control('requests?endpoint=panel');
      return requests.map((entry) => {
        const target = String(entry.target).split('?')[0];
        const match = /\/panel\/[^/]+(\/.*)$/.exec(target);
        let body = entry.body;
        if (typeof body === 'string') {
          try {
            body = JSON.parse(body);
          } catch {
            // kept as text
          }
        }
        return { sequence: entry.sequence, path: match ? match[1] : target, body };
      });
    },

    // The requests received after `mark` (a count from `mark()`), their paths in order.
    async mark() {
      return (await flow.relayed()).length;
    },
    async since(mark) {
      return (await flow.relayed()).slice(mark);
    },
    async pathsSince(mark) {
      return (await flow.since(mark)).map((r) => r.path);
    },

    tones: () => page.evaluate(() => window.__tones.splice(0)),

    toast: () => page.evaluate(() => {
      const node = document.querySelector('.toast');
      return node ? { text: node.textContent, kind: node.className.replace('toast', '').trim() }
        : null;
    }),
    clearToast: () => inPage(page, (m) => { m.uiState.toast = null; m.renderApp(); }),

    // Refuses the next relayed request to `path` (after the business service) with `message`.
    refuseNext(path, message, status = 403) {
      return server.control('script', { endpoint: 'panel', path: `/panel/cafe${path}`,
                                        action: 'refuse', status, code: 'forbidden', message });
    },
  };
  return flow;
}

export const count = (paths, path) => paths.filter((p) => p === path).length;

export function assertToast(actual, text, kind) {
  assert.ok(actual, `a toast "${text}"`);
  assert.equal(actual.text, text);
  assert.equal(actual.kind, kind);
}
