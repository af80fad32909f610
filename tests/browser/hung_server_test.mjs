// The register against a server that accepts connections and never answers (as one stopped with
// SIGSTOP), in Chromium through the browser test host: while the poll's heartbeat waits on the
// hung server the cashier records a sale and an expense in the local tabs, sees them at once and
// gets the sale's receipt from the capture printer; with the host's short time-out three
// unanswered heartbeats turn the chip offline, and once the server answers again everything
// recorded meanwhile reaches it exactly once, and closing the window meanwhile does not wait on it; the panel, still believing it is online, records
// and prints quick invoices while its sync waits.
//
// Nothing here waits a fixed time: the test knows a call reached the hung server from the
// server's count of held requests, and that it is still unanswered from the page's own request.
// Where a call must stay unanswered until the test resumes the server, the host is given a
// time-out far beyond the flow, so a slow machine never lets it run out first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  startSession,
  fa,
  inPage,
  settle,
  quiet,
  pauseClock,
} from './support/harness.mjs';
import { openPanelSession } from './support/panel_session.mjs';

const LABELS = {
  online_synced: 'آنلاین، سینک\u200cشده',
  online_degraded: 'آنلاین، در حال سینک',
  offline_pending: 'آفلاین، عملیات در انتظار',
};
// The chip and the queue card count the queue's operations, and say so.
const QUEUE_SUFFIX = ' عملیات در صف';
const ORDER_PREFIX = 'سفارش ';
const ORDER_RECORDED_SUFFIX = ' ثبت شد.';
const INVOICE_PREFIX = 'فاکتور ';
const INVOICE_PRINTED = ' ثبت و به چاپگر ارسال شد.';
const EXPENSE_SAVED = 'هزینه ثبت شد.';
const NO_LINES = 'هنوز قلمی افزوده نشده است.';
const QUOTA_UNKNOWN = 'بررسی سهمیهٔ پشتیبان ممکن نشد؛ اتصال به سرور را بررسی کنید.';
const POLL_MS = 15000;
// The host's server client gives up on the hung server after this long, so three polls run out
// in seconds; once the server answers, a request on the loopback has all of this time, however
// busy the machine.
const SHORT_TIMEOUT = ['--http-timeout-ms', '5000'];
// The host's client waits far beyond any flow: what the hung server holds stays pending until
// the test resumes it, however slow the machine.
const HELD_UNTIL_RESUMED = ['--http-timeout-ms', '600000'];

// The page's command calls by name: how many were sent and how many the host has answered (a
// call the page gave up on counts as answered).
// Resolves once the page itself has read the answers of all its calls but the `held` ones (those
// the hung server keeps): the page's count of its calls still waiting, the event that comes after
// the network's own. The bound only reports a call that never comes back.
async function pageRead(page, held, limitMs = 60_000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const waiting = await page.evaluate(() => window.__zelkorCommandsWaiting ?? 0);
    if (waiting <= held) return;
    if (Date.now() > end) throw new Error(`the page still waits for ${waiting} call(s)`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

function watchCommands(page) {
  const counts = new Map();
  const entry = (name) => {
    if (!counts.has(name)) counts.set(name, { sent: 0, answered: 0, waiters: [] });
    return counts.get(name);
  };
  const nameOf = (request) => {
    if (!request.url().endsWith('/__command')) return null;
    try {
      return JSON.parse(request.postData() ?? '').name;
    } catch {
      return null;
    }
  };
  page.on('request', (request) => {
    const name = nameOf(request);
    if (name) entry(name).sent += 1;
  });
  const finished = (request) => {
    const name = nameOf(request);
    if (!name) return;
    const e = entry(name);
    e.answered += 1;
    const due = e.waiters.filter((w) => e.answered >= w.count);
    e.waiters = e.waiters.filter((w) => e.answered < w.count);
    for (const w of due) w.resolve();
  };
  page.on('requestfinished', finished);
  page.on('requestfailed', finished);
  return {
    sent: (name) => entry(name).sent,
    answered: (name) => entry(name).answered,
    // Resolves once the host has answered `count` calls of that name in all. The bound only
    // reports a call that never comes back.
    answeredTimes(name, count, limitMs = 60_000) {
      const e = entry(name);
      if (e.answered >= count) return Promise.resolve();
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(
          `${name}: ${e.answered} of ${count} call(s) answered`)), limitMs);
        e.waiters.push({ count, resolve: () => { clearTimeout(timer); resolve(); } });
      });
    },
  };
}

// Waits (bounded, real time) until the hung server holds at least `count` requests: the call
// has reached it and waits there. The bound only reports a request that never arrives.
async function waitForHeld(server, count, limitMs = 60_000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const state = await server.control('hang');
    if (state.held >= count) return state;
    if (Date.now() > end) throw new Error(`the hung server holds ${state.held} request(s)`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// What the cashier sees of the status chip.
function readChip(page) {
  return page.evaluate(() => {
    const chip = document.querySelector('#open-status');
    if (!chip) return null;
    return {
      text: chip.textContent,
      classes: chip.className,
      icons: [...chip.querySelectorAll('svg')].map((svg) => svg.getAttribute('class')),
    };
  });
}

const queued = (label, count) => (count > 0 ? `${label}، ${fa(count)}${QUEUE_SUFFIX}` : label);

// Takes the toast away as its timer would (the page's clock stands still), so that the next
// action's toast is its own.
const clearToast = (page) => inPage(page, (m) => {
  m.uiState.toast = null;
  for (const node of document.querySelectorAll('.toast')) node.remove();
});

const toastText = (page) => page.evaluate(() => document.querySelector('.toast')?.textContent ?? null);

// Waits until the page is no longer busy with a local action (its flag lives in the bundle).
async function idle(page) {
  for (let turn = 0; turn < 500; turn += 1) {
    await settle(page);
    if (await inPage(page, (m) => m.uiState.busy === false)) return;
  }
  throw new Error('the page stayed busy');
}

// Today's documents the store holds beyond those already known, by uuid.
async function freshDocuments(session, known) {
  const { documents } = await session.command('today');
  return documents.filter((doc) => !known.has(doc.client_uuid));
}

// Signs the cashier in through the login form; the register shows its local tabs (the test
// server's panel variant `none` hands out no panel description). The page's clock stands still
// from here on: only the test moves the poll.
async function openRegister(options) {
  const session = await startSession({ controlled: true, clock: true, printer: true, ...options });
  try {
    const { page } = session;
    await page.waitForSelector('#login-form');
    await pauseClock(page, 60_000);
    await page.fill('#login-form input[name=username]', 'cashier');
    await page.fill('#login-form input[name=password]', 'secret');
    await page.fill('#login-form input[name=pin]', '1234');
    await page.click('#login-form button[type=submit]');
    await page.waitForSelector('nav.tabs');
    await quiet(page);
    assert.equal((await readChip(page)).text, LABELS.online_synced);
  } catch (error) {
    await session.stop();
    throw error;
  }
  return session;
}

// The cashier's sales, one per offline profile: each records one sale through its tab and gives
// the toast it expects for the sale's local number.
async function takeOrder(page) {
  await page.click('nav.tabs [data-view="orders"]');
  await page.waitForSelector('.order-grid');
  await page.selectOption('select[name="menu_item"]', { label: 'چای' });
  await page.fill('#order-line-form input[name="qty"]', '۲');
  await page.click('#order-line-form button[type="submit"]');
  await page.fill('#order-table', '۵');
  await page.click('#submit-order');
  return (number) => ORDER_PREFIX + '\u2066' + number + '\u2069' + ORDER_RECORDED_SUFFIX;
}

async function quickInvoice(page) {
  await page.click('nav.tabs [data-view="cashier"]');
  await page.fill('#line-form input[name=name]', 'نان');
  await page.fill('#line-form input[name=qty]', '۳');
  await page.fill('#line-form input[name=unit_price]', '۵۰۰۰');
  await page.click('#line-form button[type=submit]');
  await page.click('#submit-invoice');
  return (number) => INVOICE_PREFIX + '\u2066' + number + '\u2069' + INVOICE_PRINTED;
}

// Records one expense through its card: beside the quick invoice, or on a tab of its own under
// the full food profile, which offers no quick invoice.
async function recordExpense(page, tab) {
  await page.click(`nav.tabs [data-view="${tab}"]`);
  await page.fill('#expense-form input[name=amount]', '۲۵۰۰۰');
  await page.fill('#expense-form input[name=category]', 'خرید');
  await page.fill('#expense-form input[name=description]', 'شیر');
  await clearToast(page);
  await page.click('#expense-form button[type=submit]');
  await page.waitForFunction((text) => document.querySelector('.toast')?.textContent === text,
                             EXPENSE_SAVED);
  await idle(page);
}

// Records the sale and an expense as the cashier does; gives the new documents (sale first).
async function recordSaleAndExpense(session, sale, expenseTab) {
  const { page } = session;
  const known = new Set((await session.command('today')).documents.map((d) => d.client_uuid));
  await clearToast(page);
  const expected = await sale(page);
  await page.waitForFunction(() => document.querySelector('.toast') !== null &&
                                   document.querySelector('.toast').classList.contains('ok'));
  await idle(page);
  const [saleDoc] = await freshDocuments(session, known);
  assert.ok(saleDoc, 'the sale is in today\'s ledger');
  assert.equal(await toastText(page), expected(saleDoc.local_number));
  known.add(saleDoc.client_uuid);

  await recordExpense(page, expenseTab);
  const [expense] = await freshDocuments(session, known);
  assert.equal(expense?.kind, 'expense');
  return [saleDoc, expense];
}

// What the server received of these documents: every pushed operation naming one of them.
async function pushedFor(server, documents) {
  const uuids = new Set(documents.map((d) => d.client_uuid));
  const { operations } = await server.control('pushed');
  return operations.filter((op) => uuids.has(op.client_uuid)).map((op) => op.client_uuid);
}

const SALES = [
  { profile: 'food_full', serverArgs: [], sale: takeOrder, kind: 'order', expenseTab: 'expense' },
  { profile: 'universal_min', serverArgs: ['--profile', 'universal_min'], sale: quickInvoice,
    kind: 'invoice', expenseTab: 'cashier' },
];

for (const c of SALES) {
  test(`${c.profile}: while the heartbeat waits on the hung server, a sale and an expense are recorded, shown and printed at once`, async () => {
    const session = await openRegister({ serverArgs: c.serverArgs, hostArgs: HELD_UNTIL_RESUMED });
    const { page, server, printer } = session;
    try {
      const calls = watchCommands(page);
      await server.control('hang', {});
      // The poll's tick: its heartbeat goes out and waits on the server.
      await page.clock.runFor(POLL_MS);
      await waitForHeld(server, 1);
      assert.equal(calls.sent('heartbeat'), 1);

      const [sale, expense] = await recordSaleAndExpense(session, c.sale, c.expenseTab);
      assert.equal(sale.kind, c.kind);
      const [job] = await printer.waitForJobs(1);
      assert.ok(job && job.length > 0, 'the sale\'s receipt reached the printer');
      // The chip counts both as queued; the ledger lists them.
      assert.equal((await readChip(page)).text, queued(LABELS.online_degraded, 2));
      await page.click('nav.tabs [data-view="history"]');
      const listed = await page.evaluate(() => [...document.querySelectorAll('.ledger table.lines tbody tr')]
        .map((tr) => tr.children[0].textContent));
      assert.deepEqual(listed.sort(), [sale.local_number, expense.local_number].sort());

      // All of it while the heartbeat is still unanswered and held by the server.
      assert.equal(calls.answered('heartbeat'), 0, 'the heartbeat was answered meanwhile');
      assert.ok((await server.control('hang')).held >= 1);
      assert.equal(printer.jobs().length, 1, 'an expense prints nothing');

      // The server answers again: the waiting heartbeat comes back and its sync sends both.
      await server.control('resume', {});
      await calls.answeredTimes('heartbeat', 1);
      await quiet(page);
      const chip = await readChip(page);
      assert.equal(chip.text, LABELS.online_synced);
      assert.deepEqual(chip.icons, ['mi mi-check-circle']);
      const pushed = await pushedFor(server, [sale, expense]);
      assert.deepEqual(pushed.sort(), [sale.client_uuid, expense.client_uuid].sort());
      const states = (await session.command('today')).documents.map((d) => d.state);
      assert.deepEqual(states, ['synced', 'synced']);
      assert.deepEqual(await session.command('sync_issues'), []);
      assert.deepEqual(session.consoleErrors, []);
      assert.deepEqual(await session.policyViolations(), []);
    } finally {
      await session.stop();
    }
  });
}

test('three unanswered heartbeats show the register offline; once the server answers, what waited is sent once', async () => {
  const session = await openRegister({ hostArgs: SHORT_TIMEOUT });
  const { page, server } = session;
  try {
    const calls = watchCommands(page);
    await server.control('hang', {});
    const recorded = await recordSaleAndExpense(session, takeOrder, 'expense');

    // Each poll's heartbeat runs out on the hung server; the third failed contact is the one
    // that turns the chip offline.
    const expected = [
      { label: LABELS.online_degraded, cls: 'is-warn', icon: 'mi mi-refresh' },
      { label: LABELS.online_degraded, cls: 'is-warn', icon: 'mi mi-refresh' },
      { label: LABELS.offline_pending, cls: 'is-offline', icon: 'mi mi-cloud-off' },
    ];
    for (const [index, step] of expected.entries()) {
      await page.clock.runFor(POLL_MS);
      await calls.answeredTimes('heartbeat', index + 1);
      await quiet(page);
      const chip = await readChip(page);
      assert.equal(chip.text, queued(step.label, 2), `poll ${index + 1}`);
      assert.match(chip.classes, new RegExp(`\\b${step.cls}\\b`), `poll ${index + 1}`);
      assert.deepEqual(chip.icons, [step.icon], `poll ${index + 1}`);
    }
    const held = await server.control('hang');
    assert.equal(held.hung, true);
    assert.ok(held.held >= 3, `the server holds ${held.held} request(s)`);
    assert.deepEqual(await pushedFor(server, recorded), [], 'nothing reached the hung server');
    await session.screenshots('hung-server-offline');

    // Closing the window now asks nothing of the server the chip shows out of reach: the choice
    // says at once that the allowance could not be checked, and leaving without a backup is open.
    assert.equal(await page.evaluate(() => window.__ZELKOR__._closeRequested()), true);
    await page.waitForSelector('dialog[data-exit-dialog="choice"][open]');
    assert.equal(await page.textContent('#exit-quota'), QUOTA_UNKNOWN);
    assert.equal(await page.isEnabled('#exit-choice-skip'), true);
    assert.equal(calls.sent('backup_status'), 0, 'the hung server was not asked');
    await page.click('#exit-choice-cancel');
    await page.waitForSelector('dialog[data-exit-dialog]', { state: 'detached' });

    await server.control('resume', {});
    await page.clock.runFor(POLL_MS);
    await calls.answeredTimes('heartbeat', 4);
    await quiet(page);
    const chip = await readChip(page);
    assert.equal(chip.text, LABELS.online_synced);
    assert.match(chip.classes, /\bis-ok\b/);
    assert.deepEqual(chip.icons, ['mi mi-check-circle']);
    const pushed = await pushedFor(server, recorded);
    assert.deepEqual(pushed.sort(), recorded.map((d) => d.client_uuid).sort());
    const { documents } = await session.command('today');
    assert.deepEqual(documents.map((d) => d.state), ['synced', 'synced']);
    assert.deepEqual(await session.command('sync_issues'), []);
    assert.deepEqual(await server.control('hang'), { hung: false, held: 0 });
    assert.deepEqual(session.consoleErrors, []);
    assert.deepEqual(await session.policyViolations(), []);
  } finally {
    await session.stop();
  }
});

// The panel's quick invoice line form (its fields have no ids of their own).
const invoiceField = (name) => `#panel-invoice-form input[name=${name}]`;

async function addInvoiceLine(page, name, price) {
  await page.fill(invoiceField('name'), name);
  await page.fill(invoiceField('unit_price'), price);
  await page.click('#panel-invoice-form button[type=submit]');
}

const invoiceRows = (page) => page.evaluate(() => [...document.querySelectorAll(
  '.invoice-card table.lines tbody tr')].map((tr) => tr.children[0].textContent));

// Records the lines on the panel's invoice tab; gives the new invoice once its toast shows.
async function panelInvoice(session, known, name, price) {
  const { page } = session;
  await addInvoiceLine(page, name, price);
  await clearToast(page);
  await page.click('#panel-submit-invoice');
  await page.waitForFunction((prefix) => document.querySelector('.toast')?.textContent
    .startsWith(prefix), INVOICE_PREFIX);
  const [doc] = await freshDocuments(session, known);
  assert.equal(doc?.kind, 'invoice');
  known.add(doc.client_uuid);
  assert.equal(await toastText(page), INVOICE_PREFIX + '\u2066' + doc.local_number + '\u2069' +
                                      INVOICE_PRINTED);
  return doc;
}

test('the panel, still online, records and prints quick invoices while its sync waits on the hung server', async () => {
  // The profile whose permit takes quick invoices.
  const session = await openPanelSession('all_active',
    { printer: true, serverArgs: ['--profile', 'universal_min'], hostArgs: HELD_UNTIL_RESUMED });
  const { page, server, printer } = session;
  try {
    const calls = watchCommands(page);
    await page.click('nav.tabs [data-view="invoice"]');
    await quiet(page);
    await server.control('hang', {});
    const known = new Set();

    // The first invoice is recorded and printed; its sync goes out and waits on the server.
    const first = await panelInvoice(session, known, 'دفتر', '۱۰۰۰۰');
    assert.equal((await printer.waitForJobs(1)).length, 1);
    await waitForHeld(server, 1);
    assert.equal(calls.sent('sync_now'), 1);

    // The cashier goes on: the next invoice is recorded and printed while that sync still waits.
    const second = await panelInvoice(session, known, 'کاغذ', '۷۰۰۰');
    assert.equal((await printer.waitForJobs(2)).length, 2);
    assert.deepEqual(await invoiceRows(page), [NO_LINES], 'the recorded lines are cleared');
    assert.equal(calls.answered('sync_now'), 0, 'the sync was answered meanwhile');
    assert.ok((await server.control('hang')).held >= 1);
    const waiting = (await session.command('today')).documents;
    assert.deepEqual(waiting.map((d) => d.state).filter((s) => s === 'synced'), []);

    // The server answers again; the next poll sends whatever the first sync had not taken.
    await server.control('resume', {});
    await calls.answeredTimes('sync_now', calls.sent('sync_now'));
    await quiet(page);
    await page.clock.runFor(POLL_MS);
    await quiet(page);
    const chip = await readChip(page);
    assert.equal(chip.text, LABELS.online_synced);
    assert.deepEqual(chip.icons, ['mi mi-check-circle']);
    const pushed = await pushedFor(server, [first, second]);
    assert.deepEqual(pushed.sort(), [first.client_uuid, second.client_uuid].sort());
    const { documents } = await session.command('today');
    assert.deepEqual(documents.map((d) => d.state), ['synced', 'synced']);
    assert.deepEqual(await session.command('sync_issues'), []);
    assert.equal(printer.jobs().length, 2);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

// The local loads of an unlock answer at once; the panel description's request runs into the
// client's full time-out on a hung server, so the unlocked screen waits for it only the page's
// short grace (1.5 s on the page's clock) and is drawn without it.
test('unlocking while the server hangs shows the register as soon as its own data is loaded', async () => {
  const session = await openRegister({});
  const { page, server } = session;
  try {
    const calls = watchCommands(page);
    await server.control('hang', {});
    await page.click('#lock');
    await page.waitForSelector('#unlock-form');
    await page.fill('#unlock-form input[name=pin]', '1234');
    const loads = ['today', 'menu', 'bootstrap', 'sync_issues', 'offline_report'];
    const before = new Map(loads.map((name) => [name, calls.answered(name)]));
    await page.click('#unlock-form button[type=submit]');
    // Every local load of the unlock has been answered; only the panel description waits.
    for (const name of loads) await calls.answeredTimes(name, before.get(name) + 1);
    await waitForHeld(server, 1);
    // The host having answered is not yet the page having read the answers: its grace starts
    // only once it has, so the clock runs on only then. After the grace the page reads its
    // stored panel copy (a local call) and draws; the look waits for that answer too.
    await pageRead(page, 1);
    await settle(page);
    await page.clock.runFor(1500);
    await pageRead(page, 1);
    await settle(page);
    assert.ok(await page.isVisible('nav.tabs'), 'the lock screen still shows');
  } finally {
    await server.control('resume', {});
    await session.stop();
  }
});

// After a quick invoice the panel syncs and then reloads and redraws the whole page. On a hung
// server that redraw comes when the sync is answered, by which time the cashier is typing the
// next line: the line form is a draft, so the redraw draws it again as typed.
test('in the panel, the next line typed while the sync waits survives the redraw after its answer', async () => {
  const session = await openPanelSession('all_active',
    { printer: true, serverArgs: ['--profile', 'universal_min'], hostArgs: HELD_UNTIL_RESUMED });
  const { page, server } = session;
  try {
    const calls = watchCommands(page);
    await page.click('nav.tabs [data-view="invoice"]');
    await quiet(page);
    await server.control('hang', {});
    await panelInvoice(session, new Set(), 'دفتر', '۱۰۰۰۰');
    await waitForHeld(server, 1);
    await page.fill(invoiceField('name'), 'کاغذ');
    await page.fill(invoiceField('unit_price'), '۷۰۰۰');
    await server.control('resume', {});
    await calls.answeredTimes('sync_now', 1);
    await quiet(page);
    assert.deepEqual([await page.inputValue(invoiceField('name')),
                      await page.inputValue(invoiceField('unit_price'))], ['کاغذ', '۷۰۰۰']);
  } finally {
    await session.stop();
  }
});
