// Shared pieces of the panel's browser tests: a session on the test server's panel fixture with
// the test server's cashier signed in and the management panel drawn, a call of one controller
// method in the page, the controller's fields as JSON, and the relayed requests the fixture has
// logged since a point. The page's clock is installed and stands still, so neither the 15 s
// poll, the panel's timers nor a toast's expiry runs unless the test moves it.
import { startSession, inPage, settle } from './harness.mjs';

export async function openPanelSession(variant = 'all_active', options = {}) {
  const session = await startSession({ ...options, panel: variant, clock: true });
  try {
    const { page } = session;
    await page.clock.pauseAt(Date.now() + 60_000);
    await inPage(page, (m) =>
      m.commands.login({ username: 'cashier', password: 'secret', pin: '1234', businessId: null }));
    await inPage(page, (m) => m.startApp());
    await page.waitForSelector('main.content .panel-shell');
    await settle(page);
  } catch (error) {
    await session.stop();
    throw error;
  }
  return session;
}

// Runs `method` of the live controller with `args` (JSON values) and waits for it: {value} with
// its result, or {rejected} with what it threw.
export async function callPanel(page, method, ...args) {
  const outcome = await inPage(page, async (m, call) => {
    try {
      return { value: (await m.currentPanel()[call.method](...call.args)) ?? null };
    } catch (error) {
      return { rejected: error && typeof error === 'object' ? { ...error, message: error.message }
                                                            : error };
    }
  }, { method, args });
  await settle(page);
  return outcome;
}

// The named fields of the live controller, as JSON.
export function panelFields(page, names) {
  return inPage(page, (m, list) => {
    const panel = m.currentPanel();
    const out = {};
    for (const name of list) {
      const value = panel[name];
      out[name] = value instanceof Set ? [...value] : value === undefined ? null : value;
    }
    return JSON.parse(JSON.stringify(out));
  }, names);
}

// The sequence number of the last request the fixture logged (0 before any).
export async function lastSequence(server) {
  const { requests } = await server.control('requests');
  return requests.reduce((last, r) => Math.max(last, r.sequence), 0);
}

// The relayed panel requests logged after `since`, oldest first.
export async function requestsSince(server, since) {
  const { requests } = await server.control('requests?endpoint=panel');
  return requests.filter((r) => r.sequence > since).sort((a, b) => a.sequence - b.sequence);
}

// Waits (up to `limitMs` of real time) until a relayed request to `path` arrives after the
// given sequence number; gives whether it did. The page's timers run on Playwright's clock, but
// what they send travels over real sockets.
export async function requestArrives(server, since, path, limitMs = 10_000) {
  const end = Date.now() + limitMs;
  for (;;) {
    if ((await requestsSince(server, since)).some((entry) => entry.path === path)) return true;
    if (Date.now() > end) return false;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
