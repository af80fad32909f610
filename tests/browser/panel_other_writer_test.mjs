// Another writer first, then the manager's press, with no lost answer in between: a second device
// (a plain client of the test server writing through the panel's own paths, or another register
// pushing its sync operations) changes the record her dialog or form opened on, and the flow
// compares what she was told with what the test server holds. What her write depends on moved:
// nothing goes and the moved figure or the newer copy is shown. It moved only elsewhere: her own
// change goes over the server's copy, the other writer's change kept.
//
// The last flow is a send whose answer was lost, then the record moved on and back: a later
// write of the same figures is a write of its own and goes unasked.
//
// Nothing waits a fixed time: the page's quiet tells a write has ended.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, quiet } from './support/harness.mjs';
import { openPanelSession, orderOf, panelFlow, requestsTo, secondDevice } from './support/panel_session.mjs';
import { pushingDevice } from './support/pushing_device.mjs';
import { otherWriterCases } from './support/other_writer.mjs';

const TEA = 'چای';
const CAKE = 'کیک';
const COFFEE = 'قهوه';
const ORDER_EDITED = 'سفارش ویرایش شد.';
const PRICING_SAVED = 'قیمت\u200cگذاری ذخیره شد.';
const SHORTFALL_TITLE = 'کسری موجودی';
const DISCOUNT_APPLIED = 'تخفیف اعمال شد.';
const DISCOUNT_REMOVED = 'تخفیف حذف شد.';

const state = (server) => server.control('panel/state');
const linesOf = (order) => order.items.map((line) => [line.name, line.qty]);
const cartText = (lines) =>
  JSON.stringify(lines.map(([name, price, qty]) => ({ name, price, qty })));
const registerOrder = async (server, uuid) =>
  (await server.control('orders')).orders.find((order) => order.client_uuid === uuid);
const panelOrder = async (server, uuid) =>
  (await state(server)).orders.find((order) => order.client_uuid === uuid);

// The open orders read again and drawn, as the orders tick would.
async function reloadOrders(page) {
  await inPage(page, async (m) => {
    await m.currentPanel().orders.load();
    m.renderApp();
  });
  await quiet(page);
}

// Each case: the write kind (as the guard's registry names it), where the other writer changes
// the record (in what the write depends on, or elsewhere), the session's options, the dialog or
// form opened with what she typed, the other writer's change, the press, how many requests of
// `path` it sent, and what the server holds and she was told.
const CASES = [
  {
    kind: 'order-lines',
    where: 'elsewhere: a register pushes a cake into the pending order she is editing',
    options: { serverArgs: ['--cashier', 'sara:pw:8:Sara'] },
    async open(flow, server, ctx) {
      ctx.register = await pushingDevice(ctx.session);
      ctx.uuid = await ctx.register.create([[TEA, 2]]);
      await reloadOrders(flow.page);
      ctx.id = (await panelOrder(server, ctx.uuid)).id;
      ctx.path = `/orders/${ctx.id}/items`;
      await flow.click('[data-view="orders"]');
      // A register's order is carded under its client uuid.
      await flow.click(`[data-order-card="${ctx.uuid}"] [data-edit]`);
      await flow.click(`.product-row[data-add="${COFFEE}"]`);
      // The register's order names no customer: online the form needs one.
      await flow.page.fill('#panel-phone', '09120000002');
      await quiet(flow.page);
    },
    change: async (device, server, ctx) => {
      const pushed = await ctx.register.update(ctx.uuid, [[TEA, 2], [CAKE, 1]]);
      assert.equal(pushed.status, 'synced');
    },
    press: (flow) => flow.click('#panel-submit-order'),
    async held(server, flow, ctx) {
      assert.deepEqual(await flow.toast(), [ORDER_EDITED, 'ok']);
      assert.deepEqual(linesOf(await panelOrder(server, ctx.uuid)), [[TEA, 2], [CAKE, 1], [COFFEE, 1]]);
      const held = await registerOrder(server, ctx.uuid);
      assert.deepEqual(held.items.map((line) => [line.name, line.qty]), [[TEA, 2], [CAKE, 1], [COFFEE, 1]]);
      assert.equal(held.total, 2 * 45000 + 120000 + 90000);
    },
    sent: 1,
  },
  {
    kind: 'recipe-pricing',
    where: 'elsewhere: the profit',
    path: '/accounting/pricing/save',
    async open(flow) {
      await flow.openSub('pricing');
      await flow.click('[data-acc-pricing="102"]');
      assert.equal(await flow.modal(), 'acc-pricing');
      await flow.page.fill('[data-acc-pricing-grams="0"]', '20');
      await quiet(flow.page);
    },
    change: (device) => device.post('/accounting/pricing/save', {
      menu_item_id: 102, auto_price: 1, profit_percent: 40,
      ingredients: [{ inventory_item_id: 7002, grams: 18 }, { inventory_item_id: 7001, grams: 150 }],
    }),
    press: (flow) => flow.click('#acc-pricing-save'),
    async held(server, flow) {
      assert.deepEqual(await flow.toast(), [PRICING_SAVED, 'ok']);
      const [sent] = (await requestsTo(server, '/accounting/pricing/save')).slice(-1);
      assert.deepEqual(sent.json, {
        menu_item_id: 102, auto_price: 1, profit_percent: 40,
        ingredients: [{ inventory_item_id: 7002, grams: 20 }, { inventory_item_id: 7001, grams: 150 }],
      });
    },
    sent: 1,
  },
  {
    kind: 'printer-settings',
    where: 'elsewhere: the logo',
    path: '/print/settings/save',
    async open(flow) {
      await flow.click('nav.tabs [data-view="settings"]');
      await flow.page.waitForSelector('#panel-print-settings');
      await flow.page.fill('#panel-print-settings [name="footer_text"]', 'به امید دیدار');
      await quiet(flow.page);
    },
    change: (device) => device.post('/print/settings/save', { settings: { show_logo: false } }),
    press: (flow) => flow.click('#panel-print-settings [type="submit"]'),
    async held(server) {
      const held = (await state(server)).print_settings.settings;
      assert.deepEqual([held.footer_text, held.show_logo], ['به امید دیدار', false]);
    },
    sent: 1,
  },
  {
    kind: 'waste',
    where: 'the stock on hand: counted to 0 elsewhere',
    path: '/accounting/waste/register',
    async open(flow) {
      await flow.openSub('waste');
      await flow.click('[data-acc-waste-new]');
      await flow.page.selectOption('#acc-waste-item', '7001');
      await flow.page.fill('#acc-waste-qty', '5');
      await quiet(flow.page);
      assert.equal(await flow.modal(), 'acc-waste');
    },
    change: (device) => device.post('/accounting/inventory/stock', {
      item_id: 7001, mode: 'adjust', amount: 0, unit_price: 0, note: 'counted',
    }),
    press: (flow) => flow.click('#acc-waste-save'),
    async held(server, flow) {
      // Asked first, on the stock the server holds now; nothing is taken out unasked.
      assert.equal(await flow.modal(), 'confirm');
      assert.equal(await flow.text('.modal-card h2'), SHORTFALL_TITLE);
      const said = await flow.text('.modal-card p');
      assert.ok(said.startsWith('موجودی فعلی «Milk»: ۰ l؛'), said);
      const milk = (await state(server)).accounting.inventory.find((item) => item.id === 7001);
      assert.equal(milk.stock, 0);
    },
    sent: 0,
  },
];

otherWriterCases(
  CASES,
  (c) => `${c.kind}: the record changed in ${c.where} between the opening and the press`,
  (c, n) => `panel-other-writer-${n}-${c.kind}`,
);

test('an order discount whose answer was lost, removed since, then given again with the same figures goes unasked', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const path = '/orders/3001/discount';
  const give = async () => {
    await flow.click('[data-order-card="3001"] [data-discount]');
    assert.equal(await flow.modal(), 'discount');
    await page.fill('#panel-discount-value', '10');
    await quiet(page);
    await flow.click('#panel-apply-discount');
  };
  try {
    await flow.click('[data-view="orders"]');
    await server.control('script', { endpoint: 'panel', path: `/panel/cafe${path}`, action: 'lost_answer' });
    await give();
    const [said, kind] = (await flow.toast()) ?? [];
    assert.equal(kind, 'error', said);
    assert.ok((await orderOf(server, 3001)).discount, 'the lost discount arrived');
    // The dialog stays over her figures, and the list read again after the lost answer shows the
    // discount on the card; she closes the dialog to take it off.
    assert.equal(await flow.modal(), 'discount');
    await flow.click('.modal-card [data-modal-close]');
    await quiet(page);
    assert.ok(await inPage(page, (m) =>
      m.currentPanel().orders.pending.find((order) => order.id === 3001)?.discount));

    // She takes the discount off: the order has moved on from the state the lost send went over.
    await flow.click('[data-order-card="3001"] [data-discount]');
    await flow.click('#panel-remove-discount');
    assert.deepEqual(await flow.toast(), [DISCOUNT_REMOVED, 'ok']);
    assert.equal((await orderOf(server, 3001)).discount, null);

    // The same 10% later is a discount of its own.
    await give();
    assert.notEqual(await flow.modal(), 'confirm', 'not asked as a resend of the lost one');
    assert.deepEqual(await flow.toast(), [DISCOUNT_APPLIED, 'ok']);
    assert.equal((await requestsTo(server, path)).length, 2);
    assert.ok((await orderOf(server, 3001)).discount);
    assert.deepEqual(session.consoleErrors.filter((e) => !/status of 5\d\d/.test(e)), []);
  } finally {
    await session.stop();
  }
});

// A record editor whose field she changed was changed to something else by another device too:
// nothing goes, she is told, the form keeps what she typed with the newer copy's other fields
// beside it, and her next press is her knowing choice: it goes over the newer copy.
const CHANGED_ELSEWHERE =
  'این مورد در این فاصله در جای دیگری هم تغییر کرد؛ نسخهٔ تازهٔ آن در فرم آمده است. پیش از ذخیره آن را ببینید.';
const ascii = (typed) => String(typed ?? '')
  .replace(/[۰-۹]/g, (digit) => String('۰۱۲۳۴۵۶۷۸۹'.indexOf(digit)))
  .replace(/[,٬]/g, '');
const accounting = async (server, list, id) =>
  (await state(server)).accounting[list].find((entry) => entry.id === id);

// Each editor: how it opens, the field she changes (`mine`: selector and value) and the field
// only the other device changes (`theirs`: selector and the value it then shows), the other
// device's save, her press, and the two as the server holds them.
const EDITORS = [
  {
    kind: 'expense-edit',
    path: '/expenses/update',
    async open(flow) {
      await flow.click('[data-view="expenses"]');
      await flow.openCard('expenses');
      await flow.click('[data-edit-expense="4001"]');
    },
    mine: ['#panel-expense-form [name="amount"]', '60000'],
    theirs: ['#panel-expense-form [name="description"]', 'بشقاب'],
    change: (device) => device.post('/expenses/update', {
      id: 4001, amount: 55000, category: 'supplies', description: 'بشقاب',
    }),
    press: '#panel-expense-form [type="submit"]',
    held: async (server) => {
      const held = (await state(server)).expenses.find((entry) => entry.id === 4001);
      return [String(held.amount), held.description];
    },
  },
  {
    kind: 'supplier',
    path: '/accounting/suppliers/save',
    open: async (flow) => {
      await flow.openSub('suppliers');
      await flow.click('[data-acc-sup-edit="7101"]');
    },
    mine: ['#acc-supplier-phone', '02111111111'],
    theirs: ['#acc-supplier-company', 'Dairy Co 2'],
    change: (device) => device.post('/accounting/suppliers/save', {
      id: 7101, name: 'Dairy Farm', company: 'Dairy Co 2', phone: '02199999999', description: '',
    }),
    press: '#acc-supplier-save',
    held: async (server) => {
      const held = await accounting(server, 'suppliers', 7101);
      return [held.phone, held.company];
    },
  },
  {
    kind: 'stock-item',
    path: '/accounting/inventory/save',
    open: async (flow) => {
      await flow.openSub('inventory');
      await flow.click('[data-acc-item-edit="7001"]');
    },
    mine: ['#acc-item-reorder', '9'],
    theirs: ['#acc-item-notes', 'cold'],
    change: (device) => device.post('/accounting/inventory/save', {
      id: 7001, name: 'Milk', unit: 'l', category: 'dairy', grams_per_unit: 1000, reorder_level: 7, notes: 'cold',
    }),
    press: '#acc-item-save',
    held: async (server) => {
      const held = await accounting(server, 'inventory', 7001);
      return [String(held.reorder_level), held.notes];
    },
  },
  {
    kind: 'recipe-pricing',
    path: '/accounting/pricing/save',
    open: async (flow) => {
      await flow.openSub('pricing');
      await flow.click('[data-acc-pricing="102"]');
    },
    mine: ['#acc-pricing-profit', '35'],
    theirs: ['[data-acc-pricing-grams="0"]', '25'],
    change: (device) => device.post('/accounting/pricing/save', {
      menu_item_id: 102, auto_price: 1, profit_percent: 40,
      ingredients: [{ inventory_item_id: 7002, grams: 25 }, { inventory_item_id: 7001, grams: 150 }],
    }),
    press: '#acc-pricing-save',
    held: async (server) => {
      const [sent] = (await requestsTo(server, '/accounting/pricing/save')).slice(-1);
      return [String(sent.json.profit_percent), String(sent.json.ingredients[0].grams)];
    },
  },
  {
    kind: 'printer-settings',
    path: '/print/settings/save',
    async open(flow) {
      await flow.click('nav.tabs [data-view="settings"]');
      await flow.page.waitForSelector('#panel-print-settings');
    },
    mine: ['#panel-print-settings [name="footer_text"]', 'خوش آمدید'],
    theirs: ['#panel-print-settings [name="copies"]', '3'],
    change: (device) => device.post('/print/settings/save', {
      settings: { footer_text: 'به امید دیدار', copies: 3 },
    }),
    press: '#panel-print-settings [type="submit"]',
    held: async (server) => {
      const held = (await state(server)).print_settings.settings;
      return [held.footer_text, String(held.copies)];
    },
  },
];

for (const e of EDITORS) {
  test(`${e.kind}: a field she changed, changed elsewhere too, stops the save with the newer copy beside what she typed; pressed again it goes`, async () => {
    const session = await openPanelSession('all_active');
    const { page, server } = session;
    const flow = panelFlow(session);
    flow.page = page;
    try {
      const device = await secondDevice(server);
      await e.open(flow);
      const modal = await flow.modal();
      await page.fill(e.mine[0], e.mine[1]);
      await quiet(page);
      await e.change(device);
      const before = (await requestsTo(server, e.path)).length;
      const theirsHeld = await e.held(server);

      await flow.click(e.press);
      assert.deepEqual(await flow.toast(), [CHANGED_ELSEWHERE, 'error']);
      assert.equal((await requestsTo(server, e.path)).length, before, 'nothing sent');
      assert.deepEqual(await e.held(server), theirsHeld);
      assert.equal(await flow.modal(), modal, 'the form stays');
      assert.equal(ascii(await flow.value(e.mine[0])), e.mine[1], 'what she typed stays');
      assert.equal(ascii(await flow.value(e.theirs[0])), e.theirs[1], 'the newer copy is shown');
      await session.screenshots(`panel-other-writer-clash-${e.kind}`);

      await flow.clearToast();
      await flow.click(e.press);
      const [said, kind] = (await flow.toast()) ?? [];
      assert.equal(kind, 'ok', said);
      assert.equal((await requestsTo(server, e.path)).length, before + 1);
      assert.deepEqual(await e.held(server), [e.mine[1], e.theirs[1]]);
      assert.deepEqual(session.consoleErrors, []);
    } finally {
      await session.stop();
    }
  });
}

test('a menu row\'s price stopped by a price another device set: the row keeps hers beside the newer one, and pressed again it goes', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const row = '[data-menu-row="2"] form[data-price-index]';
  const cake = async () => (await state(server)).menu.find((item) => item.id === 201);
  try {
    const device = await secondDevice(server);
    await flow.click('nav.tabs [data-view="menu"]');
    await flow.openCard('menu');
    await page.fill(`${row} input`, '130000');
    await quiet(page);
    await device.post('/menu/update', {
      customer_id: 42, index: 2, item_id: 201, name: CAKE, price: 125000,
      category: 'دسر', subcategory: '', description: '',
    });
    await flow.click(`${row} button[type="submit"]`);
    const [said, kind] = (await flow.toast()) ?? [];
    assert.equal(kind, 'error', said);
    assert.equal((await cake()).price, 125000);
    assert.equal(ascii(await flow.value(`${row} input`)), '130000');

    await flow.clearToast();
    await flow.click(`${row} button[type="submit"]`);
    assert.deepEqual(await flow.toast(), ['آیتم منو ویرایش شد.', 'ok']);
    assert.equal((await cake()).price, 130000);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

// A dialog of order 3001 stopped because another device moved what it depends on: it stays over
// the order as it now stands, and pressed again it goes on that — her knowing choice.
const PRESSED_AGAIN = [
  {
    name: 'a settlement whose total moved',
    open: '[data-order-card="3001"] [data-settle]',
    change: (device) => device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false,
      items: cartText([[TEA, 45000, 2], [CAKE, 120000, 1], [COFFEE, 90000, 1]]),
    }),
    press: '#panel-submit-settle',
    held: async (server) => {
      const order = await orderOf(server, 3001);
      assert.equal(order.settled, true);
      assert.equal(order.payment.cash + (order.payment.credit ?? 0), 300000);
    },
  },
  {
    name: 'a pager another device set',
    open: '[data-order-card="3001"] [data-pager]',
    type: ['#panel-pager-value', '7'],
    change: (device) => device.post('/orders/3001/pager', { order_id: 3001, pager_number: 5 }),
    press: '#panel-submit-pager',
    held: async (server) => assert.equal((await orderOf(server, 3001)).pager_number, 7),
  },
];

for (const c of PRESSED_AGAIN) {
  test(`${c.name}: stopped, the dialog stays over the order as it stands, and pressed again it goes`, async () => {
    const session = await openPanelSession('all_active');
    const { page, server } = session;
    const flow = panelFlow(session);
    try {
      const device = await secondDevice(server);
      await flow.click('[data-view="orders"]');
      await flow.click(c.open);
      const modal = await flow.modal();
      if (c.type) await page.fill(...c.type);
      await quiet(page);
      await c.change(device);
      await flow.click(c.press);
      const [said, kind] = (await flow.toast()) ?? [];
      assert.equal(kind, 'error', said);
      assert.equal(await flow.modal(), modal, 'the dialog stays');
      await flow.clearToast();
      await flow.click(c.press);
      const [again, outcome] = (await flow.toast()) ?? [];
      assert.equal(outcome, 'ok', again);
      await c.held(server);
      assert.deepEqual(session.consoleErrors, []);
    } finally {
      await session.stop();
    }
  });
}

test('an order edit that removes an earlier line keeps the discount the server held on a later line before the editor opened', async () => {
  const session = await openPanelSession('all_active');
  const { server } = session;
  const flow = panelFlow(session);
  try {
    const device = await secondDevice(server);
    await device.post('/orders/3001/items/1/discount', {
      order_id: 3001, item_index: 1, discount_type: 'amount', discount_value: 20000,
    });
    await flow.click('[data-view="orders"]');
    await reloadOrders(session.page);
    await flow.click('[data-order-card="3001"] [data-edit]');
    await flow.click('[data-cart-remove="0"]');
    await flow.click('#panel-submit-order');
    assert.deepEqual(await flow.toast(), [ORDER_EDITED, 'ok']);
    const order = await orderOf(server, 3001);
    assert.deepEqual(linesOf(order), [[CAKE, 1]]);
    assert.deepEqual([order.items[0].discount?.type, order.items[0].discount?.value], ['amount', 20000]);
    assert.equal(order.total_price, 100000);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});
