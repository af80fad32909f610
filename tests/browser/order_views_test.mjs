// One order as the cashiers see it on a register two of them share, in Chromium against the real
// command surface and the test server: a quantity reads the same in the editor, the order's row
// and the printed ticket; the order open in the editor is not settled under it; an edit with
// unsaved changes is never replaced by an edit of another order; a toast is said only to the
// cashier it was for; the manual sync names what the server refused; and a quick-invoice line
// priced from the menu is checked by the record itself, so a sync landing just before it cannot
// have it recorded at a price the menu has left.
//
// The test machine has no receipt printer: the page's raster print (`print_raster`) is answered
// here, and the texts the page drew on the ticket are read from its canvas. Every other command
// is real.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { quiet, signInWithForm } from './support/harness.mjs';
import {
  addMenuInvoiceLine, addOrderLine as addLineTo, moneyOf as money, openLocalTabs, priceChanged,
  recordDrawnTexts, takeRasterPrint, todaysOrders as todaysOrdersOf,
} from './support/local_tabs.mjs';

const AVA = 'Ava';
const EDIT_HEADING = 'ویرایش سفارش';
const PRINT_SENT = 'رسید به چاپگر ارسال شد.';
const EDITING_NO_SETTLE =
  'این سفارش در ویرایشگر باز است؛ برای تسویه، ویرایش را ذخیره کنید یا از آن انصراف دهید.';
const editUnsaved = (number) =>
  `ویرایش سفارش \u2066${number}\u2069 ذخیره نشده است؛ ابتدا آن را ذخیره کنید یا از آن انصراف دهید.`;
const COFFEE = 102;

let session;
let page;
// The orders recorded here, in order.
const orders = [];
// Commands the test runs inside the page's call of a command, before it reaches the register:
// name → async function, taken once.
const before_ = new Map();

async function answerCommand(route) {
  const { name } = JSON.parse(route.request().postData() || '{}');
  const printed = takeRasterPrint(route, name);
  if (printed) return printed;
  const first = before_.get(name);
  if (first) {
    before_.delete(name);
    await first();
  }
  return route.continue();
}

// Opens a session on the register's local tabs (the panel's description refused).
async function openSession(options = {}) {
  const opened = await openLocalTabs(options);
  await opened.page.route('**/__command', answerCommand);
  return opened;
}

const readToast = () => page.evaluate(() => {
  const toast = document.querySelector('.toast');
  return toast ? { text: toast.textContent, error: toast.classList.contains('error') } : null;
});

const clearToast = () => page.evaluate(() => {
  for (const node of document.querySelectorAll('.toast')) node.remove();
});

function readEditor() {
  return page.evaluate(() => {
    const editor = document.querySelector('.order-grid > section:first-child');
    return {
      heading: editor?.querySelector('.card-head h2')?.textContent ?? null,
      lines: [...(editor?.querySelectorAll('table.lines tbody tr') ?? [])]
        .map((tr) => [...tr.querySelectorAll('td')].slice(0, 3).map((td) => td.textContent)),
    };
  });
}

function readRow(number) {
  return page.evaluate((wanted) => {
    const row = [...document.querySelectorAll('.order-row')]
      .find((r) => r.querySelector('.order-row-head strong')?.textContent === wanted);
    if (!row) return null;
    return {
      lines: [...row.querySelectorAll('.order-lines li')].map((li) => li.textContent),
      settle: row.querySelector('[data-settle-order]') !== null,
      note: row.querySelector('.editing-no-settle')?.textContent ?? null,
    };
  }, number);
}

const addLine = (name, qty) => addLineTo(page, name, qty);
const todaysOrders = () => todaysOrdersOf(session);

// Records the editor's new order; gives it as today's ledger has it.
async function recordOrder() {
  const known = new Set((await todaysOrders()).map((d) => d.local_number));
  await page.click('#submit-order');
  await quiet(page);
  const order = (await todaysOrders()).find((d) => !known.has(d.local_number));
  assert.ok(order, JSON.stringify(await readToast()));
  orders.push(order);
  return order;
}

const rowButton = (number, attribute) =>
  page.locator('.order-row', { hasText: number }).locator(`[${attribute}]`);

async function lockAndUnlock(userId, pin) {
  await page.click('#lock');
  await page.waitForSelector('#unlock-form');
  await quiet(page);
  await page.click(`[data-cashier="${userId}"]`);
  await page.fill('#unlock-pin', pin);
  await page.press('#unlock-pin', 'Enter');
  await page.waitForSelector('#lock');
  await quiet(page);
}

before(async () => {
  session = await openSession({ serverArgs: ['--cashier', 'ava:pw2:8:' + AVA] });
  page = session.page;
  // Both cashiers sign in once on this device; Test Cashier stays signed in.
  await signInWithForm(page, 'ava', 'pw2', '5678');
  await page.click('#lock');
  await page.waitForSelector('#show-login');
  await page.click('#show-login');
  await signInWithForm(page, 'cashier', 'secret', '1234');
  await page.click('.tabs [data-view="orders"]');
  await page.waitForSelector('.order-grid');
});

after(async () => {
  assert.deepEqual(session.consoleErrors, []);
  await session?.stop();
});

test('a quantity reads with one decimal mark in the editor, the order row and the ticket', async () => {
  await addLine('چای', '0.5');
  assert.equal((await readEditor()).lines[0][1], '۰٫۵');
  await recordDrawnTexts(page);
  const order = await recordOrder();
  assert.deepEqual((await readRow(order.local_number)).lines, ['چای × ۰٫۵']);
  const drawn = await page.evaluate(() => window.__drawn);
  assert.ok(drawn.includes('۰٫۵'), JSON.stringify(drawn));
  assert.ok(!drawn.some((text) => text.includes('۰.۵') || text.includes('0.5')));
});

test('the order open in the editor offers no settlement, and says why', async () => {
  await addLine('قهوه', '1');
  const open = await recordOrder();
  await addLine('کیک', '1');
  const other = await recordOrder();

  await rowButton(open.local_number, 'data-edit-order').click();
  await quiet(page);
  assert.equal((await readEditor()).heading, `${EDIT_HEADING} \u2066${open.local_number}\u2069`);
  assert.deepEqual(await readRow(open.local_number),
                   { lines: ['قهوه × ۱'], settle: false, note: EDITING_NO_SETTLE });
  assert.equal((await readRow(other.local_number)).settle, true);
  await clearToast();
  await page.locator('.order-row', { hasText: open.local_number }).scrollIntoViewIfNeeded();
  await session.screenshots('order-open-no-settle');

  // Once the edit is cancelled the order is settled as ever.
  await page.click('#cancel-order-edit');
  await quiet(page);
  assert.equal((await readRow(open.local_number)).settle, true);
});

test('an edit with unsaved changes is not replaced by an edit of another order', async () => {
  const [, first, second] = orders;
  await rowButton(first.local_number, 'data-edit-order').click();
  await quiet(page);
  await addLine('چای', '2');
  const typed = await readEditor();
  assert.equal(typed.lines.length, 2);

  // Another order's edit is refused, naming the order whose edit is unsaved.
  await clearToast();
  await rowButton(second.local_number, 'data-edit-order').click();
  await quiet(page);
  assert.deepEqual(await readToast(), { text: editUnsaved(first.local_number), error: true });
  assert.deepEqual(await readEditor(), typed);
  // The same order's edit pressed again leaves the lines as typed.
  await rowButton(first.local_number, 'data-edit-order').click();
  await quiet(page);
  assert.deepEqual(await readEditor(), typed);

  // An edit without changes gives way to the other order's.
  await page.click('#cancel-order-edit');
  await quiet(page);
  await rowButton(first.local_number, 'data-edit-order').click();
  await quiet(page);
  await rowButton(second.local_number, 'data-edit-order').click();
  await quiet(page);
  assert.deepEqual((await readEditor()).lines.map((line) => line[0]), ['کیک']);
  await page.click('#cancel-order-edit');
  await quiet(page);
});

test('a toast stays with the cashier it was shown for', async () => {
  const [order] = orders;
  await clearToast();
  await rowButton(order.local_number, 'data-print').click();
  await quiet(page);
  assert.deepEqual(await readToast(), { text: PRINT_SENT, error: false });
  // The page's clock stands still: the toast's time has not run out when Ava unlocks.
  await lockAndUnlock(8, '5678');
  assert.equal(await page.textContent('.topbar .brand div span'), 'صندوق\u200cدار: ' + AVA);
  assert.equal(await readToast(), null);
  await lockAndUnlock(7, '1234');
  await page.click('.tabs [data-view="orders"]');
  await page.waitForSelector('.order-grid');
});

test('the manual sync names the operation the server refused', async () => {
  await addLine('چای', '1');
  const order = await recordOrder();
  assert.equal((await session.command('sync_now')).rejected, undefined);
  await session.server.control('operation', { type: 'order.update', status: 'conflict',
                                              conflict_type: 'version_mismatch' });
  await rowButton(order.local_number, 'data-edit-order').click();
  await quiet(page);
  await addLine('قهوه', '1');
  await page.click('#submit-order');
  await quiet(page);

  await clearToast();
  await page.click('#open-status');
  await page.waitForSelector('#status-sync');
  await page.click('#status-sync');
  await quiet(page);
  const toast = await readToast();
  assert.equal(toast.error, true);
  // Document numbers on the issues read Latin, isolated left to right.
  const named = ` رد یا در تعارض: ویرایش سفارش (سفارش \u2066${order.local_number}\u2069، `;
  assert.ok(toast.text.includes(named), toast.text);
});

// Under the minimal profile, on a session of its own: the server reprices the item and a sync
// stores the new price while the page's record of the invoice is on its way.
test('a quick-invoice menu line repriced by a sync just before its record is refused', async () => {
  const shared = session;
  const sharedPage = page;
  session = await openSession({ serverArgs: ['--profile', 'universal_min'] });
  page = session.page;
  try {
    await signInWithForm(page, 'cashier', 'secret', '1234');
    await page.waitForSelector('#line-form');
    const addMenuLine = (name) => addMenuInvoiceLine(page, name);
    const { menu } = await session.server.control('menu');
    const shown = menu.find((item) => item.id === COFFEE).price;
    await addMenuLine('قهوه');
    assert.equal(await page.textContent('.total-row strong'), money(shown));

    const repriced = shown + 7000;
    before_.set('create_invoice', async () => {
      await session.server.control('menu', { id: COFFEE, price: repriced });
      assert.equal((await session.command('sync_now')).rejected, undefined);
    });
    await clearToast();
    await page.click('#submit-invoice');
    await quiet(page);
    assert.deepEqual(await readToast(), { text: priceChanged('قهوه', repriced), error: true });
    assert.equal(await page.textContent('.total-row strong'), money(shown));
    assert.equal((await session.command('today')).invoice_count, 0);

    // Taken again, the line shows the price the menu holds now, and is recorded at it.
    await page.click('[data-remove-line="0"]');
    await quiet(page);
    await addMenuLine('قهوه');
    assert.equal(await page.textContent('.total-row strong'), money(repriced));
    await page.click('#submit-invoice');
    await quiet(page);
    const [invoice] = (await session.command('today')).documents;
    assert.equal(invoice.total_label, money(repriced));
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
    session = shared;
    page = sharedPage;
  }
});
