// Every write the panel can send, through one guard, in Chromium through the browser host and the
// test server's panel fixture: each write's answer is lost (the server carries it out, then cuts
// the link, or answers with a gateway's page, or past the register's bound) and the manager is
// told it may have arrived; the same write pressed again is not sent again unasked: it is found
// done or asked about, and nothing goes until she says so. A write the register refuses before
// sending (its queue of server calls full) is told as not sent and switches nothing to the stored
// copy. Each row checks what the server was sent and holds, and what the manager sees.
//
// Nothing waits a fixed time: a write in flight is known from the page's own quiet or from the
// question it opens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, quiet, settle } from './support/harness.mjs';
import {
  changeOrder, heldAt, lockControls, openPanelSession, openSharedPanelSession, orderOf, panelFlow,
  requestsTo,
} from './support/panel_session.mjs';

const NO_CONNECTION = 'ارتباط با سرور برقرار نشد';
const MAYBE_ARRIVED =
  'ممکن است این درخواست انجام شده باشد؛ فهرست آن دوباره خوانده می\u200cشود. پیش از ارسال دوباره، آن را ببینید.';
const NOT_SENT = 'این درخواست فرستاده نشد و کاری انجام نشد؛ کمی بعد دوباره تلاش کنید.';
const RESEND_TITLE = 'ارسال دوبارهٔ درخواست';

// Every write of the panel, as its feature's requests module sends it: the path the server logs
// and the call, run in the page on the live controller `p`. Seeded records: order 3001 (pending,
// two lines), expense 4001, menu items 101 (first) and 301 (fourth, off), staff 11, invoice 7501,
// supplier 7101, stock item 7001, payroll staff 11.
const WRITES = [
  ['/staff-order', (p) => p.order.requests.postStaffOrder({ phone: '09121234567', table: '', cart: [{ name: 'چای', price: 45000, qty: 1 }], takeaway: false })],
  ['/orders/3001/items', (p) => p.order.requests.postOrderItems(3001, [{ name: 'چای', price: 45000, qty: 1 }], false)],
  ['/orders/3001/discount', (p) => p.orders.requests.postDiscount(3001, -1, 'percent', '10')],
  ['/orders/3001/items/0/discount', (p) => p.orders.requests.postDiscount(3001, 0, 'amount', '1000')],
  ['/orders/3001/discount/remove', (p) => p.orders.requests.postDiscountRemove(3001, -1)],
  ['/orders/3001/items/0/discount/remove', (p) => p.orders.requests.postDiscountRemove(3001, 0)],
  ['/orders/3001/settle', (p) => p.orders.requests.postSettle(3001, 'cash')],
  ['/orders/3001/trash', (p) => p.orders.requests.postTrash(3001, { reason: 'x' }, false)],
  ['/orders/3001/items/delete', (p) => p.orders.requests.postLineDelete(3001, { itemIndex: 0, qty: 1, reason: '' }, false, null)],
  ['/orders/3001/auto-assign', (p) => p.orders.requests.postAutoAssign(3001)],
  ['/orders/3001/assign', (p) => p.orders.requests.postAssign(3001, 11)],
  ['/orders/3001/status', (p) => p.orders.requests.postOrderStatus(3001, 'preparing')],
  ['/orders/3001/send-new-items', (p) => p.orders.requests.postSendNewItems(3001)],
  ['/orders/3001/pager', (p) => p.orders.requests.postPager(3001, 5)],
  ['/expenses', (p) => p.expenses.requests.postExpense({ amount: '1000', category: '', description: 'نان' })],
  ['/expenses/update', (p) => p.expenses.requests.postExpense({ id: 4001, amount: '2000', category: '', description: 'نان' })],
  ['/expenses/delete', (p) => p.expenses.requests.postExpenseDelete(4001)],
  ['/cash-drawer/open', (p) => p.drawer.requests.postDrawerOpen()],
  ['/cash-drawer/close', (p) => p.drawer.requests.postDrawerClose({ counted: { cash: '0', card: '0', transfer: '0' }, receiverId: 8, shiftLabel: '', note: '' })],
  ['/cash-drawer/confirm', (p) => p.drawer.requests.postHandoverConfirm(1, { received: { cash: '0', card: '0', transfer: '0' }, note: '' })],
  ['/work/start', (p) => p.attendance.requests.postWorkAction('start', { role: 'cashier' })],
  ['/menu/toggle-active', (p) => p.menu.requests.postMenuToggle(0, 101)],
  ['/menu/add', (p) => p.menu.requests.postMenuItem(-1, { name: 'دمنوش', price: '50000' })],
  ['/menu/update', (p) => p.menu.requests.postMenuItem(0, { name: 'اسپرسو', price: '60000' }, null, 101)],
  ['/menu/delete', (p) => p.menu.requests.postMenuDelete(3, 301)],
  ['/print/settings/save', (p) => p.printer.requests.postPrintSettings({ paper: '80mm' }, { paper: '80mm', copies: 2 })],
  ['/accounting/invoices/save', (p) => p.accounting.purchases.requests.postInvoiceSave({ invoiceNo: 'T6-1', supplierId: 7101, warehouseId: 0, invoiceDate: '2026-01-01', discountAmount: '0', note: '', items: [{ inventory_item_id: 7001, name: 'شیر', unit: 'لیتر', grams_per_unit: 0, quantity: 10, unit_price: 1000 }] })],
  ['/accounting/invoices/pay', (p) => p.accounting.purchases.requests.postInvoicePay({ invoiceId: 7501, amount: '1000', method: 'cash', date: '2026-01-01', note: '' })],
  ['/accounting/invoices/delete', (p) => p.accounting.purchases.requests.postInvoiceDelete(7501)],
  ['/accounting/invoices/payment-delete', (p) => p.accounting.purchases.requests.postPaymentDelete(1)],
  ['/accounting/suppliers/save', (p) => p.accounting.suppliers.requests.postSupplierSave({ name: 'پخش شیر', company: '', phone: '', description: '' })],
  ['/accounting/suppliers/delete', (p) => p.accounting.suppliers.requests.postSupplierDelete(7101)],
  ['/accounting/inventory/save', (p) => p.accounting.inventory.requests.saveItem({ name: 'شکر', unit: 'کیلوگرم' })],
  ['/accounting/inventory/delete', (p) => p.accounting.inventory.requests.deleteItem(7001)],
  ['/accounting/inventory/stock', (p) => p.accounting.inventory.requests.moveStock({ itemId: 7001, mode: 'in', amount: '2', unitPrice: '1000', note: '' })],
  ['/accounting/waste/register', (p) => p.accounting.waste.requests.registerWaste({ itemId: 7001, qty: '2', reason: 'spoiled', date: '2026-01-01', note: '' })],
  ['/accounting/waste/delete', (p) => p.accounting.waste.requests.deleteWaste(1)],
  ['/accounting/payroll/entry-save', (p) => p.accounting.payroll.requests.postEntry({ staffId: 11, type: 'advance', amount: '2000000', date: '2026-01-01', period: '2026-01', note: '' })],
  ['/accounting/payroll/plan-save', (p) => p.accounting.payroll.requests.postPlan(11, '10000000')],
  ['/accounting/payroll/entry-delete', (p) => p.accounting.payroll.requests.postEntryDelete(1)],
  ['/accounting/payroll/apply-month', (p) => p.accounting.payroll.requests.postApplyMonth('2026-01')],
  ['/accounting/pricing/save', (p) => p.accounting.pricing.requests.postPricingSave({ menuItemId: 101, autoPrice: 0, profitPercent: '30', ingredients: [] })],
  ['/cash-drawer/resolve', (p) => p.accounting.cash.requests.postHandoverResolve(1, '')],
  ['/cash-drawer/reassign', (p) => p.accounting.cash.requests.postHandoverReassign(1, 8)],
];

// Starts `write` in the page without waiting for it (a second press may wait on the manager's
// answer); `outcome()` gives how it ended: {value} or {rejected}.
async function press(page, write) {
  await inPage(page, `(m) => {
    const p = m.currentPanel();
    window.__write = Promise.resolve()
      .then(() => (${write.toString()})(p, m))
      .then((value) => ({ value: value ?? null }), (error) => ({ rejected: { ...error } }));
    return null;
  }`);
  await quiet(page);
}
const outcome = (page) => inPage(page, '() => window.__write');

const sentTo = async (server, path) => (await requestsTo(server, path)).length;

// The ways an answer may be lost: the link cut after the work, a gateway's page, an answer past
// the register's bound. Each row of WRITES takes one in turn.
const LOSSES = [
  { action: 'lost_answer' },
  { action: 'gateway_page', status: 502, content_type: 'text/html',
    body: '<html><body><h1>502 Bad Gateway</h1></body></html>' },
  { action: 'huge_answer' },
];

test('every write of the panel whose answer was lost is told as may have arrived, and pressed again is not sent unasked', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    for (const [index, [path, write]] of WRITES.entries()) {
      const loss = LOSSES[index % LOSSES.length];
      const full = `/panel/cafe${path}`;
      await server.control('panel/reset', {});
      await server.control('script', { endpoint: 'panel', path: full, ...loss });
      const before = await sentTo(server, path);
      await press(page, write);
      const first = await outcome(page);
      // The printer settings' save keeps the device's own copy whatever the server's did.
      const ended = first.rejected?.maybeArrived === true || first.value?.written === false;
      assert.ok(ended, `${path} (${loss.action}): ${JSON.stringify(first)}`);
      const [said, kind] = (await flow.toast()) ?? [];
      assert.ok(said?.endsWith(`\n${MAYBE_ARRIVED}`), `${path}: ${said}`);
      // It opens with what became of the answer, never with the words that no connection was made.
      assert.ok(!said.startsWith(NO_CONNECTION), `${path}: ${said}`);
      assert.equal(kind, 'error');
      assert.equal(await sentTo(server, path), before + 1, path);
      const held = await server.control('panel/state');

      // Pressed again: checked against the server, asked, and sent only when she says so.
      await press(page, write);
      assert.equal(await flow.modal(), 'confirm', path);
      assert.equal(await page.getAttribute('.modal-card', 'aria-label'), RESEND_TITLE);
      assert.equal(await sentTo(server, path), before + 1, `${path}: nothing sent while asked`);
      await flow.click('.modal-card [data-modal-close]');
      const second = await outcome(page);
      assert.equal(second.rejected?.code ?? (second.value?.written === false ? 'declined' : null),
                   'declined', `${path}: ${JSON.stringify(second)}`);
      assert.equal(await sentTo(server, path), before + 1, `${path}: declined, not sent`);
      assert.deepEqual(await server.control('panel/state'), held, `${path}: carried out once`);
      assert.equal(await flow.modal(), null);
    }
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

const TEA = 'چای';
const CAKE = 'کیک';
const ALREADY_DONE = 'این درخواست پیش\u200cتر انجام شده بود.';
const MOVED_ON_NEW_ONLY =
  'این سفارش در این فاصله از حالت در انتظار خارج شده بود؛ فقط اقلام جدید به آن اضافه شدند.';
const MOVED_ON_UNCHANGED = 'این اقلام تغییر نکرد و همان\u200cطور ماند: ';

const linesOf = (order) => order.items.map((line) => [line.name, line.qty]);

// Order 3001 with three teas beside its cake, as another device left it.
const threeTeas = (server) => changeOrder(server, 3001, (order) => ({
  ...order,
  items: order.items.map((line) => (line.name === TEA ? { ...line, qty: 3 } : line)),
}));

// The menu tab with its card open.
async function openMenu(flow) {
  await flow.click('nav.tabs [data-view="menu"]');
  await flow.openCard('menu');
}

for (const loss of LOSSES.slice(0, 2)) {
  test(`a line removal whose answer was lost (${loss.action}), pressed again, is found done and not sent twice`, async () => {
    const session = await openPanelSession('all_active');
    const { page, server } = session;
    const flow = panelFlow(session);
    try {
      await threeTeas(server);
      await inPage(page, (m) => m.currentPanel().orders.load());
      await flow.click('[data-view="orders"]');
      await flow.click('[data-order-card="3001"] li:nth-child(1) [data-item-trash]');
      assert.equal(await flow.modal(), 'trash');
      await flow.click('[data-trash-qty="-1"]');
      await flow.click('[data-trash-qty="-1"]');
      await server.control('script', { endpoint: 'panel', path: '/panel/cafe/orders/3001/items/delete',
                                       ...loss });
      await flow.click('#panel-submit-trash');
      const [said, kind] = await flow.toast();
      assert.ok(said.endsWith(`\n${MAYBE_ARRIVED}`), said);
      assert.equal(kind, 'error');
      assert.deepEqual(linesOf(await orderOf(server, 3001)), [[TEA, 2], [CAKE, 1]]);

      await flow.click('#panel-submit-trash');
      assert.deepEqual(await flow.toast(), [ALREADY_DONE, 'ok']);
      assert.equal(await flow.modal(), null);
      assert.equal(await sentTo(server, '/orders/3001/items/delete'), 1);
      assert.deepEqual(linesOf(await orderOf(server, 3001)), [[TEA, 2], [CAKE, 1]]);
      assert.deepEqual(session.consoleErrors, []);
    } finally {
      await session.stop();
    }
  });
}

test('a menu switch goes to the state the manager chose: one another device already set is told done, not flipped back', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const active = async () =>
    (await server.control('panel/state')).menu.find((item) => item.id === 101).is_active;
  try {
    await openMenu(flow);
    // The answer of the switch is lost: the row shows what the server now holds.
    await server.control('script', { endpoint: 'panel', path: '/panel/cafe/menu/toggle-active',
                                     action: 'lost_answer' });
    await flow.click('[data-menu-row="0"] [data-toggle-index]');
    assert.ok((await flow.toast())[0].endsWith(`\n${MAYBE_ARRIVED}`));
    assert.equal(await active(), false);
    assert.equal(await page.textContent('[data-menu-row="0"] [data-toggle-index]'), 'غیرفعال');

    // She turns it on; another device turns it off again before she presses "off" on the row
    // she still sees on: it stands where she wants it, and is not switched back on.
    await flow.click('[data-menu-row="0"] [data-toggle-index]');
    assert.equal(await active(), true);
    const { menu } = await server.control('panel/state');
    await server.control('panel/state', {
      menu: menu.map((item) => (item.id === 101 ? { ...item, is_active: false } : item)),
    });
    await flow.click('[data-menu-row="0"] [data-toggle-index]');
    assert.deepEqual(await flow.toast(), [ALREADY_DONE, 'ok']);
    assert.equal(await active(), false);
    assert.equal(await sentTo(server, '/menu/toggle-active'), 2);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('an edit of a pending order the kitchen takes while it is on its way adds only its new line, and names what it could not change', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const path = '/panel/cafe/orders/3001/items';
  try {
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="3001"] [data-edit]');
    // The cake goes, a tea comes: the form shows tea x3 and no cake.
    await flow.click('[data-cart-remove="1"]');
    await flow.click(`[data-add="${TEA}"]`);
    await server.control('hold', { path });
    await page.click('#panel-submit-order');
    await heldAt(server, path);
    // The second device sends the order to preparation while the edit is in transit.
    await changeOrder(server, 3001, (order) => ({ ...order, status: 'preparing' }));
    await server.control('release', { path });
    await quiet(page);

    assert.deepEqual(linesOf(await orderOf(server, 3001)), [[TEA, 2], [CAKE, 1], [TEA, 1]],
                     'the old lines once, the new one added');
    assert.deepEqual(await flow.toast(), [`${MOVED_ON_NEW_ONLY}\n${MOVED_ON_UNCHANGED}${CAKE}`, 'ok']);
    const sent = await requestsTo(server, '/orders/3001/items');
    assert.equal(sent[0].json.expected_status, 'pending');
    assert.deepEqual(JSON.parse(sent.at(-1).json.items).map((line) => [line.name, line.qty]), [[TEA, 1]]);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('the word that a new order may have arrived comes with its own lost answer, not after the list it reloads', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const orders = '/panel/cafe/orders';
  try {
    await flow.click('[data-view="order"]');
    await flow.click(`[data-add="${TEA}"]`);
    await page.fill('#panel-phone', '09121234567');
    await quiet(page);
    await server.control('script', { endpoint: 'panel', path: '/panel/cafe/staff-order',
                                     action: 'lost_answer' });
    // The list the order belongs to does not come back until the test lets it.
    await server.control('hold', { path: orders });
    await page.click('#panel-submit-order');
    await heldAt(server, orders);
    // The list's reload is held at the server: the manager has been told already.
    const [said, kind] = (await flow.toast()) ?? [];
    assert.ok(said?.includes('ممکن است این سفارش ثبت شده باشد'), said);
    assert.equal(kind, 'error');
    assert.equal(await inPage(page, (m) => m.currentPanel().order.submitting), false,
                 'the form is free again');
    assert.deepEqual(await inPage(page, (m) => m.currentPanel().order.cart), [],
                     'nothing of it comes back into the form');
    await server.control('release', { path: orders });
    await quiet(page);
    assert.equal((await server.control('panel/state')).orders
      .filter((order) => order.customer_phone === '09121234567').length, 1);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a purchase invoice being saved takes no line meanwhile, and a save that ends after its cashier locked speaks to her alone', async () => {
  const session = await openSharedPanelSession();
  const { page, server } = session;
  const flow = panelFlow(session);
  const save = '/panel/cafe/accounting/invoices/save';
  const INVOICE_SAVED = 'فاکتور ثبت و به انبار وارد شد.';
  // The register locks over an open dialog too (as its idle lock does).
  const { lock, unlock } = lockControls(page, { fromPage: true });
  const invoices = async () => (await server.control('panel/state')).accounting.invoices
    .filter((invoice) => invoice.invoice_no === 'T6-1');
  const lineCount = () => inPage(page, (m) => m.currentPanel().accounting.purchases.draft.lines.length);
  try {
    await flow.openSub('purchases');
    await flow.click('[data-acc-invoice-new]');
    const field = (name) => `[data-acc-inv-field="${name}"][data-index="0"]`;
    await page.fill(field('name'), 'Milk');
    await page.dispatchEvent(field('name'), 'change');
    await page.fill(field('quantity'), '10');
    await page.fill(field('unitPrice'), '1000');
    await page.fill('#acc-inv-no', 'T6-1');
    await quiet(page);
    await server.control('hold', { path: save });
    await page.click('#acc-invoice-save');
    await heldAt(server, save);
    // "+ قلم" while the invoice is on its way: the dialog takes nothing.
    assert.equal(await page.isDisabled('[data-acc-inv-add]'), true);
    assert.equal(await page.isDisabled(field('name')), true);
    await session.screenshots('panel-invoice-saving');
    const lines = await lineCount();
    const box = await page.locator('[data-acc-inv-add]').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await settle(page);
    assert.equal(await lineCount(), lines);

    await lock();
    await unlock(8, '5678');
    await flow.clearToast();
    await server.control('release', { path: save });
    await quiet(page);
    assert.equal((await invoices()).length, 1);
    assert.equal(await flow.toast(), null, 'nothing said to the cashier who unlocked');

    await lock();
    await unlock(7, '1234');
    await quiet(page);
    assert.deepEqual(await flow.toast(), [INVOICE_SAVED, 'ok']);
    assert.equal((await invoices()).length, 1);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await server.control('release', {}).catch(() => {});
    await session.stop();
  }
});

test('a menu deletion whose answer was lost: the item leaves the screen with the question, and nothing says another device changed the menu', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const listed = (id) => server.control('panel/state')
    .then(({ menu }) => menu.some((item) => item.id === id));
  try {
    await openMenu(flow);
    const rows = () => page.locator('[data-menu-row]').count();
    const before = await rows();
    await flow.click('[data-menu-row="3"] [data-delete-menu]');
    assert.equal(await flow.modal(), 'confirm');
    await server.control('script', { endpoint: 'panel', path: '/panel/cafe/menu/delete',
                                     action: 'lost_answer' });
    await flow.click('#panel-confirm-run');
    const [said, kind] = await flow.toast();
    assert.ok(said.endsWith(`\n${MAYBE_ARRIVED}`), said);
    assert.equal(kind, 'error');
    assert.equal(await flow.modal(), null, 'the question went with the item');
    assert.equal(await listed(301), false);
    assert.equal(await rows(), before - 1, 'the menu as the server now holds it');
    assert.equal(await sentTo(server, '/menu/delete'), 1);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});
