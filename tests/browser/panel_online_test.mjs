// One notion of online for the whole page, in Chromium against the browser host and the test
// server, on Playwright's clock: the status chip, the banners, the clock and the panel's
// stored-copy switch change together whatever dialog is open. A settle dialog stays open while
// the server hangs and comes back: the chip reads offline with the panel's stored copy and online
// with the server's panel, a press meanwhile never looks for a local document the register
// never held, and one press once the server answers settles the order once. When the register
// finds the server out of reach first (its heartbeats go unanswered while the panel's requests
// are answered), the panel leaves for its stored copy in the same redraw. An unlock while the
// server does not answer shows one screen: the panel's stored copy, where what the cashier types
// stays when the server's panel arrives.
//
// Nothing waits a fixed time: the clock moves only when the test moves it; quiet() waits for
// every command the page started, and where a held request keeps one waiting, the page's own
// state is waited for instead.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fa, pauseClock, settle } from './support/harness.mjs';
import { startPanelSession } from './support/panel_session.mjs';

const TICK_MS = 10000;
const POLL_MS = 15000;
const PANEL_WAIT_MS = 1500;
const ONLINE = 'آنلاین، سینک\u200cشده';
const OFFLINE = 'آفلاین، عملیات در انتظار';
const LOCAL_DOCUMENT_MISSING = 'سند محلی پیدا نشد.';
const SETTLED = 'تسویه ثبت شد.';
const PHONE = '09121234567';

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

// What the page shows of its state, in one read: the chip's text and colour, the banners, the
// clock, the panel (online or on its stored copy), the open dialog and the screen drawn.
const shown = (f = flow) => f.inPage((m) => {
  const chip = document.querySelector('#open-status');
  const panel = m.currentPanel();
  return {
    chip: chip?.textContent.trim() ?? null,
    offlineChip: chip?.classList.contains('is-offline') ?? null,
    storedBanner: document.querySelector('.banner-strip .stored-copy') !== null,
    clock: document.querySelector('#iran-clock')?.textContent ?? null,
    panelOnline: panel?.online ?? null,
    modal: panel?.modal ?? null,
    panelShell: document.querySelector('.panel-shell') !== null,
    localTabs: document.querySelector('.local-tabs') !== null,
  };
});

// The page as one notion: online (chip, no banner, the server's panel) or offline (chip,
// banner, the stored copy).
function assertOneNotion(state, online, label) {
  assert.deepEqual(
    [state.chip, state.offlineChip, state.storedBanner, state.panelOnline],
    online ? [ONLINE, false, false, true] : [OFFLINE, true, true, false],
    `${label}: ${JSON.stringify(state)}`);
}

const toastText = () => page.evaluate(() => document.querySelector('.toast')?.textContent.trim()
  ?? null);
const serverOrder = async (id) => (await flow.state()).orders.find((order) => order.id === id);

test('a settle dialog open through a hang: chip, banner and clock follow the panel; a press offline sends nothing; one press once the server is back settles once', async () => {
  await server.control('resume', {});
  await flow.openPanel();
  await page.click('[data-view="orders"]');
  await flow.quiet();
  await page.click('[data-order-card="3001"] [data-settle]');
  await flow.quiet();
  let state = await shown();
  assert.equal(state.modal, 'settle');
  assertOneNotion(state, true, 'before the hang');
  await flow.clearToast();

  // The server stops answering. The open dialog keeps the orders list as it is, so it is the
  // register's heartbeats that find the server out of reach; at every step the chip, the banner
  // and the panel tell the same, and the clock runs on.
  await server.control('hang', {});
  let clock = state.clock;
  for (let turn = 1; turn <= 8; turn += 1) {
    await flow.advance(TICK_MS);
    state = await shown();
    const offline = (await flow.inPage((m) => m.uiState.status.state)) === 'offline_pending';
    assertOneNotion(state, !offline, `tick ${turn} of the hang`);
    assert.equal(state.modal, 'settle');
    assert.notEqual(state.clock, clock, 'the clock runs on');
    clock = state.clock;
    if (offline) break;
  }
  assertOneNotion(state, false, 'the register offline');
  await flow.session.screenshots('panel-online-dialog-offline');

  // Pressed now, the settlement of an order only the server holds waits for the server: no
  // local document is looked for, nothing is sent, the dialog stays.
  const mark = await flow.mark();
  await page.click('#panel-submit-settle');
  await flow.quiet();
  const refusal = await toastText();
  assert.notEqual(refusal, LOCAL_DOCUMENT_MISSING);
  assert.equal(refusal, 'این سفارش روی سرور ثبت شده است؛ تسویهٔ آن پس از بازگشت اتصال ممکن است.');
  assert.equal((await shown()).modal, 'settle');
  assert.equal((await serverOrder(3001)).settled, false);

  // Two more minutes of the hang change nothing of it.
  for (let turn = 0; turn < 8; turn += 1) await flow.advance(POLL_MS);
  state = await shown();
  assertOneNotion(state, false, 'two minutes on');
  assert.equal(state.modal, 'settle');

  // The server answers: one poll later the page is online, the dialog still open.
  await server.control('resume', {});
  await flow.advance(POLL_MS);
  state = await shown();
  assertOneNotion(state, true, 'one poll after the server is back');
  assert.equal(state.modal, 'settle');
  await flow.session.screenshots('panel-online-dialog-back');

  await flow.clearToast();
  await page.click('#panel-submit-settle');
  await flow.quiet();
  assert.equal(await toastText(), SETTLED);
  assert.equal((await shown()).modal, null);
  const settled = await serverOrder(3001);
  assert.deepEqual([settled.settled, settled.payment?.method], [true, 'cash']);
  const settles = (await flow.pathsSince(mark)).filter((path) => path.endsWith('/settle'));
  assert.deepEqual(settles, ['/orders/3001/settle'], 'one settlement reached the server');
  assert.deepEqual(flow.session.consoleErrors, []);
});

test('the register finds the server out of reach first: the panel leaves for its stored copy in the same redraw as the chip', async () => {
  await server.control('resume', {});
  await flow.openPanel();
  await flow.clearToast();
  // Three heartbeats lose their connection while every panel request is answered.
  for (let i = 0; i < 3; i += 1) {
    await server.control('script', { endpoint: 'heartbeat', action: 'drop' });
  }
  for (let poll = 1; poll <= 3; poll += 1) {
    await flow.advance(POLL_MS);
    const state = await shown();
    assertOneNotion(state, poll < 3, `poll ${poll}`);
  }
  assert.equal(await flow.inPage((m) => m.uiState.status.state), 'offline_pending');
  // The next heartbeat is answered: the chip and the panel come back together.
  await flow.advance(POLL_MS);
  assertOneNotion(await shown(), true, 'the heartbeat answered');
  assert.deepEqual(flow.session.consoleErrors, []);
});

// Waits, without waiting for the held description, until the unlock has drawn a working screen.
async function unlockDuringHang(f) {
  const { page: p } = f;
  await f.inPage((m) => { window.__online = m; });
  await p.fill('#unlock-form input[name="pin"]', '1234');
  await p.click('#unlock-form button[type="submit"]');
  // The unlock and the register's own loads answer; only the panel's description stays out.
  const waitingFor = (busy) => p.waitForFunction((want) => {
    const m = window.__online;
    return m.uiState.status?.unlocked === true && m.uiState.busy === want &&
      (window.__zelkorCommandsWaiting ?? 0) === 1;
  }, busy, { polling: 20, timeout: 60_000 });
  await waitingFor(true);
  await settle(p);
  await p.clock.runFor(PANEL_WAIT_MS);
  await waitingFor(false);
  await settle(p);
}

test('an unlock while the server holds the panel description shows one screen, and what is typed there stays', async () => {
  // Panel requests wait as long as the server holds them; the heartbeat gives up after 5 s.
  const f = await startPanelSession({
    hostArgs: ['--http-timeout-ms', '600000', '--heartbeat-timeout-ms', '5000'],
  });
  const p = f.page;
  try {
    // A fresh page (the window started again while locked) and the same page after a lock.
    for (const fresh of [true, false]) {
      const label = fresh ? 'a fresh page' : 'the same page';
      await f.openPanel();
      await p.click('[data-view="order"]');
      await f.quiet();
      await p.click('#lock');
      await f.quiet();
      if (fresh) {
        await p.reload();
        await p.waitForSelector('#unlock-form');
        await pauseClock(p);
        await f.quiet();
      }
      // Every working screen the page draws from here on is noted.
      await p.evaluate(() => {
        window.__screens = [];
        const note = () => {
          const screen = document.querySelector('.panel-shell') ? 'panel'
            : document.querySelector('.local-tabs') ? 'local' : null;
          if (screen && window.__screens.at(-1) !== screen) window.__screens.push(screen);
        };
        new MutationObserver(note).observe(document.getElementById('app'),
                                           { childList: true, subtree: true });
      });
      await f.control('hold', { path: '/panel/cafe/bootstrap' });
      await unlockDuringHang(f);
      let state = await shown(f);
      assert.deepEqual([state.panelShell, state.localTabs], [true, false],
                       `${label}: ${JSON.stringify(state)}`);
      assertOneNotion(state, false, `${label}: the stored copy at once`);
      await p.fill('#panel-phone', PHONE);
      await settle(p);
      if (fresh) await f.session.screenshots('panel-online-unlock-hang');

      // The server's description arrives: the same screen goes online, the phone as typed.
      await f.control('release', { path: '/panel/cafe/bootstrap' });
      await f.quiet();
      state = await shown(f);
      assertOneNotion(state, true, `${label}: the server's panel`);
      assert.equal(await p.inputValue('#panel-phone'), fa(PHONE), label);
      assert.deepEqual(await p.evaluate(() => window.__screens), ['panel'], label);
      await p.fill('#panel-phone', '');
      await f.quiet();
    }
    assert.deepEqual(f.session.consoleErrors, []);
  } finally {
    await f.control('release', {}).catch(() => {});
    await f.session.stop();
  }
});
