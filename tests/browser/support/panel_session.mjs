// The management panel's browser tests share this: a session on the test server's panel fixture
// with the test server's cashier signed in and the page's clock standing still, the relayed
// requests the fixture has logged, and a call of one controller method in the page.
//
// openPanelSession() draws the panel once and leaves it: the controller's methods are called
// from the test (callPanel, panelFields, requestsSince). startPanelSession() gives a flow object
// for the timer and attendance flows, which reload the panel for each test (openPanel), move the
// clock (advance), read the relay log by marks, the toast and a probe of the order-alert tones.
// panelSuite() opens a session for a suite of tab and accounting flows and gives its panelFlow.
// openSharedPanelSession() signs two cashiers in on one register, with lockControls() to lock and
// unlock it; requestsTo, heldAt, orderOf and changeOrder read and move the fixture's state;
// secondDevice() signs another register in on the test server, writing through the panel's paths.
// Nothing moves the clock but the test, so neither the 15 s poll, the panel's timers nor a
// toast's expiry runs unless it does; what the page sends still travels over real sockets, and
// quiet() waits for every answer.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, inPage, settle, quiet, pauseClock, signInWithForm, BUNDLE } from './harness.mjs';

const CASHIER = { username: 'cashier', password: 'secret', pin: '1234', businessId: null };

// Starts a session on the panel fixture `variant` with the page's clock installed and signs the
// cashier in; stops the session again when that fails.
async function signedInSession(variant, options, signIn) {
  const session = await startSession({ ...options, panel: variant, clock: true });
  try {
    await signIn(session);
  } catch (error) {
    await session.stop();
    throw error;
  }
  return session;
}

async function login(session) {
  const answer = await session.command('login', CASHIER);
  if (answer && typeof answer === 'object' && 'rejected' in answer) {
    throw new Error(`login: ${JSON.stringify(answer.rejected)}`);
  }
}

// The relayed panel requests the fixture has logged, oldest first, as the server gives them
// (`sequence`, `path` after the business service, `body`, ...).
async function panelRequests(server) {
  const { requests } = await server.control('requests?endpoint=panel');
  return requests.slice().sort((a, b) => a.sequence - b.sequence);
}

export async function openPanelSession(variant = 'all_active', options = {}) {
  return signedInSession(variant, options, async (session) => {
    const { page } = session;
    await pauseClock(page, 60_000);
    await login(session);
    await inPage(page, (m) => m.startApp());
    await page.waitForSelector('main.content .panel-shell');
    await settle(page);
  });
}

// A panel session two cashiers share: Sara (user 8, PIN 5678) signed in through the form and
// locked, then the test server's cashier (user 7, PIN 1234) signed in over her, the panel drawn
// and the page's clock standing still. A request held at the server waits far beyond the flow
// (the host's time-out), however long the unlocks take.
export async function openSharedPanelSession(variant = 'all_active') {
  return signedInSession(variant, { controlled: true,
                                    serverArgs: ['--cashier', 'sara:pw2:8:Sara'],
                                    hostArgs: ['--http-timeout-ms', '600000'] }, async (session) => {
    const { page } = session;
    await page.waitForSelector('#login-form');
    await pauseClock(page, 60_000);
    await signInWithForm(page, 'sara', 'pw2', '5678');
    await lockControls(page).lock();
    await page.click('#show-login');
    await signInWithForm(page, 'cashier', 'secret', '1234');
    await page.waitForSelector('main.content .panel-shell');
    await quiet(page);
  });
}

// The lock and the unlock of the register on `page`, known from what they draw (a command held
// at the server keeps the page from being quiet meanwhile). `fromPage`: the lock button pressed
// from the page, as the idle lock locks over an open dialog.
export function lockControls(page, { fromPage = false } = {}) {
  return {
    async lock() {
      if (fromPage) await page.evaluate(() => document.querySelector('#lock').click());
      else await page.click('#lock');
      await page.waitForSelector('#unlock-form');
      await settle(page);
    },
    async unlock(userId, pin) {
      await page.click(`[data-cashier="${userId}"]`);
      await page.fill('#unlock-pin', pin);
      await page.press('#unlock-pin', 'Enter');
      await page.waitForSelector('#lock');
      await page.waitForSelector('main.content .panel-shell');
      await settle(page);
    },
  };
}

// The relayed panel requests to `path` (after the business service) the fixture has logged.
export async function requestsTo(server, path) {
  const { requests } = await server.control('requests?endpoint=panel');
  return requests.filter((request) => request.path === path);
}

// Waits until `count` requests wait at the held `path`; bounded only to report one that never
// arrives.
export async function heldAt(server, path, count = 1) {
  const end = Date.now() + 60_000;
  for (;;) {
    const { held } = await server.control('hold');
    if ((held[path] ?? 0) >= count) return;
    if (Date.now() > end) throw new Error(`${path}: ${held[path] ?? 0} held`);
    await new Promise((resolve) => setImmediate(resolve));
  }
}

// The fixture's order `id`, and the order changed by `change` (order => order) as another device
// would leave it.
export const orderOf = async (server, id) =>
  (await server.control('panel/state')).orders.find((order) => order.id === id);
export async function changeOrder(server, id, change) {
  const { orders } = await server.control('panel/state');
  await server.control('panel/state', {
    orders: orders.map((order) => (order.id === id ? change(order) : order)),
  });
}

// A session on the stored-copy fixture: the first description is fetched now, then the register
// is asked again and serves its stored copy, so the panel is offline from here on.
export async function openOfflinePanelSession(options = {}) {
  const session = await openPanelSession('stored_copy', options);
  await inPage(session.page, (m) => m.currentPanel().host.refreshStatus());
  await quiet(session.page);
  return session;
}

// Runs `method` of the live controller with `args` (JSON values) and waits for it: {value} with
// its result, or {rejected} with what it threw. A dotted name runs a feature's method
// ("expenses.load").
export async function callPanel(page, method, ...args) {
  const outcome = await inPage(page, async (m, call) => {
    try {
      const path = call.method.split('.');
      const owner = path.slice(0, -1).reduce((at, key) => at[key], m.currentPanel());
      return { value: (await owner[path.at(-1)](...call.args)) ?? null };
    } catch (error) {
      return { rejected: error && typeof error === 'object' ? { ...error, message: error.message }
                                                            : error };
    }
  }, { method, args });
  await settle(page);
  return outcome;
}

// The named fields of the live controller, as JSON; a dotted name reads a feature's field
// ("expenses.list").
export function panelFields(page, names) {
  return inPage(page, (m, list) => {
    const panel = m.currentPanel();
    const out = {};
    for (const name of list) {
      const value = name.split('.').reduce((at, key) => at?.[key], panel);
      out[name] = value instanceof Set ? [...value] : value === undefined ? null : value;
    }
    return JSON.parse(JSON.stringify(out));
  }, names);
}

// Sets fields of the live controller from JSON values; a dotted name sets a feature's field
// ("expenses.draft").
export function setPanelFields(page, fields) {
  return inPage(page, (m, given) => {
    const panel = m.currentPanel();
    for (const [name, value] of Object.entries(given)) {
      const path = name.split('.');
      const owner = path.slice(0, -1).reduce((at, key) => at[key], panel);
      owner[path.at(-1)] = value;
    }
  }, fields);
}

// The sequence number of the last request the fixture logged (0 before any).
export async function lastSequence(server) {
  const { requests } = await server.control('requests');
  return requests.reduce((last, r) => Math.max(last, r.sequence), 0);
}

// The relayed panel requests logged after `since`, oldest first.
export async function requestsSince(server, since) {
  return (await panelRequests(server)).filter((r) => r.sequence > since);
}

// Waits (up to `limitMs` of real time, generous for a busy machine) until a relayed request to
// `path` arrives after the given sequence number; gives whether it did. The page's timers run on Playwright's clock, but
// what they send travels over real sockets.
export async function requestArrives(server, since, path, limitMs = 60_000) {
  const end = Date.now() + limitMs;
  for (;;) {
    if ((await requestsSince(server, since)).some((entry) => entry.path === path)) return true;
    if (Date.now() > end) return false;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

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

// The message `refuseNext` has the server refuse with unless the test gives its own.
export const REFUSED = 'سرور این درخواست را نپذیرفت';

// What a flow of the panel's tabs and accounting pages reads and does on an open session: a
// click that waits until the page is quiet, an element's trimmed text, the texts of all matches,
// a field's value, a count of matches, the open modal's key, the toast as [text, kind] (and
// cleared), the relayed requests as [path, body] since a mark or the last call of `sent`, a
// refusal of the next request to a path, an accounting sub-section shown from a known start, and
// a probe of the panel's markup for what a hostile value could add (event handlers, autofocus,
// `data-x`; img, script and b elements; `window.__hit`). `bind` ties it to a session, so a test
// file can take the helpers apart before its session has started.
export function panelFlow(session = null) {
  let page = null;
  let server = null;
  let mark = 0;
  const flow = {
    bind(opened) {
      ({ page, server } = opened);
      mark = 0;
      return flow;
    },
    settled: () => quiet(page),
    async click(selector) {
      await page.click(selector);
      await quiet(page);
    },
    text: (selector) => page.textContent(selector).then((t) => t.trim()),
    texts: (selector) => page.locator(selector).allTextContents(),
    value: (selector) => page.inputValue(selector),
    count: (selector) => page.locator(selector).count(),
    // Opens the collapsible card `name` unless it is open already.
    async openCard(name) {
      if ((await flow.count(`[data-card="${name}"][aria-expanded="false"]`)) > 0) {
        await flow.click(`[data-card="${name}"]`);
      }
    },
    modal: () => inPage(page, (m) => m.currentPanel().modal),
    toast: () => inPage(page, (m) => {
      const shown = m.uiState.toast;
      return shown ? [shown.text, shown.kind ?? null] : null;
    }),
    clearToast: () => inPage(page, (m) => { m.uiState.toast = null; m.renderApp(); }),
    // The sequence number of the last logged request, to read what follows with `sent(since)`.
    mark: () => lastSequence(server),
    async sent(since = mark) {
      const out = (await requestsSince(server, since)).map((r) => [r.path, r.json]);
      mark = await lastSequence(server);
      return out;
    },
    refuseNext: (path, message = REFUSED, status = 422) =>
      server.control('script', { endpoint: 'panel', path: `/panel/cafe${path}`, action: 'refuse',
                                 status, code: 'validation_error', message }),
    // Shows the accounting sub-section `key` from a known start: the fixture reset (then patched
    // with `patch`), no dialog and no toast, the panel fields in `fields` set (JSON values), the
    // page's drafts named in `drafts` as declared, the section's clock on `now` and the
    // description's permissions and sub-sections replaced where given; the requests that drew it
    // are read off, so `sent()` gives only what follows.
    async openSub(key, { fields = {}, drafts = [], patch = null, now = null, permissions = null,
                         subs = null } = {}) {
      await server.control('panel/reset', {});
      if (patch) await server.control('panel/state', patch);
      await inPage(page, (m, args) => {
        const panel = m.currentPanel();
        panel.closeModal();
        panel.modal = null;
        for (const [name, value] of Object.entries(args.fields)) {
          const path = name.split('.');
          path.slice(0, -1).reduce((at, key) => at[key], panel)[path.at(-1)] = value;
        }
        for (const name of args.drafts) m.resetDraft(m.declareDraft(name));
        if (args.now !== null) panel.accounting.now = () => args.now;
        if (args.permissions) panel.bootstrap.permissions = args.permissions;
        if (args.subs) panel.bootstrap.accounting_subs = args.subs;
        m.uiState.toast = null;
        panel.rerender();
      }, { fields, drafts, now, permissions, subs });
      if ((await flow.count('[data-acc-sub]')) === 0) await flow.click('[data-view="accounting"]');
      await flow.click(`[data-acc-sub="${key}"]`);
      await flow.sent();
    },
    hostileProbe: () => page.evaluate(() => {
      const root = document.querySelector('.panel-shell');
      const bad = [...root.querySelectorAll('*')].filter((el) => [...el.attributes].some(
        (a) => a.name.startsWith('on') || a.name === 'autofocus' || a.name === 'data-x'));
      return { bad: bad.length, tags: root.querySelectorAll('img, script, b').length,
               hit: window.__hit ?? null };
    }),
  };
  if (session) flow.bind(session);
  return flow;
}

// A suite's panel session: opened by `open` before the suite's tests (a page's default timeout
// of `timeout` ms where given; then `onOpen`, the suite's own set-up, with the session) and
// stopped after them. Gives a flow bound to that session.
export function panelSuite(onOpen = () => {},
                           { open = () => openPanelSession('all_active'), timeout = null } = {}) {
  const flow = panelFlow();
  let session = null;
  before(async () => {
    session = await open();
    if (timeout !== null) session.page.setDefaultTimeout(timeout);
    flow.bind(session);
    await onOpen(session);
  });
  after(async () => {
    await session?.stop();
  });
  return flow;
}

export async function startPanelSession(options = {}) {
  const session = await signedInSession('all_active', options, async (started) => {
    await started.context.addInitScript(installToneProbe);
    await login(started);
  });
  const { page, server } = session;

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
        return m.currentPanel() !== null && m.currentPanel().orders.refreshTimer !== null &&
          document.querySelector('.panel-shell') !== null;
      }, BUNDLE, { polling: 50 });
      await flow.quiet();
      await pauseClock(page);
      await flow.quiet();
      await inPage(page, (m) => {
        const panel = m.currentPanel();
        panel.orders.startAutoRefresh();
        panel.menu.startRefresh();
        if (panel.attendance.heartbeatTimer) {
          clearInterval(panel.attendance.heartbeatTimer);
          panel.attendance.heartbeatTimer = null;
          panel.attendance.startHeartbeat();
        }
      });
      await flow.quiet();
    },

    // Lets the page finish what it started: every command answered and the work after it done.
    quiet: () => quiet(page),

    // Moves the page's clock on, firing its timers in order, and lets the answers arrive.
    async advance(ms) {
      await page.clock.runFor(ms);
      await flow.quiet();
    },

    // The relayed panel requests so far, as {sequence, path, body}: the path without the
    // business service and the query, the body read as JSON when it is JSON text.
    async relayed() {
      return (await panelRequests(server)).map((entry) => {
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

// A second device of the business: a plain client of the test server, signed in as another
// register would be, that writes through the panel's own paths (as the kitchen or another
// register does) while the page works. post(path, body) sends one write and gives the server's
// data, or throws with its refusal.
export async function secondDevice(server, { username = 'cashier2', password = 'secret2' } = {}) {
  const api = `${server.url}/api/v1/pos`;
  const login = await fetch(`${api}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username, password, device_uuid: '5e7c0d2a-0000-4000-8000-00000000d2d2' }),
  });
  const signedIn = await login.json();
  if (!login.ok || signedIn.success !== true) throw new Error(`second device: ${JSON.stringify(signedIn)}`);
  const token = signedIn.data.token;
  return {
    async post(path, body = {}) {
      const response = await fetch(`${api}/panel/cafe${path}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
        body: JSON.stringify(body),
      });
      const answer = await response.json();
      if (!response.ok || answer.success !== true) {
        throw new Error(`second device ${path}: ${response.status} ${JSON.stringify(answer)}`);
      }
      return answer.data;
    },
  };
}
