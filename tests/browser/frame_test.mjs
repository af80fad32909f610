// The page frame in Chromium against the real command surface and the test server: the header
// locked and unlocked, the status chip in every sync state (only a synced register shows the
// check mark), the banners, the toasts on the page's clock, the background poll with the
// cashier's focus, caret and scroll, the error card of a broken view, and the lock and logout
// buttons.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startSession,
  fa,
  inPage as runInPage,
  settle as settlePage,
} from './support/harness.mjs';

const APP_TITLE = 'صندوق فروش زلکور';
const LOCKED = 'قفل';
const CASHIER_PREFIX = 'صندوق\u200cدار: ';
const FIRST_LOGIN = 'ورود آنلاین اولیه';
const UNLOCK_HEADING = 'باز کردن صندوق';
const QUEUE_HEADING = 'دفتر امروز و صف سینک';
// The chip and the queue card count the queue's operations, and say so.
const QUEUE_SUFFIX = ' عملیات در صف';
const UPDATE_REQUIRED = 'نسخهٔ این برنامه قدیمی است؛ ثبت سند جدید تا به\u200cروزرسانی مسدود است.';
const RENDER_FAILED = 'نمایش این بخش ممکن نشد.';
const LOGGED_OUT = 'از حساب خارج شدید.';
const LABELS = {
  online_synced: 'آنلاین، سینک\u200cشده',
  online_degraded: 'آنلاین، در حال سینک',
  offline_pending: 'آفلاین، عملیات در انتظار',
  offline_blocked: 'آفلاین، مجوز پایان\u200cیافته',
  sync_conflict: 'تعارض سینک',
};
const POLL_MS = 15000;

let session;
let page;

// What the cashier sees of the frame.
function readFrame() {
  return page.evaluate(() => {
    const q = (s) => document.querySelector(s);
    const chip = q('#open-status');
    const chipIcon = chip?.querySelector('svg')?.getAttribute('class') ?? null;
    return {
      title: q('.topbar .brand strong')?.textContent,
      who: q('.topbar .brand div span')?.textContent,
      badge: q('.version-badge')?.textContent ?? null,
      badgeTitle: q('.version-badge')?.getAttribute('title') ?? null,
      // `drawn`: the registry has the icon's name (a name it lacks draws the dot).
      chip: chip ? { classes: chip.className, text: chip.textContent, icon: chipIcon,
                     drawn: window.VeskIcons.has(chipIcon?.replace(/^mi mi-/, '')) } : null,
      clock: q('#iran-clock')?.textContent ?? null,
      lock: q('#lock')?.textContent ?? null,
      logout: q('#logout')?.textContent ?? null,
      bell: q('#open-notifs') !== null,
      warnings: [...document.querySelectorAll('.warnings .warning')].map((w) => ({
        classes: w.className,
        text: w.textContent,
      })),
      toast: q('.toast') ? { classes: q('.toast').className, text: q('.toast').textContent } : null,
      heading: q('main.content h2')?.textContent ?? null,
      queue: q('#toggle-queue') ? q('#toggle-queue').textContent : null,
      localTabs: q('main.content .local-tabs') !== null,
      cashiers: [...document.querySelectorAll('[data-cashier]')].map((b) => b.textContent),
    };
  });
}

const inPage = (fn, arg) => runInPage(page, fn, arg);

const settle = (rounds = 30) => settlePage(page, rounds);

// One 15 s poll pass. With `redraw`, waits until the pass has redrawn the header; without, up to
// its last command's answer and the work that follows it.
async function runPoll({ redraw = false } = {}) {
  const lastAnswer = page.waitForResponse(
    (r) => r.url().endsWith('/__command') && (r.request().postData() || '').includes('"offline_report"'),
  );
  if (redraw) await markMain();
  await page.clock.runFor(POLL_MS);
  await lastAnswer;
  if (redraw) {
    await page.waitForFunction(() => document.querySelector('main.content').__kept !== true);
  } else {
    await settle();
  }
}

// Waits until the status chip reads `text`, as the poll's redraw draws it.
const chipShows = (text) =>
  page.waitForFunction((want) => document.querySelector('#open-status')?.textContent === want, text);

// Marks the header node: a redraw replaces it.
const markHeader = () => page.evaluate(() => { document.querySelector('.topbar').__kept = true; });
const headerKept = () => page.evaluate(() => document.querySelector('.topbar').__kept === true);
const markMain = () =>
  page.evaluate(() => { document.querySelector('main.content').__kept = true; });
const mainKept = () => page.evaluate(() => document.querySelector('main.content').__kept === true);

async function loginAndStart() {
  await inPage((m) =>
    m.commands.login({ username: 'cashier', password: 'secret', pin: '1234', businessId: null }));
  await inPage((m) => m.startApp());
  await page.waitForSelector('#open-status');
}

before(async () => {
  session = await startSession({ clock: true, panel: 'classic' });
  page = session.page;
  await page.waitForSelector('main.content .card.narrow');
  await page.clock.pauseAt(Date.now() + 60_000);
});

after(async () => {
  await session?.stop();
});

test('locked frame on a fresh device: title, lock note and version, no working tools', async () => {
  await page.waitForSelector('.version-badge');
  const version = await page.evaluate(() => window.__ZELKOR__.version());
  const frame = await readFrame();
  assert.equal(frame.title, APP_TITLE);
  assert.equal(frame.who, LOCKED);
  assert.equal(frame.badge, 'نسخهٔ ' + fa(version));
  assert.equal(frame.badgeTitle, 'نسخهٔ نصب\u200cشده');
  assert.deepEqual(
    [frame.chip, frame.clock, frame.lock, frame.logout, frame.bell, frame.queue],
    [null, null, null, null, false, null],
  );
  assert.deepEqual(frame.warnings, []);
  assert.equal(frame.heading, FIRST_LOGIN);
  await session.screenshots('frame-locked');
});

test('unlocked frame after the first login: business, cashier, chip, clock, bell, queue card', async () => {
  await loginAndStart();
  const frame = await readFrame();
  assert.equal(frame.title, 'Zelkor Test Cafe');
  assert.equal(frame.who, CASHIER_PREFIX + 'Test Cashier');
  assert.match(frame.chip.classes, /\bstatus-chip\b/);
  assert.equal(frame.chip.text, LABELS.online_synced);
  assert.match(frame.chip.classes, /\bis-ok\b/);
  assert.match(frame.clock, /[۰-۹]{2}:[۰-۹]{2}:[۰-۹]{2}/);
  assert.equal(frame.lock, ' قفل');
  assert.equal(frame.logout, ' خروج از حساب');
  assert.equal(frame.bell, true, 'the test server hands out a panel description');
  assert.equal(frame.queue, QUEUE_HEADING + fa(0) + QUEUE_SUFFIX);

  // The clock runs on its own 1 s interval, without any redraw.
  await markHeader();
  const before = frame.clock;
  await page.clock.runFor(2000);
  assert.notEqual(await page.textContent('#iran-clock'), before);
  assert.equal(await headerKept(), true);

  // The queue card opens by click and closes by Enter.
  const body = () => page.evaluate(() => ({
    hidden: getComputedStyle(document.querySelector('#queue-body')).display === 'none',
    expanded: document.querySelector('#toggle-queue').getAttribute('aria-expanded'),
  }));
  assert.deepEqual(await body(), { hidden: true, expanded: 'false' });
  await page.click('#toggle-queue');
  assert.deepEqual(await body(), { hidden: false, expanded: 'true' });
  await page.focus('#toggle-queue');
  await page.keyboard.press('Enter');
  assert.deepEqual(await body(), { hidden: true, expanded: 'false' });
  await page.evaluate(() => document.activeElement?.blur());
  await session.screenshots('frame-unlocked');
});

test('status chip: class, icon and queue count per sync state; only a synced register shows the check mark', async () => {
  const cases = [
    { state: 'online_synced', red: false, pending: 0, conflicts: 0, cls: 'is-ok', icon: 'check-circle', queue: 0 },
    { state: 'sync_conflict', red: true, pending: 3, conflicts: 2, cls: 'is-danger', icon: 'warning', queue: 5 },
    { state: 'offline_blocked', red: true, pending: 0, conflicts: 0, cls: 'is-danger', icon: 'ban', queue: 0 },
    { state: 'online_degraded', red: false, pending: 12, conflicts: 0, cls: 'is-warn', icon: 'refresh', queue: 12 },
    { state: 'offline_pending', red: false, pending: 1, conflicts: 0, cls: 'is-offline', icon: 'cloud-off', queue: 1 },
    // A state this page does not know raises the alarm rather than reading as success.
    { state: 'later_state', label: 'later state', red: false, pending: 0, conflicts: 0, cls: 'is-offline',
      icon: 'alert-circle', queue: 0 },
  ];
  const real = await inPage((m) => m.uiState.status);
  try {
    for (const c of cases) {
      const label = c.label ?? LABELS[c.state];
      await inPage((m, c) => {
        m.uiState.status = { ...m.uiState.status, state: c.state, state_label: c.label, red: c.red,
          pending_operations: c.pending, conflicts: c.conflicts };
        m.renderApp();
      }, { ...c, label });
      const frame = await readFrame();
      const suffix = c.pending > 0 ? '، ' + fa(c.pending) + QUEUE_SUFFIX : '';
      assert.equal(frame.chip.text, label + suffix, c.state);
      assert.match(frame.chip.classes, new RegExp(`\\b${c.cls}\\b`), c.state);
      assert.equal(frame.chip.icon, `mi mi-${c.icon}`, c.state);
      assert.equal(frame.chip.drawn, true, c.state);
      assert.equal(frame.queue, QUEUE_HEADING + fa(c.queue) + QUEUE_SUFFIX, c.state);
    }
  } finally {
    await inPage((m, s) => { m.uiState.status = s; m.renderApp(); }, real);
  }
});

test('update-required, danger and warning banners', async () => {
  const real = await inPage((m) => m.uiState.status);
  try {
    await inPage((m) => {
      m.uiState.status = { ...m.uiState.status, update_required: true, min_app_version: '1.2.0',
        warnings: [{ level: 'danger', code: 'a', text: 'مجوز آفلاین امروز تمام می‌شود.' },
                   { level: 'warning', code: 'b', text: 'چاپگر پاسخ نمی‌دهد.' }] };
      m.renderApp();
    });
    const frame = await readFrame();
    assert.deepEqual(frame.warnings.map((w) => w.text), [
      UPDATE_REQUIRED + ' حداقل نسخه: ' + fa('1.2.0'),
      'مجوز آفلاین امروز تمام می‌شود.',
      'چاپگر پاسخ نمی‌دهد.',
    ]);
    assert.deepEqual(frame.warnings.map((w) => w.classes), ['warning danger', 'warning danger', 'warning warning']);

    // Without a minimum version the update banner has no version tail; locked, no banners.
    await inPage((m) => {
      m.uiState.status = { ...m.uiState.status, min_app_version: null, warnings: [] };
      m.renderApp();
    });
    assert.deepEqual((await readFrame()).warnings.map((w) => w.text), [UPDATE_REQUIRED]);
    await inPage((m) => { m.uiState.status = { ...m.uiState.status, unlocked: false }; m.renderApp(); });
    assert.deepEqual((await readFrame()).warnings, []);
  } finally {
    await inPage((m, s) => { m.uiState.status = s; m.renderApp(); }, real);
  }
});

test('toasts: each stays its own full time, and its expiry redraws nothing else', async () => {
  await inPage((m) => m.showToast('اول'));
  assert.deepEqual((await readFrame()).toast, { classes: 'toast ok', text: 'اول' });
  await page.clock.runFor(1000);
  await inPage((m) => m.showToast('دوم', 'error'));
  await markHeader();
  assert.deepEqual((await readFrame()).toast, { classes: 'toast error', text: 'دوم' });
  // The first toast's timer fires 2.2 s later and leaves the second one alone.
  await page.clock.runFor(2200);
  assert.equal((await readFrame()).toast?.text, 'دوم', 'an earlier timer never removes a later toast');
  await page.clock.runFor(999);
  assert.equal((await readFrame()).toast?.text, 'دوم');
  await page.clock.runFor(1);
  assert.equal((await readFrame()).toast, null, 'the second toast goes after its own 3.2 s');
  assert.equal(await headerKept(), true, 'the expiry took the toast node only');
  assert.equal(await inPage((m) => m.uiState.toast), null);
  await page.clock.runFor(3200);
});

// A panel controller drawing a field, a scrolled list and a tall page, for the view snapshot.
async function useProbePanel() {
  await inPage((m) => {
    // Each draw of the probe differs from the last, as when the poll brought new figures.
    class ProbePanel extends m.CashierPanel {
      renderContent() {
        this.draws = (this.draws ?? 0) + 1;
        const rows = Array.from({ length: 80 }, (_, i) => m.html`<div style="height:30px">${i}</div>`);
        return m.html`<section class="card" data-draw="${this.draws}"><input id="probe-field" value="abcdefgh"><div data-scroll-key="probe-list" style="height:120px;overflow:auto">${rows}</div><div style="height:2400px"></div></section>`;
      }
    }
    m.disposePanel();
    m.usePanelController(ProbePanel);
    m.renderApp();
  });
}

async function restoreRealPanel() {
  await inPage((m) => {
    m.disposePanel();
    m.usePanelController(m.CashierPanel);
    m.renderApp();
  });
}

test('the poll holds its redraw while a field has focus, and keeps focus, caret and scroll', async () => {
  await useProbePanel();
  try {
    // Typing: the poll refreshes the data but does not redraw.
    await page.focus('#probe-field');
    await page.evaluate(() => { document.querySelector('#probe-field').value = 'typed by hand'; });
    await markMain();
    await runPoll();
    assert.equal(await mainKept(), true);
    assert.equal(await page.inputValue('#probe-field'), 'typed by hand');

    // Any other redraw keeps the focused field and its selection.
    await page.evaluate(() => document.querySelector('#probe-field').setSelectionRange(2, 5));
    await inPage((m) => m.renderApp());
    assert.deepEqual(
      await page.evaluate(() => {
        const el = document.activeElement;
        return [el.id, el.selectionStart, el.selectionEnd];
      }),
      ['probe-field', 2, 5],
    );

    // A focused button does not hold the poll back; list and window scroll survive its redraw.
    await page.focus('#lock');
    await page.evaluate(() => {
      document.querySelector('[data-scroll-key="probe-list"]').scrollTop = 400;
      window.scrollTo(0, 700);
    });
    await runPoll({ redraw: true });
    assert.deepEqual(
      await page.evaluate(() => [
        document.activeElement.id,
        document.querySelector('[data-scroll-key="probe-list"]').scrollTop,
        window.scrollY,
      ]),
      ['lock', 400, 700],
    );
  } finally {
    await restoreRealPanel();
  }
});

test('a view that fails to draw or bind shows an error card inside a working frame', async () => {
  const broken = [
    ['renderContent', 'قطعه <b>خراب</b>'],
    ['bindEvents', 'binder failed'],
  ];
  try {
    for (const [method, message] of broken) {
      await inPage((m, [method, message]) => {
        class BrokenPanel extends m.CashierPanel {}
        BrokenPanel.prototype[method] = () => { throw new Error(message); };
        m.disposePanel();
        m.usePanelController(BrokenPanel);
        m.renderApp();
      }, [method, message]);
      const card = await page.evaluate(() => {
        const el = document.querySelector('main.content .render-error');
        return el && { text: el.textContent, bold: el.querySelector('b') !== null,
                       mainChildren: document.querySelector('main.content').children.length };
      });
      assert.deepEqual(card, { text: RENDER_FAILED + message, bold: false, mainChildren: 1 }, method);
      if (method === 'renderContent') await session.screenshots('frame-render-error');
      const frame = await readFrame();
      assert.equal(frame.chip.text, LABELS.online_synced, method);
      // The header is bound: the queue of redraws and the chip still answer.
      await page.click('#open-status');
      await page.click('dialog.status-dialog #status-close');
      await inPage((m) => m.showToast('پس از خطا'));
      assert.equal((await readFrame()).toast.text, 'پس از خطا');
    }
  } finally {
    await restoreRealPanel();
  }
  assert.equal(await page.locator('.render-error').count(), 0);
  session.consoleErrors.length = 0; // the broken views were logged on purpose
});

test('a panel description without a business id shows the local tabs', async () => {
  const real = await inPage((m) => m.uiState.panel);
  const cases = [null, 'panel', [], {}, { business: null }, { business: { id: '42' } },
                 { business: { id: 0 } }, { business: { id: 4.5 } }];
  try {
    for (const description of cases) {
      await inPage((m, d) => { m.uiState.panel = d; m.renderApp(); }, description);
      const frame = await readFrame();
      assert.deepEqual([frame.localTabs, frame.queue, frame.bell], [true, null, false],
                       JSON.stringify(description));
    }
  } finally {
    await inPage((m, d) => { m.uiState.panel = d; m.renderApp(); }, real);
  }
  assert.notEqual((await readFrame()).queue, null);
});

test('the panel-render event on the root redraws what changed, and only that', async () => {
  await markMain();
  const badge = await inPage((m) => {
    const version = m.uiState.version;
    m.uiState.version = '9.8.7';
    document.querySelector('main.content').dispatchEvent(new CustomEvent('panel-render', { bubbles: true }));
    const shown = document.querySelector('.version-badge')?.textContent ?? null;
    m.uiState.version = version;
    m.renderApp();
    return shown;
  });
  assert.match(badge, /۹\.۸\.۷/);
  assert.equal(await mainKept(), true, 'the main area did not change and stays as drawn');
});

test('lock and logout from the header', async () => {
  await page.click('#lock');
  await page.waitForFunction(() => document.querySelector('#open-status') === null);
  let frame = await readFrame();
  assert.equal(frame.who, LOCKED);
  assert.equal(frame.heading, UNLOCK_HEADING);
  assert.deepEqual(frame.cashiers, ['Test Cashier']);
  assert.equal(frame.lock, null);

  await inPage((m) => m.commands.unlock('1234'));
  await inPage((m) => m.startApp());
  await page.waitForSelector('#logout');
  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForFunction((text) => document.querySelector('.toast')?.textContent === text, LOGGED_OUT);
  frame = await readFrame();
  assert.equal(frame.who, LOCKED);
  assert.equal(frame.heading, FIRST_LOGIN);
  assert.deepEqual(frame.cashiers, []);
  assert.equal(frame.bell, false);
  await page.clock.runFor(3200);
});

test('real sync states: a queued expense with the server gone, offline pending after three failed heartbeats', async () => {
  await loginAndStart();
  assert.equal((await readFrame()).chip.text, LABELS.online_synced);
  await session.server.stop();
  // The test permit's food profile takes orders and expenses offline, not quick invoices.
  await inPage((m) => m.commands.createExpense(25000, 'خرید', 'شیر'));

  // One heartbeat has failed: the register's own state still reads online with the expense
  // queued, but the panel has met the server gone and shows its stored copy, and the page reads
  // offline as one.
  await runPoll();
  await chipShows(LABELS.offline_pending + '، ' + fa(1) + QUEUE_SUFFIX);
  assert.equal(await inPage((m) => m.uiState.status.state), 'online_degraded');
  let frame = await readFrame();
  assert.match(frame.chip.classes, /\bis-offline\b/);
  assert.equal(frame.chip.icon, 'mi mi-cloud-off');
  assert.equal(await inPage((m) => m.currentPanel().online), false);
  await runPoll();
  await runPoll();
  await chipShows(LABELS.offline_pending + '، ' + fa(1) + QUEUE_SUFFIX);
  frame = await readFrame();
  assert.equal(frame.chip.text, LABELS.offline_pending + '، ' + fa(1) + QUEUE_SUFFIX);
  assert.match(frame.chip.classes, /\bis-offline\b/);
  assert.equal(frame.chip.icon, 'mi mi-cloud-off');
  assert.equal(frame.queue, QUEUE_HEADING + fa(1) + QUEUE_SUFFIX);
  await session.screenshots('frame-offline-pending');
});

test('no page errors or policy violations', async () => {
  assert.deepEqual(session.consoleErrors, []);
  assert.deepEqual(await session.policyViolations(), []);
});
