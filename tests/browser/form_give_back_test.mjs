// The panel's forms that stay for the next entry, in Chromium against the test server's panel
// fixture, with the next entry typed while a send is on its way: what the server records is only
// what was typed, each order holds only its own lines, and a send that did not go comes back to
// its own entry only (kept apart under the form when the form holds another). A send whose
// answer was lost puts nothing back and is named; «ویرایش» on another order never drops what the
// form holds.
//
// A send in flight is held at the server until the test has typed; nothing waits a fixed time.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { artifactsDir, fa, inPage, money, quiet } from './support/harness.mjs';
import { heldAt, openPanelSession, orderOf, panelFlow } from './support/panel_session.mjs';

const TEA = 'چای';
const CAKE = 'کیک';
const KEPT_PREFIX = 'فرستاده نشد: ';
const RESTORE = 'بازگرداندن';
const DROP = 'کنار گذاشتن';
const WAITS = 'ارسال قبلی این فرم هنوز پاسخ نگرفته است؛ پس از پاسخ آن دوباره بفرستید.';
const NEW_ORDER_HELD =
  'سفارش جدید کنار گذاشته شد و پس از ذخیره یا انصراف ویرایش به فرم برمی\u200cگردد.';
const EDIT_UNSAVED_SUFFIX = ' ذخیره نشده است؛ ابتدا آن را ذخیره کنید یا از آن انصراف دهید.';

const form = (page) => inPage(page, (m) => {
  const order = m.currentPanel().order;
  return { cart: order.cart.map((line) => [line.name, line.qty]), phone: order.phone,
           editing: order.editingOrderId };
});
const keptLines = (page) => page.locator('.kept-apart-entry span').allTextContents();
const shot = (page, name) => page.screenshot({ path: path.join(artifactsDir, `${name}.png`) });
const linesOf = (order) => order.items.map((line) => [line.name, line.qty]);
const expenseAmounts = async (server) =>
  (await server.control('panel/state')).expenses.map((expense) => expense.amount);

// A new order placed from the form: the server numbers it 9001.
async function placeCakeOrder(flow, page) {
  await flow.click('[data-view="order"]');
  await flow.click(`[data-add="${CAKE}"]`);
  await page.fill('#panel-phone', '09350000000');
  await flow.click('#panel-submit-order');
}

test('an expense whose answer was lost puts nothing back: the next amount typed at once is recorded alone, and the lost one is named', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const expenses = '/panel/cafe/expenses';
  try {
    await flow.click('[data-view="expenses"]');
    const before = await expenseAmounts(server);
    await page.fill('#panel-expense-form [name="amount"]', '44000');
    await page.fill('#panel-expense-form [name="description"]', 'FORM-E');
    await server.control('script', { endpoint: 'panel', path: expenses, action: 'lost_answer' });
    await server.control('hold', { path: expenses });
    await page.focus('#panel-expense-form [name="amount"]');
    await page.keyboard.press('Enter');
    await heldAt(server, expenses);
    // The next expense, typed at once.
    await page.click('#panel-expense-form [name="amount"]');
    await page.keyboard.type('45000');
    // A second press while the first is on its way takes nothing and says it waits.
    await page.keyboard.press('Enter');
    assert.deepEqual(await flow.toast(), [WAITS, 'error']);
    await server.control('release', { path: expenses });
    await quiet(page);
    const [said, kind] = (await flow.toast()) ?? [];
    assert.equal(kind, 'error');
    assert.ok(said.includes(money('44,000')) && said.includes('FORM-E'), said);
    assert.equal(await flow.value('#panel-expense-form [name="amount"]'), fa('45000'));
    assert.equal(await flow.value('#panel-expense-form [name="description"]'), '');
    assert.deepEqual(await keptLines(page), [], 'a lost send is kept nowhere');
    await shot(page, 'give-back-expense-lost');
    await page.fill('#panel-expense-form [name="description"]', 'نان');
    await page.focus('#panel-expense-form [name="amount"]');
    await page.keyboard.press('Enter');
    await quiet(page);
    assert.deepEqual((await expenseAmounts(server)).slice(before.length), [44000, 45000]);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('an edit of order 3001 refused while order 9001 was opened stays apart from 9001, and 9001 is saved with its own lines', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const items = '/panel/cafe/orders/3001/items';
  try {
    await placeCakeOrder(flow, page);
    const opened = await orderOf(server, 9001);
    assert.deepEqual(linesOf(opened), [[CAKE, 1]]);
    const before3001 = linesOf(await orderOf(server, 3001));
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="3001"] [data-edit]');
    await flow.click(`[data-add="${TEA}"]`);
    await flow.refuseNext('/orders/3001/items');
    await server.control('hold', { path: items });
    await page.click('#panel-submit-order');
    await heldAt(server, items);
    // The emptied form takes order 9001 while the edit of 3001 is on its way (the page is not
    // quiet meanwhile: its send waits at the server).
    await page.click('[data-view="orders"]');
    await page.click('[data-order-card="9001"] [data-edit]');
    await page.waitForSelector('#panel-cancel-edit');
    await server.control('release', { path: items });
    await quiet(page);
    assert.deepEqual(await form(page), { cart: [[CAKE, 1]], phone: fa('09350000000'),
                                         editing: 9001 });
    const kept = await keptLines(page);
    assert.equal(kept.length, 1);
    assert.ok(kept[0].startsWith(`${KEPT_PREFIX}سفارش`) && kept[0].includes(fa('3001')), kept[0]);
    assert.equal(await page.isDisabled(`.kept-apart-entry button:has-text("${RESTORE}")`), true);
    await shot(page, 'give-back-order-refused-other-opened');
    // 9001 saved as the form holds it: its own line and the one added to it now.
    await flow.click(`[data-add="${TEA}"]`);
    await flow.click('#panel-submit-order');
    assert.deepEqual(linesOf(await orderOf(server, 9001)), [[CAKE, 1], [TEA, 1]]);
    assert.deepEqual(linesOf(await orderOf(server, 3001)), before3001);
    // The edit kept apart comes back into the emptied form, whole, and goes as it was.
    await flow.click(`.kept-apart-entry button:has-text("${RESTORE}")`);
    assert.deepEqual(await form(page), { cart: [[TEA, 3], [CAKE, 1]], phone: fa('09120000001'),
                                         editing: 3001 });
    await flow.click('#panel-submit-order');
    assert.deepEqual(linesOf(await orderOf(server, 3001)), [[TEA, 3], [CAKE, 1]]);
    assert.deepEqual(await keptLines(page), []);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('«ویرایش» on another order sets aside the new order being entered and brings it back, and is refused over unsaved lines', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    await placeCakeOrder(flow, page);
    await flow.click(`[data-add="${TEA}"]`);
    await flow.click(`[data-add="${TEA}"]`);
    await page.fill('#panel-phone', '09121112222');
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="3001"] [data-edit]');
    assert.deepEqual(await flow.toast(), [NEW_ORDER_HELD, 'ok']);
    assert.deepEqual((await form(page)).editing, 3001);
    // An unsaved line in 3001: «ویرایش» on 9001 is refused, naming 3001, and nothing moves.
    await flow.click(`[data-add="${CAKE}"]`);
    await flow.clearToast();
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="9001"] [data-edit]');
    const [refused, kind] = (await flow.toast()) ?? [];
    assert.equal(kind, 'error');
    assert.ok(refused.includes(fa('3001')) && refused.endsWith(EDIT_UNSAVED_SUFFIX), refused);
    assert.deepEqual(await form(page), { cart: [[TEA, 2], [CAKE, 2]], phone: fa('09120000001'),
                                         editing: 3001 });
    await shot(page, 'give-back-edit-refused-unsaved');
    // «انصراف»: the new order set aside comes back as it was.
    await flow.click('[data-view="order"]');
    await flow.click('#panel-cancel-edit');
    assert.deepEqual(await form(page), { cart: [[TEA, 2]], phone: fa('09121112222'),
                                         editing: null });
    assert.deepEqual(linesOf(await orderOf(server, 9001)), [[CAKE, 1]]);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});
