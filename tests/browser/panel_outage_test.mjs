// The management panel when its server stops answering, in Chromium against the browser host and
// the hung test server, on Playwright's clock with the host's short time-out: the first orders
// tick that gets no answer shows one notice (the failure in Persian alone: the HTTP client's words
// go to the program's log, never into a toast) and puts in the stored copy at once; the ticks and polls after it
// show nothing more; once the server answers, the poll brings the online panel back, and the
// next outage has a notice of its own. The stored copy's banner appears in the page's banner
// strip and moves nothing below it.
//
// Nothing waits a fixed time: the clock moves only when the test moves it, and quiet() waits for
// every command the page started (a call to the hung server ends with the host's time-out).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startPanelSession } from './support/panel_session.mjs';

const TIMED_OUT = 'ارتباط با سرور برقرار نشد: سرور در زمان مقرر پاسخ نداد.';
const STORED_COPY_LINE =
  'پنل تا بازگشت اتصال، آخرین نسخهٔ ذخیره\u200cشده روی همین دستگاه را نشان می\u200cدهد.';
const NOTICE = `${TIMED_OUT}\n${STORED_COPY_LINE}`;
const TICK_MS = 10000;
const POLL_MS = 15000;

let flow;
let page;
let server;

before(async () => {
  flow = await startPanelSession({ hostArgs: ['--http-timeout-ms', '5000'] });
  page = flow.page;
  server = flow.session.server;
});

after(async () => {
  await server?.control('resume', {}).catch(() => {});
  await flow?.session.stop();
});

// Every toast the page shows from now on, as {text, kind, detail}: the page's state is watched
// where the toast is put, so a toast that the next one replaces is counted too.
const watchToasts = () => flow.inPage((m) => {
  window.__toasts = [];
  let shown = m.uiState.toast;
  Object.defineProperty(m.uiState, 'toast', {
    configurable: true,
    get: () => shown,
    set: (value) => {
      shown = value;
      if (value) window.__toasts.push({ text: value.text, kind: value.kind ?? null,
                                        detail: value.detail ?? null });
    },
  });
});
const toasts = () => page.evaluate(() => window.__toasts.slice());

const panelState = () => flow.inPage((m) => {
  const panel = m.currentPanel();
  return { online: panel.online, cached: panel.bootstrap?.cached === true, outage: panel.outage,
           ordersTimer: panel.orders.refreshTimer !== null,
           banner: document.querySelector('.banner-strip .stored-copy') !== null };
});

const ONLINE = { online: true, cached: false, outage: false, ordersTimer: true, banner: false };
const STORED = { online: false, cached: true, outage: true, ordersTimer: false, banner: true };

function assertNotice(toast, label) {
  assert.equal(toast.text, NOTICE, label);
  assert.equal(toast.kind, 'error', label);
  assert.equal(toast.detail, null, `${label}: no technical words beside the Persian`);
}

test('one notice per outage and the stored copy from the first failed tick; the server back brings the panel back', async () => {
  await flow.openPanel();
  assert.deepEqual(await panelState(), ONLINE);
  await flow.clearToast();
  await watchToasts();

  // Where the panel's first piece, the work bar, and the tab bar under it begin: neither the
  // stored copy's banner nor the work bar's offline placeholder pushes them down.
  const tops = () => page.evaluate(() => ['.work-session-bar', '.panel-shell', '.panel-tabs'].map(
    (selector) => document.querySelector(selector).getBoundingClientRect().top + window.scrollY));
  const online = await tops();

  await server.control('hang', {});
  await flow.advance(TICK_MS);
  let shown = await toasts();
  assert.equal(shown.length, 1, JSON.stringify(shown));
  assertNotice(shown[0], 'the first failed tick');
  assert.deepEqual(await panelState(), STORED, 'the stored copy from the first failed tick');
  assert.deepEqual(await tops(), online, 'the banner moved nothing below it');
  // The notice as drawn: the Persian message and nothing else.
  const drawn = await page.evaluate(() => document.querySelector('.toast')?.textContent.trim());
  assert.equal(drawn, NOTICE);
  await flow.session.screenshots('panel-outage-notice');

  // Several ticks and polls later: the register's status turns offline on the third unanswered
  // heartbeat and the panel asks for its description again, but nothing more is shown.
  for (let turn = 0; turn < 5; turn += 1) await flow.advance(TICK_MS);
  assert.equal((await toasts()).length, 1, JSON.stringify(await toasts()));
  assert.deepEqual(await panelState(), STORED);
  assert.equal(await flow.inPage((m) => m.uiState.status.state), 'offline_pending');

  // The server answers again: the next poll's heartbeat is answered and the panel is online.
  await server.control('resume', {});
  await flow.advance(POLL_MS);
  assert.deepEqual(await panelState(), ONLINE);
  const mark = await flow.mark();
  await flow.advance(TICK_MS);
  assert.ok((await flow.pathsSince(mark)).includes('/orders'), 'the orders tick runs again');
  assert.equal((await toasts()).length, 1);

  // The next outage is a new one: its own notice, and the stored copy again.
  await server.control('hang', {});
  await flow.advance(TICK_MS);
  shown = await toasts();
  assert.equal(shown.length, 2, JSON.stringify(shown));
  assertNotice(shown[1], 'the second outage');
  assert.deepEqual(await panelState(), STORED);
  await server.control('resume', {});
  assert.deepEqual(flow.session.consoleErrors, []);
});

test('an outage that begins before the register has noticed it: the poll brings the panel back', async () => {
  // The server is back before three heartbeats went unanswered, so the register's sync state
  // never changed: the panel's own retry of the description ends the outage.
  await server.control('resume', {});
  await flow.openPanel();
  await flow.clearToast();
  await watchToasts();
  const before = await flow.inPage((m) => m.uiState.status.state);
  await server.control('hang', {});
  await flow.advance(TICK_MS);
  assert.deepEqual(await panelState(), STORED);
  // One poll after the server is back, the panel has left its stored copy.
  await server.control('resume', {});
  await flow.advance(POLL_MS);
  assert.equal(await flow.inPage((m) => m.uiState.status.state), before);
  assert.deepEqual(await panelState(), ONLINE);
  assert.equal((await toasts()).length, 1);
});

test('a refusal by the server is no outage: it is shown as before and the panel stays online', async () => {
  await flow.openPanel();
  await flow.clearToast();
  await watchToasts();
  await flow.refuseNext('/orders', 'سرور این درخواست را نپذیرفت');
  await flow.advance(TICK_MS);
  assert.deepEqual(await toasts(), [{ text: 'سرور این درخواست را نپذیرفت', kind: 'error',
                                      detail: null }]);
  assert.deepEqual(await panelState(), ONLINE);
});

test('the server back while a field has the focus: the panel\'s controls come back with the chip, the typing kept', async () => {
  await server.control('resume', {});
  await flow.openPanel();
  const controls = () => page.evaluate(() => ({
    tabs: [...document.querySelectorAll('nav.tabs [data-view]')].map((tab) => tab.getAttribute('data-view')),
    work: document.querySelector('.work-session-bar')?.textContent.replace(/\s+/g, ' ').trim() ?? null,
  }));
  const online = await controls();
  await server.control('hang', {});
  await flow.advance(TICK_MS);
  assert.deepEqual(await panelState(), STORED);
  assert.notDeepEqual(await controls(), online, 'the stored copy draws other controls');

  await page.click('[data-view="order"]');
  await page.click('#panel-phone');
  await page.keyboard.type('0912');
  const typed = await page.inputValue('#panel-phone');
  await server.control('resume', {});
  await flow.advance(POLL_MS);
  assert.deepEqual(await panelState(), ONLINE);
  assert.deepEqual(await controls(), online, 'the controls changed with the chip');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'panel-phone');
  assert.equal(await page.inputValue('#panel-phone'), typed);
  assert.deepEqual(flow.session.consoleErrors, []);
});
