// The first send of a panel write, with a second device (a plain client of the test server,
// writing through the panel's own paths) changing the same record between the dialog opening and
// the press, and no lost answer at all: the write is judged on the record read just before it.
// Changed in what it depends on, nothing is sent and the manager is told the figure that moved;
// changed only elsewhere, her change goes over the server's copy. After each press the flow
// compares what she was told with what the test server holds.
//
// Nothing waits a fixed time: the page's quiet tells a write has ended.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, money, quiet } from './support/harness.mjs';
import {
  changeOrder, openPanelSession, orderOf, panelFlow, requestsTo, secondDevice,
} from './support/panel_session.mjs';
import { writeKindOf } from '../../ui/src/panel/shared/write_kinds.js';
import { otherWriterCases } from './support/other_writer.mjs';

const TEA = 'چای';
const CAKE = 'کیک';
const COFFEE = 'قهوه';
const TOTAL_NOW = (amount) => `مبلغ این سفارش اکنون ${money(amount)} است؛ تسویه فرستاده نشد. مبلغ تازه را ببینید.`;
const CREDIT_NOW = (amount) => `اعتبار مشتری اکنون ${money(amount)} است؛ تسویه فرستاده نشد. مبلغ تازه را ببینید.`;
const REMAINING_NOW = (amount) =>
  `باقی\u200cماندهٔ این فاکتور اکنون ${money(amount)} است؛ پرداخت فرستاده نشد. مبلغ را دوباره ببینید.`;
const DRAWER_CLOSED_OTHERWISE =
  'این صندوق در این فاصله با شمارشی دیگر بسته شده است؛ شمارش شما فرستاده نشد. صندوق\u200cهای اخیر را ببینید.';
const SETTLED = 'تسویه ثبت شد.';
const ITEM_EDITED = 'آیتم منو ویرایش شد.';
const PRICE_NOW = (amount) =>
  `قیمت این آیتم اکنون ${money(amount)} است؛ قیمت شما فرستاده نشد. قیمت تازه را ببینید.`;
const RECORD_CHANGED_ELSEWHERE =
  'این مورد در این فاصله در جای دیگری هم تغییر کرد؛ نسخهٔ تازهٔ آن در فرم آمده است. پیش از ذخیره آن را ببینید.';
const LINE_MOVED =
  'این سفارش در این فاصله در جای دیگری تغییر کرد و این قلم دیگر در همان جای خود نیست؛ چیزی فرستاده نشد. قلم را دوباره انتخاب کنید.';
const LINE_NOW = (name, qty) =>
  `سرور اکنون این قلم را دارد: ${name} × ${qty}؛ چیزی فرستاده نشد. قلم را دوباره ببینید.`;
const cakeAtServer = async (server) =>
  (await server.control('panel/state')).menu.find((item) => item.id === 201);
const cakeUpdate = (fields) => ({
  customer_id: 42, index: 2, item_id: 201, name: CAKE, price: 120000,
  category: 'دسر', subcategory: '', description: '', ...fields,
});
async function openMenu(flow) {
  await flow.click('nav.tabs [data-view="menu"]');
  await flow.openCard('menu');
}

const cartText = (lines) =>
  JSON.stringify(lines.map(([name, price, qty]) => ({ name, price, qty })));
const linesOf = (order) => order.items.map((line) => [line.name, line.qty]);
const invoice = async (server, id) =>
  (await server.control('panel/state')).accounting.invoices.find((entry) => entry.id === id);
const drawerOf = async (server) => (await server.control('panel/state')).drawer;

// The removal dialog of order 3001's first line, the tea.
async function openTeaRemoval(flow) {
  await flow.click('[data-view="orders"]');
  await flow.click('[data-order-card="3001"] li:nth-child(1) [data-item-trash]');
  assert.equal(await flow.modal(), 'trash');
}

// Each case: the write kind (its path, as the guard's registry names it), where the other device
// changes the record (in what the write depends on, or elsewhere), the dialog opened, the other
// device's change, the press, and what the server holds and she is told.
const CASES = [
  {
    kind: '/orders/3001/settle',
    where: 'its total',
    async open(flow) {
      await flow.click('[data-view="orders"]');
      await flow.click('[data-order-card="3001"] [data-settle]');
      assert.equal(await flow.modal(), 'settle');
    },
    // Another device adds a coffee: the order's total moves from 210,000 to 300,000.
    change: (device) => device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false,
      items: cartText([[TEA, 45000, 2], [CAKE, 120000, 1], [COFFEE, 90000, 1]]),
    }),
    press: (flow) => flow.click('#panel-submit-settle'),
    async held(server, flow) {
      const order = await orderOf(server, 3001);
      assert.equal(order.settled, false);
      assert.equal(order.payment, null);
      assert.deepEqual(await flow.toast(), [TOTAL_NOW('300,000'), 'error']);
      // The dialog stays, over the order as it now stands.
      assert.equal(await flow.modal(), 'settle');
      assert.ok((await flow.text('.modal-card')).includes(money('300,000')));
    },
    sent: 0,
  },
  {
    kind: '/orders/3001/settle',
    where: 'the credit',
    async open(flow) {
      await flow.click('[data-view="orders"]');
      await flow.click('[data-order-card="3001"] [data-settle]');
      assert.equal(await flow.modal(), 'settle');
      await quiet(flow.page);
    },
    // The customer's credit is used up elsewhere.
    change: (device, server) => server.control('panel/state', { credits: { '09120000001': 0 } }),
    press: (flow) => flow.click('#panel-submit-settle'),
    async held(server, flow) {
      assert.equal((await orderOf(server, 3001)).settled, false);
      assert.deepEqual(await flow.toast(), [CREDIT_NOW('0'), 'error']);
    },
    sent: 0,
  },
  {
    kind: '/orders/3001/items',
    where: 'elsewhere: another line added',
    async open(flow) {
      await flow.click('[data-view="orders"]');
      await flow.click('[data-order-card="3001"] [data-edit]');
      await flow.click(`.product-row[data-add="${COFFEE}"]`);
    },
    change: (device) => device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false,
      items: cartText([[TEA, 45000, 2], [CAKE, 120000, 2]]),
    }),
    press: (flow) => flow.click('#panel-submit-order'),
    async held(server, flow) {
      assert.deepEqual(linesOf(await orderOf(server, 3001)), [[TEA, 2], [CAKE, 2], [COFFEE, 1]]);
      const [said, kind] = (await flow.toast()) ?? [];
      assert.equal(kind, 'ok', said);
    },
    sent: 1,
  },
  {
    kind: '/cash-drawer/close',
    where: 'the drawer closed elsewhere and the next one opened',
    async open(flow, server) {
      await flow.click('[data-view="drawer"]');
      await flow.openCard('drawer');
      await flow.click('#panel-open-drawer');
      await flow.page.fill('[data-drawer-counted="cash"]', '120000');
      await flow.page.selectOption('#panel-drawer-receiver', '8');
      await quiet(flow.page);
    },
    async change(device) {
      await device.post('/cash-drawer/close', {
        counted: { cash: 90000, card: 0, transfer: 0 }, receiver_user_id: 8, shift_label: '', note: '',
      });
      await device.post('/cash-drawer/open', { opening_amount: 0 });
    },
    press: (flow) => flow.click('#panel-close-drawer'),
    async held(server, flow) {
      const drawer = await drawerOf(server);
      assert.notEqual(drawer.open, null, 'the next drawer stays open');
      assert.equal(drawer.recent.length, 1);
      assert.equal(drawer.recent[0].counted.cash, 90000);
      assert.deepEqual(await flow.toast(), [DRAWER_CLOSED_OTHERWISE, 'error']);
    },
    sent: 0,
  },
  {
    kind: '/accounting/invoices/pay',
    where: 'what it owes',
    async open(flow) {
      await flow.openSub('purchases');
      await flow.click('[data-acc-invoice-detail="7502"]');
      await flow.click('.modal-card [data-acc-invoice-pay="7502"]');
      assert.equal(await flow.modal(), 'acc-payment');
    },
    change: (device) => device.post('/accounting/invoices/pay', {
      invoice_id: 7502, amount: 60000, method: 'cash', date: '1405/01/01', note: '',
    }),
    press: (flow) => flow.click('#acc-payment-save'),
    async held(server, flow) {
      const held = await invoice(server, 7502);
      assert.equal(held.payments.length, 1, 'only the other device\'s payment');
      assert.equal(held.remaining, 85000);
      assert.deepEqual(await flow.toast(), [REMAINING_NOW('85,000'), 'error']);
      assert.equal(await flow.modal(), 'acc-payment');
    },
    sent: 0,
  },
  {
    kind: '/expenses/update',
    where: 'elsewhere: its description',
    async open(flow) {
      await flow.click('[data-view="expenses"]');
      await flow.openCard('expenses');
      await flow.click('[data-edit-expense="4001"]');
      await flow.page.fill('#panel-expense-form [name="amount"]', '60000');
      await quiet(flow.page);
    },
    change: (device) => device.post('/expenses/update', {
      id: 4001, amount: 50000, category: 'supplies', description: 'بشقاب',
    }),
    press: (flow) => flow.click('#panel-expense-form [type="submit"]'),
    async held(server) {
      const held = (await server.control('panel/state')).expenses.find((e) => e.id === 4001);
      assert.deepEqual([held.amount, held.description], [60000, 'بشقاب']);
    },
    sent: 1,
  },
  {
    kind: '/print/settings/save',
    where: 'elsewhere: the footer',
    async open(flow) {
      await flow.click('nav.tabs [data-view="settings"]');
      await flow.page.waitForSelector('#panel-print-settings');
      await flow.page.fill('#panel-print-settings [name=copies]', '2');
      await quiet(flow.page);
    },
    change: (device) => device.post('/print/settings/save', { settings: { footer_text: 'به امید دیدار' } }),
    press: (flow) => flow.click('#panel-print-settings [type="submit"]'),
    async held(server) {
      const held = (await server.control('panel/state')).print_settings.settings;
      assert.deepEqual([held.copies, held.footer_text], [2, 'به امید دیدار']);
    },
    sent: 1,
  },
  {
    kind: '/accounting/suppliers/save',
    where: 'elsewhere: the phone',
    async open(flow) {
      await flow.openSub('suppliers');
      await flow.click('[data-acc-sup-edit="7101"]');
      await flow.page.fill('#acc-supplier-company', 'Dairy Co 2');
      await quiet(flow.page);
    },
    change: (device) => device.post('/accounting/suppliers/save', {
      id: 7101, name: 'Dairy Farm', company: 'Dairy Co', phone: '02199999999', description: '',
    }),
    press: (flow) => flow.click('#acc-supplier-save'),
    async held(server) {
      const held = (await server.control('panel/state')).accounting.suppliers.find((e) => e.id === 7101);
      assert.deepEqual([held.company, held.phone], ['Dairy Co 2', '02199999999']);
    },
    sent: 1,
  },
  {
    kind: '/accounting/inventory/save',
    where: 'elsewhere: the reorder level',
    async open(flow) {
      await flow.openSub('inventory');
      await flow.click('[data-acc-item-edit="7001"]');
      await flow.page.fill('#acc-item-notes', 'fresh');
      await quiet(flow.page);
    },
    change: (device) => device.post('/accounting/inventory/save', {
      id: 7001, name: 'Milk', unit: 'l', category: 'dairy', grams_per_unit: 1000, reorder_level: 8, notes: '',
    }),
    press: (flow) => flow.click('#acc-item-save'),
    async held(server) {
      const held = (await server.control('panel/state')).accounting.inventory.find((e) => e.id === 7001);
      assert.deepEqual([held.notes, held.reorder_level], ['fresh', 8]);
    },
    sent: 1,
  },
  {
    kind: '/menu/update',
    where: 'the price typed in its row',
    async open(flow) {
      await openMenu(flow);
      await flow.page.fill('[data-menu-row="2"] form[data-price-index] input', '130000');
      await quiet(flow.page);
    },
    change: (device) => device.post('/menu/update', cakeUpdate({ price: 125000 })),
    press: (flow) => flow.click('[data-menu-row="2"] form[data-price-index] button[type="submit"]'),
    async held(server, flow) {
      assert.equal((await cakeAtServer(server)).price, 125000);
      assert.deepEqual(await flow.toast(), [PRICE_NOW('125,000'), 'error']);
      // What she typed stays in the row.
      const typed = await flow.value('[data-menu-row="2"] form[data-price-index] input');
      assert.match(typed, /^(۱۳۰|130)/, typed);
    },
    sent: 0,
  },
  {
    kind: '/menu/update',
    where: 'elsewhere: its name, while its editor is open',
    async open(flow) {
      await openMenu(flow);
      await flow.click('[data-menu-row="2"] [data-edit-menu]');
      await flow.page.fill('#panel-menu-category', 'کیک\u200cها');
      await quiet(flow.page);
    },
    change: (device) => device.post('/menu/update', cakeUpdate({ name: 'کیک شکلاتی' })),
    press: (flow) => flow.click('#panel-save-menu-item'),
    async held(server, flow) {
      const held = await cakeAtServer(server);
      assert.deepEqual([held.name, held.category], ['کیک شکلاتی', 'کیک\u200cها']);
      assert.deepEqual(await flow.toast(), [ITEM_EDITED, 'ok']);
    },
    sent: 1,
  },
  {
    kind: '/orders/3001/pager',
    where: 'its pager',
    async open(flow) {
      await flow.click('[data-view="orders"]');
      await flow.click('[data-order-card="3001"] [data-pager]');
      await flow.page.fill('#panel-pager-value', '7');
      await quiet(flow.page);
    },
    change: (device) => device.post('/orders/3001/pager', { order_id: 3001, pager_number: 5 }),
    press: (flow) => flow.click('#panel-submit-pager'),
    async held(server, flow) {
      assert.equal((await orderOf(server, 3001)).pager_number, 5);
      assert.deepEqual(await flow.toast(), [RECORD_CHANGED_ELSEWHERE, 'error']);
    },
    sent: 0,
  },
  {
    kind: '/orders/3001/items/delete',
    where: 'the quantity of the line',
    open: openTeaRemoval,
    change: (device) => device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false, items: cartText([[TEA, 45000, 1], [CAKE, 120000, 1]]),
    }),
    press: (flow) => flow.click('#panel-submit-trash'),
    async held(server, flow) {
      assert.deepEqual(linesOf(await orderOf(server, 3001)), [[TEA, 1], [CAKE, 1]]);
      assert.deepEqual(await flow.toast(), [LINE_NOW(TEA, '۱'), 'error']);
    },
    sent: 0,
  },
  {
    kind: '/orders/3001/items/delete',
    where: 'the place of the line: another device put the cake first',
    skip: 'the removal dialog stays open over the moved order and then names the cake, not the tea she chose',
    open: openTeaRemoval,
    change: (device) => device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false, items: cartText([[CAKE, 120000, 1], [TEA, 45000, 2]]),
    }),
    press: (flow) => flow.click('#panel-submit-trash'),
    async held(server, flow) {
      assert.deepEqual(linesOf(await orderOf(server, 3001)), [[CAKE, 1], [TEA, 2]]);
      assert.deepEqual(await flow.toast(), [LINE_MOVED, 'error']);
      // The dialog named the tea by its place: it does not stay to name the cake now there.
      assert.equal(await flow.modal(), null);
      assert.ok((await flow.text('[data-order-card="3001"] li:nth-child(1)')).includes(CAKE));
    },
    sent: 0,
  },
];

otherWriterCases(
  CASES,
  (c) => `${writeKindOf(c.kind.replace(/^\/orders\/3001/, '/orders/1'))?.name ?? c.kind}: the record changed in ${c.where} between the dialog and the press`,
  (c, n) => `panel-first-send-${n}${c.kind.replace(/[^a-z]+/g, '-')}`,
);

test('a settlement carries the total she saw, and goes when it has not moved', async () => {
  const session = await openPanelSession('all_active');
  const { server } = session;
  const flow = panelFlow(session);
  try {
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="3001"] [data-settle]');
    await flow.click('#panel-submit-settle');
    assert.deepEqual(await flow.toast(), [SETTLED, 'ok']);
    const [sent] = await requestsTo(server, '/orders/3001/settle');
    assert.equal(sent.json.shown_total, 210000);
    const order = await orderOf(server, 3001);
    assert.equal(order.settled, true);
    assert.equal(order.payment.cash, 185000);
    assert.equal(order.payment.credit, 25000);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('an order edit keeps the line discount the server holds when an earlier line is removed', async () => {
  const session = await openPanelSession('all_active');
  const { server } = session;
  const flow = panelFlow(session);
  try {
    const device = await secondDevice(server);
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="3001"] [data-edit]');
    await flow.click('[data-cart-remove="0"]');
    // Another device gives the cake a discount while the editor is open.
    await device.post('/orders/3001/items/1/discount', {
      order_id: 3001, item_index: 1, discount_type: 'amount', discount_value: 20000,
    });
    await flow.click('#panel-submit-order');
    const [said, kind] = (await flow.toast()) ?? [];
    assert.equal(kind, 'ok', said);
    const order = await orderOf(server, 3001);
    assert.deepEqual(linesOf(order), [[CAKE, 1]]);
    assert.deepEqual([order.items[0].discount?.type, order.items[0].discount?.value], ['amount', 20000]);
    assert.equal(order.total_price, 100000);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('the resend question belongs to the lost send of the new lines: once they went, a later send of new lines goes unasked', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const path = '/orders/3001/send-new-items';
  try {
    const device = await secondDevice(server);
    await changeOrder(server, 3001, (order) => ({
      ...order,
      status: 'confirmed',
      items: order.items.map((line, i) => ({ ...line, sent: i === 0 })),
    }));
    await flow.click('[data-view="orders"]');
    await inPage(page, async (m) => {
      await m.currentPanel().orders.load();
      m.renderApp();
    });
    await quiet(page);
    // The cake goes to the kitchen, but the answer is lost.
    await server.control('script', { endpoint: 'panel', path: `/panel/cafe${path}`, action: 'lost_answer' });
    await flow.click('[data-order-card="3001"] [data-send-new]');
    assert.ok((await orderOf(server, 3001)).items.every((line) => line.sent === true));
    // Another device adds a coffee; the manager sends the new line: a send of its own.
    await device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false, items: cartText([[COFFEE, 90000, 1]]),
    });
    await inPage(page, async (m) => {
      await m.currentPanel().orders.load();
      m.renderApp();
    });
    await quiet(page);
    await flow.clearToast();
    await flow.click('[data-order-card="3001"] [data-send-new]');
    assert.equal(await flow.modal(), null, 'not asked');
    assert.deepEqual(await flow.toast(), ['موارد جدید ارسال شد.', 'ok']);
    assert.equal((await requestsTo(server, path)).length, 2);
    assert.ok((await orderOf(server, 3001)).items.every((line) => line.sent === true));
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});
