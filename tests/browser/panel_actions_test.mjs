// The panel's order actions in Chromium against the browser host: online against the test
// server's panel fixture (what the server received and what its orders now hold), offline on the
// register's own commands (what today's ledger now holds). Each action runs as the order views
// run it, through the live controller: the form's fields and the dialog's draft are set as the
// cashier types them, then the action is called.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, settle, quiet } from './support/harness.mjs';
import {
  openPanelSession, callPanel, panelFields, lastSequence, requestsSince,
} from './support/panel_session.mjs';

const OK = 'ok';
const ERROR = 'error';
const PHONE_INVALID = 'شمارهٔ موبایل مشتری معتبر نیست.';
const TABLE_REQUIRED = 'شمارهٔ میز الزامی است.';
const CREATED = 'سفارش ثبت شد.';
const EDITED = 'سفارش ویرایش شد.';
const ITEMS_ADDED = 'اقلام جدید به سفارش اضافه شدند.';
const PERCENT_RANGE = 'درصد تخفیف باید بین ۱ تا ۱۰۰ باشد.';
const AMOUNT_POSITIVE = 'مقدار تخفیف باید بیشتر از صفر باشد.';
const DISCOUNT_APPLIED = 'تخفیف اعمال شد.';
const SETTLED = 'تسویه ثبت شد.';
const MIXED_SUM = 'مجموع مبالغ باید برابر مبلغ قابل پرداخت باشد.';
const CARD = 'شمارهٔ کارت باید ۱۶ رقم باشد.';
const HOLDER = 'نام و نام خانوادگی صاحب کارت الزامی است.';
const LINE_REASON = 'ثبت دلیل حذف قلم الزامی است.';
const ORDER_REASON = 'دلیل حذف الزامی است.';
const MIXED_OFFLINE = 'تسویهٔ ترکیبی در آفلاین پشتیبانی نمی\u200cشود.';

const TEA = { name: 'چای', price: 45000, qty: 1, unit: '' };
const CAKE = { name: 'کیک', price: 120000, qty: 1, unit: '' };

// One session's helpers: run a controller method from a clean toast, set fields and drafts,
// read the fixture's orders and the requests it received.
function helpers(session) {
  const { page, server } = session;
  const h = {
    async act(method, ...args) {
      await inPage(page, (m) => { m.uiState.toast = null; });
      const since = await lastSequence(server);
      const result = await callPanel(page, method, ...args);
      const toast = await inPage(page, (m) => m.uiState.toast);
      const sent = (await requestsSince(server, since)).map((r) => [r.path, r.json]);
      return { value: result.value, rejected: result.rejected, sent,
               toast: toast && [toast.text, toast.kind ?? null] };
    },
    set: (fields) => inPage(page, (m, f) => Object.assign(m.currentPanel(), f), fields),
    draft: (name, fields) => inPage(page, (m, a) => Object.assign(m.currentPanel()[a.name], a.fields),
                                    { name, fields }),
    fields: (names) => panelFields(page, names),
    setFlag: (name, value) => inPage(page, (m, a) => {
      m.currentPanel().bootstrap.flags[a.name] = a.value;
    }, { name, value }),
    async serverOrder(id) {
      return (await server.control('panel/state')).orders.find((order) => order.id === id);
    },
    // A new order on the server, as another device would record it; gives it as listed.
    async newOrder(fields) {
      const state = await server.control('panel/append', {
        orders: [{ status: 'pending', customer_phone: '', table: '', is_takeaway: false,
                   discount: null, pager_number: null, settled: false, payment: null, ...fields }],
      });
      return state.orders.at(-1);
    },
    quiet: () => quiet(page),
  };
  return h;
}

const line = (name, price, qty, extra = {}) =>
  ({ line_id: `L${name}`, name, price, qty, discount: null, sent: false, ...extra });

describe('online, against the panel fixture', () => {
  let session;
  let h;

  before(async () => {
    session = await openPanelSession('all_active');
    h = helpers(session);
  });

  after(async () => {
    await session?.stop();
  });

  test('order form: the mobile and table checks; Persian digits sent as ASCII', async () => {
    const cases = [
      { phone: '09123456789', table: '', tables: false, sent: '09123456789' },
      { phone: '۰۹۱۲۳۴۵۶۷۸۹', table: '', tables: false, sent: '09123456789' },
      { phone: '٠٩١٢٣٤٥٦٧٨٩', table: '', tables: false, sent: '09123456789' },
      { phone: '0912345678', table: '', tables: false, refusal: PHONE_INVALID },
      { phone: '091234567890', table: '', tables: false, refusal: PHONE_INVALID },
      { phone: '۰۹۱۲۳۴۵۶۷۸', table: '', tables: false, refusal: PHONE_INVALID },
      { phone: '', table: '3', tables: false, refusal: PHONE_INVALID },
      { phone: '09123456789', table: '', tables: true, refusal: TABLE_REQUIRED },
      { phone: '09123456789', table: '۵', tables: true, sent: '09123456789' },
    ];
    for (const c of cases) {
      const label = JSON.stringify(c);
      await h.setFlag('tables_enabled', c.tables);
      await h.set({ cart: [TEA], phone: c.phone, table: c.table });
      const step = await h.act('submitOrder');
      const fields = await h.fields(['cart', 'phone', 'table', 'busy']);
      assert.equal(fields.busy, false, label);
      if (c.refusal) {
        assert.deepEqual([step.value, step.toast, step.sent], [false, [c.refusal, ERROR], []], label);
        assert.deepEqual([fields.cart.length, fields.phone, fields.table], [1, c.phone, c.table], label);
        continue;
      }
      assert.deepEqual([step.value, step.toast], [true, [CREATED, OK]], label);
      const [path, body] = step.sent.find(([p]) => p === '/staff-order');
      assert.deepEqual([path, body.phone, body.table, body.is_takeaway], ['/staff-order', c.sent, c.table, false], label);
      assert.deepEqual(JSON.parse(body.items), [{ name: TEA.name, price: TEA.price, qty: 1 }], label);
      assert.deepEqual([fields.cart, fields.phone, fields.table], [[], '', ''], label);
    }
    await h.setFlag('tables_enabled', false);
  });

  test('create, edit a pending order, add items to a sent one; warnings; a failure keeps the form', async () => {
    await h.set({ cart: [{ ...TEA, qty: 2 }, { name: 'نان', price: 12000.6, qty: 1, custom: true }],
                  phone: '09121111111', takeaway: true });
    let step = await h.act('submitOrder');
    assert.deepEqual(step.toast, [CREATED, OK]);
    const created = (await session.server.control('panel/state')).orders.at(-1);
    assert.deepEqual(created.items.map((l) => [l.name, l.price, l.qty, l.custom === true]),
                     [[TEA.name, 45000, 2, false], ['نان', 12001, 1, true]]);
    assert.deepEqual([created.customer_phone, created.is_takeaway, created.total_price],
                     ['09121111111', true, 102001]);
    const listed = (await h.fields(['pending'])).pending.find((o) => o.id === created.id);
    assert.ok(listed, 'the open orders were reloaded');

    await session.server.control('panel/state', { order_warnings: ['موجودی کیک کم است', 'چای رو به اتمام است'] });
    const edits = [
      { status: 'pending', cart: [TEA, CAKE], toast: EDITED },
      { status: 'preparing', cart: [TEA, CAKE, CAKE], toast: ITEMS_ADDED },
    ];
    for (const e of edits) {
      await h.set({ cart: e.cart, phone: '09121111111', editingOrderId: created.id, editingStatus: e.status });
      step = await h.act('submitOrder');
      assert.deepEqual(step.toast, [`${e.toast}\nموجودی کیک کم است\nچای رو به اتمام است`, OK], e.status);
      assert.deepEqual(step.sent[0][0], `/orders/${created.id}/items`, e.status);
      assert.equal((await h.serverOrder(created.id)).items.length, e.cart.length, e.status);
      assert.deepEqual(await h.fields(['editingOrderId', 'editingStatus', 'cart']),
                       { editingOrderId: null, editingStatus: null, cart: [] }, e.status);
    }
    await session.server.control('panel/state', { order_warnings: null });

    await session.server.control('script', { endpoint: 'panel', path: '/panel/cafe/staff-order',
                                             action: 'refuse', status: 422, message: 'منو تغییر کرده است' });
    await h.set({ cart: [TEA], phone: '09121111111', table: '2' });
    step = await h.act('submitOrder');
    assert.deepEqual([step.value, step.toast], [false, ['منو تغییر کرده است', ERROR]]);
    const kept = await h.fields(['cart', 'phone', 'table', 'busy']);
    assert.deepEqual([kept.cart.length, kept.phone, kept.table, kept.busy], [1, '09121111111', '2', false]);
    await h.set({ cart: [], phone: '', table: '' });
  });

  test('discounts of the order and of a line: the checks, the totals, the draft from an existing one', async () => {
    const order = await h.newOrder({ items: [line('tea', 45000, 2), line('cake', 120000, 1)] });
    const cases = [
      { index: -1, type: 'percent', value: '0', toast: [PERCENT_RANGE, ERROR] },
      { index: -1, type: 'percent', value: '101', toast: [PERCENT_RANGE, ERROR] },
      { index: 0, type: 'amount', value: '0', toast: [AMOUNT_POSITIVE, ERROR] },
      { index: -1, type: 'percent', value: '۱۰', toast: [DISCOUNT_APPLIED, OK], total: 189000 },
      { index: 0, type: 'amount', value: '۵٬۰۰۰', toast: [DISCOUNT_APPLIED, OK], total: 184500 },
      { index: -1, type: 'percent', value: '0.5', toast: [DISCOUNT_APPLIED, OK], total: 203975 },
    ];
    for (const c of cases) {
      const label = JSON.stringify(c);
      await h.act('openDiscount', order, c.index);
      await h.draft('discountDraft', { type: c.type, value: c.value });
      const step = await h.act('applyDiscountDraft');
      assert.deepEqual(step.toast, c.toast, label);
      const { modal } = await h.fields(['modal']);
      if (c.total === undefined) {
        assert.deepEqual([step.sent, modal], [[], 'discount'], label);
        continue;
      }
      const path = c.index < 0 ? `/orders/${order.id}/discount` : `/orders/${order.id}/items/${c.index}/discount`;
      assert.equal(step.sent[0][0], path, label);
      assert.equal(modal, null, label);
      assert.equal((await h.serverOrder(order.id)).total_price, c.total, label);
    }
    // Reopened from the reloaded list, the dialog shows the existing discounts.
    const listed = (await h.fields(['pending'])).pending.find((o) => o.id === order.id);
    await h.act('openDiscount', listed, 0);
    assert.deepEqual((await h.fields(['discountDraft'])).discountDraft,
                     { order: listed, itemIndex: 0, type: 'amount', value: '5000' });
    const step = await h.act('removeDiscountDraft');
    assert.deepEqual([step.toast, step.sent[0][0]], [['تخفیف حذف شد.', OK], `/orders/${order.id}/items/0/discount/remove`]);
    assert.equal((await h.serverOrder(order.id)).total_price, 210000 - 1050);
  });

  test('settlement by each method, with the customer\'s credit, and a mixed sum', async () => {
    for (const method of ['cash', 'card', 'transfer']) {
      const order = await h.newOrder({ items: [line('cake', 120000, 1)] });
      await h.act('openSettle', order);
      await h.draft('settleDraft', { method });
      const step = await h.act('submitSettle');
      assert.deepEqual([step.value, step.toast], [true, [SETTLED, OK]], method);
      const settled = await h.serverOrder(order.id);
      assert.deepEqual([settled.settled, settled.payment.method, settled.payment[method]], [true, method, 120000], method);
      const fields = await h.fields(['modal', 'settleDraft', 'pending', 'settled']);
      assert.deepEqual([fields.modal, fields.settleDraft], [null, null], method);
      assert.ok(!fields.pending.some((o) => o.id === order.id), method);
      assert.ok(fields.settled.some((o) => o.id === order.id), 'the settled list was reloaded');
    }

    // 100,000 for a customer with 30,000 of credit: the parts must make exactly 70,000.
    await session.server.control('panel/state', { credits: { '09125555555': 30000 } });
    const order = await h.newOrder({ customer_phone: '09125555555', items: [line('x', 50000, 2)] });
    await h.act('openSettle', order);
    await h.quiet();
    assert.equal((await h.fields(['settleDraft'])).settleDraft.credit, 30000);
    assert.equal((await callPanel(session.page, 'settlePayable')).value, 70000);
    const mixed = [
      { cash: '40000', card: '29999', transfer: '0', toast: [MIXED_SUM, ERROR] },
      { cash: '40000', card: '30001', transfer: '', toast: [MIXED_SUM, ERROR] },
      { cash: '۴۰٬۰۰۰', card: '۲۰٬۰۰۰', transfer: '10000', toast: [SETTLED, OK] },
    ];
    for (const c of mixed) {
      await h.draft('settleDraft', { method: 'mixed', cash: c.cash, card: c.card, transfer: c.transfer });
      const step = await h.act('submitSettle');
      assert.deepEqual(step.toast, c.toast, JSON.stringify(c));
      if (c.toast[1] === ERROR) assert.deepEqual(step.sent, [], JSON.stringify(c));
    }
    const settled = await h.serverOrder(order.id);
    assert.deepEqual(settled.payment,
                     { method: 'mixed', cash: 40000, card: 20000, transfer: 10000, credit: 30000 });

    // A refused settlement keeps the dialog and its draft.
    const another = await h.newOrder({ items: [line('cake', 120000, 1)] });
    await session.server.control('script', { endpoint: 'panel', path: `/panel/cafe/orders/${another.id}/settle`,
                                             action: 'refuse', status: 409, message: 'صندوق بسته است' });
    await h.act('openSettle', another);
    const step = await h.act('submitSettle');
    assert.deepEqual([step.value, step.toast], [false, ['صندوق بسته است', ERROR]]);
    const kept = await h.fields(['modal', 'settleDraft']);
    assert.deepEqual([kept.modal, kept.settleDraft.order.id, kept.settleDraft.method], ['settle', another.id, 'cash']);
    await callPanel(session.page, 'closeModal');
  });

  test('a credit answer for a settlement dialog closed and reopened for another order is dropped', async () => {
    await session.server.control('panel/state', { credits: { '09126666666': 8000 } });
    const first = await h.newOrder({ customer_phone: '09126666666', items: [line('x', 50000, 1)] });
    const second = await h.newOrder({ customer_phone: '', items: [line('y', 20000, 1)] });
    const since = await lastSequence(session.server);
    // The first lookup is still on its way when the dialog is closed and opened again.
    await inPage(session.page, (m, orders) => {
      const panel = m.currentPanel();
      panel.openSettle(orders[0]);
      panel.closeModal();
      panel.openSettle(orders[1]);
    }, [first, second]);
    await h.quiet();
    const lookups = (await requestsSince(session.server, since)).filter((r) => r.path === '/credits/lookup');
    assert.deepEqual(lookups.map((r) => r.json.phone), ['09126666666']);
    const draft = (await h.fields(['settleDraft'])).settleDraft;
    assert.deepEqual([draft.order.id, draft.credit], [second.id, 0]);
    await callPanel(session.page, 'closeModal');
  });

  test('removal of lines and orders; the refund card of a settled order', async () => {
    const order = await h.newOrder({ items: [line('tea', 45000, 3), line('cake', 120000, 1, { prepared: true })] });
    const card = { cardNumber: '۶۰۳۷ ۹۹۱۲ ۳۴۵۶ ۷۸۹۰', cardFirst: ' سارا ', cardLast: 'کریمی' };
    const settledOrder = await h.newOrder({ settled: true, status: 'completed',
                                            items: [line('cake', 120000, 2)] });
    const cases = [
      { order, index: 1, draft: { reason: ' ' }, toast: [LINE_REASON, ERROR] },
      { order, index: 1, draft: { reason: 'سوخت' }, toast: ['قلم از فاکتور حذف شد.', OK],
        lines: [['tea', 3]] },
      { order, index: 0, draft: { reason: '', qty: 2 }, toast: ['قلم از فاکتور حذف شد.', OK],
        lines: [['tea', 1]] },
      { order, index: -1, draft: { reason: '' }, toast: [ORDER_REASON, ERROR] },
      { order, index: -1, draft: { reason: 'اشتباه' }, toast: ['سند حذف شد.', OK], status: 'trashed' },
      { order: settledOrder, index: 0, draft: { reason: '' }, toast: [LINE_REASON, ERROR] },
      { order: settledOrder, index: 0, draft: { reason: 'مرجوعی', ...card, cardNumber: '۶۰۳۷۹۹۱۲۳۴۵۶۷۸۹' },
        toast: [CARD, ERROR] },
      { order: settledOrder, index: -1, draft: { reason: 'مرجوعی', ...card, cardLast: '' }, toast: [HOLDER, ERROR] },
      { order: settledOrder, index: -1, draft: { reason: 'مرجوعی', ...card }, toast: ['سند حذف شد.', OK],
        status: 'trashed', card: true },
    ];
    for (const c of cases) {
      const label = `${c.order.id} ${c.index} ${JSON.stringify(c.draft)}`;
      await h.act('openTrash', c.order, c.index);
      await h.draft('trashDraft', c.draft);
      const step = await h.act('submitTrash');
      assert.deepEqual(step.toast, c.toast, label);
      if (c.toast[1] === ERROR) {
        assert.deepEqual([step.sent, (await h.fields(['modal'])).modal], [[], 'trash'], label);
        continue;
      }
      const after = await h.serverOrder(c.order.id);
      if (c.lines) assert.deepEqual(after.items.map((l) => [l.name, l.qty]), c.lines, label);
      if (c.status) assert.equal(after.status, c.status, label);
      const [, body] = step.sent[0];
      if (c.card) {
        assert.deepEqual([body.card_number, body.card_holder_first_name, body.card_holder_last_name],
                         ['6037991234567890', 'سارا', 'کریمی'], label);
      } else {
        assert.equal(body.card_number, undefined, label);
      }
      if (c.index >= 0) assert.equal(body.line_id, c.order.items[c.index].line_id, label);
      assert.equal((await h.fields(['modal'])).modal, null, label);
    }
  });

  test('sending to preparation: automatic by routing, else a chosen staff member', async () => {
    const routings = [
      { routing: { mode: 'auto' }, auto: true },
      { routing: { mode: 'manual' }, auto: false, tried: true },
      { routing: {}, auto: false, tried: false },
    ];
    for (const r of routings) {
      const label = JSON.stringify(r.routing);
      // The settings are not in the description: they are fetched and kept there.
      await session.server.control('panel/state', { cashier_settings: { order_routing: null } });
      await session.server.control('panel/state', { cashier_settings: { order_routing: r.routing } });
      await inPage(session.page, (m) => { delete m.currentPanel().bootstrap.cashier_settings; });
      const order = await h.newOrder({ items: [line('tea', 45000, 1)] });
      const step = await h.act('openAssign', order);
      const paths = step.sent.map(([p]) => p);
      assert.equal(paths[0], '/cashier-settings', label);
      assert.deepEqual((await h.fields(['bootstrap'])).bootstrap.cashier_settings.order_routing, r.routing, label);
      if (r.auto) {
        assert.deepEqual(step.toast, ['سفارش به\u200cصورت خودکار ارسال شد.', OK], label);
        assert.equal((await h.fields(['modal'])).modal, null, label);
        assert.deepEqual([(await h.serverOrder(order.id)).assigned_staff_id], [11], label);
        continue;
      }
      assert.equal(paths.includes(`/orders/${order.id}/auto-assign`), r.tried, label);
      assert.equal(step.toast, null, 'a failed automatic assignment is silent');
      const { modal, assignDraft } = await h.fields(['modal', 'assignDraft']);
      assert.deepEqual([modal, assignDraft.staff, assignDraft.selected, assignDraft.loading],
                       ['assign', [{ id: 11, name: 'Kitchen Staff', role: 'kitchen' }], 11, false], label);
      await h.draft('assignDraft', { selected: null });
      let chosen = await h.act('submitAssign');
      assert.deepEqual([chosen.toast, chosen.sent], [['لطفاً یک کارمند انتخاب کنید.', ERROR], []], label);
      await h.draft('assignDraft', { selected: 11 });
      chosen = await h.act('submitAssign');
      assert.deepEqual(chosen.toast, ['سفارش به آماده\u200cسازی ارسال شد.', OK], label);
      assert.deepEqual(chosen.sent[0], [`/orders/${order.id}/assign`, { order_id: order.id, staff_id: 11 }], label);
      const after = await h.serverOrder(order.id);
      assert.deepEqual([after.status, after.assigned_staff_id], ['preparing', 11], label);
    }
  });

  test('statuses, direct completion, new items sent, pagers', async () => {
    const order = await h.newOrder({ status: 'preparing', items: [line('tea', 45000, 1)] });
    let step = await h.act('setOrderStatus', order, 'ready');
    assert.deepEqual([step.value, step.toast], [true, ['وضعیت سفارش به\u200cروزرسانی شد.', OK]]);
    assert.equal((await h.serverOrder(order.id)).status, 'ready');
    await h.set({ busy: true });
    step = await h.act('setOrderStatus', order, 'completed');
    assert.deepEqual([step.value, step.sent], [false, []]);
    await h.set({ busy: false });

    await h.act('completeOrderDirect', order);
    const { modal, confirmDraft } = await h.fields(['modal', 'confirmDraft']);
    assert.deepEqual([modal, confirmDraft.title, confirmDraft.message, confirmDraft.label, confirmDraft.danger],
                     ['confirm', 'تکمیل مستقیم سفارش',
                      'آیا این سفارش مستقیماً تکمیل شود؟ این عملیات از مسیر آماده\u200cسازی عبور نمی\u200cکند.',
                      'تکمیل سفارش', false]);
    step = await h.act('runConfirm');
    assert.equal((await h.serverOrder(order.id)).status, 'completed');
    assert.equal((await h.fields(['modal'])).modal, null);

    const fresh = await h.newOrder({ status: 'preparing', items: [line('tea', 45000, 1), line('cake', 120000, 1)] });
    step = await h.act('sendNewItems', fresh);
    assert.deepEqual(step.toast, ['موارد جدید ارسال شد.', OK]);
    assert.deepEqual((await h.serverOrder(fresh.id)).items.map((l) => l.sent), [true, true]);

    const pagers = [
      { value: '1.5', toast: ['پیجر ثبت شد.', OK], number: 15 },
      { value: '0', toast: ['شمارهٔ پیجر باید بین ۱ تا ۹۹ باشد.', ERROR] },
      { value: '100', toast: ['شمارهٔ پیجر باید بین ۱ تا ۹۹ باشد.', ERROR] },
      { value: '۷', toast: ['پیجر ثبت شد.', OK], number: 7 },
      { value: '  ', toast: ['پیجر حذف شد.', OK], number: null },
    ];
    for (const p of pagers) {
      await h.act('openPager', fresh);
      await h.draft('pagerDraft', { value: p.value });
      step = await h.act('submitPager');
      assert.deepEqual(step.toast, p.toast, p.value);
      if (p.toast[1] === ERROR) {
        assert.deepEqual(step.sent, [], p.value);
        continue;
      }
      assert.deepEqual(step.sent[0][1], { order_id: fresh.id, pager_number: p.number }, p.value);
      assert.equal((await h.serverOrder(fresh.id)).pager_number, p.number, p.value);
    }
    await callPanel(session.page, 'closeModal');
  });
});

describe('offline, on the register\'s own commands', () => {
  let session;
  let h;

  before(async () => {
    session = await openPanelSession('stored_copy');
    h = helpers(session);
    await inPage(session.page, (m) => m.currentPanel().host.refreshStatus());
    await settle(session.page);
    assert.equal((await h.fields(['online'])).online, false);
  });

  after(async () => {
    await session?.stop();
  });

  const todayOrders = async () =>
    (await session.command('today')).documents.filter((doc) => doc.kind === 'order');

  test('a new order needs no phone but a table when tables are on; whole prices; edit; settle; mixed refused', async () => {
    await h.setFlag('tables_enabled', true);
    // A menu price with a fraction reaches the local command as a whole number.
    await h.set({ cart: [{ name: 'چای', price: 45000.6, qty: 2, unit: '' }], phone: '', table: '' });
    let step = await h.act('submitOrder');
    assert.deepEqual([step.value, step.toast], [false, [TABLE_REQUIRED, ERROR]]);
    assert.equal((await todayOrders()).length, 0);

    await h.set({ table: '۹' });
    step = await h.act('submitOrder');
    let [doc] = await todayOrders();
    assert.deepEqual(step.toast, [`سفارش ${doc.local_number} محلی ثبت شد و در صف سینک است.`, OK]);
    assert.deepEqual(doc.lines.map((l) => [l.name, l.qty]), [['چای', 2]]);
    assert.deepEqual(step.sent, [], 'the server hears nothing');

    // The register's refusal (an item its offline menu lacks) keeps the form for a retry.
    await h.set({ cart: [{ name: 'نان ویژه', price: 12000, qty: 1, unit: '', custom: true }], table: '9' });
    step = await h.act('submitOrder');
    assert.deepEqual([step.value, step.toast?.[1]], [false, ERROR]);
    const kept = await h.fields(['cart', 'table', 'busy']);
    assert.deepEqual([kept.cart.length, kept.table, kept.busy], [1, '9', false]);
    assert.equal((await todayOrders()).length, 1);

    await h.set({ cart: [{ name: 'کیک', price: 120000, qty: 1, unit: '' }], table: '9',
                  editingUuid: doc.client_uuid });
    step = await h.act('submitOrder');
    assert.deepEqual(step.toast, ['سفارش محلی ویرایش شد.', OK]);
    [doc] = await todayOrders();
    assert.deepEqual(doc.lines.map((l) => [l.name, l.qty]), [['کیک', 1]]);

    // A server order without a local document is not recorded again as a new one.
    await h.set({ cart: [{ name: 'کیک', price: 120000, qty: 1, unit: '' }], table: '9',
                  editingOrderId: 4242, editingStatus: 'pending' });
    step = await h.act('submitOrder');
    assert.deepEqual([step.value, step.toast], [false, ['سند محلی پیدا نشد.', ERROR]]);
    assert.equal((await todayOrders()).length, 1);
    await callPanel(session.page, 'resetOrder');

    let order = (await h.fields(['pending'])).pending.find((o) => o.client_uuid === doc.client_uuid);
    assert.equal(order.total_price, 120000);
    step = await h.act('setOrderStatus', order, 'ready');
    assert.deepEqual([step.value, step.toast], [true, ['وضعیت سفارش محلی ثبت شد.', OK]]);
    assert.equal((await todayOrders())[0].status, 'ready');
    order = (await h.fields(['pending'])).pending.find((o) => o.client_uuid === doc.client_uuid);
    assert.equal(order.status, 'ready', 'the list is rebuilt from the ledger');

    await h.act('openSettle', order);
    await h.draft('settleDraft', { method: 'mixed', cash: '120000' });
    step = await h.act('submitSettle');
    assert.deepEqual([step.value, step.toast], [false, [MIXED_OFFLINE, ERROR]]);
    assert.equal((await h.fields(['modal'])).modal, 'settle');

    await h.draft('settleDraft', { method: 'card' });
    step = await h.act('submitSettle');
    assert.deepEqual([step.value, step.toast], [true, ['تسویهٔ محلی ثبت شد و در انتظار تأیید سرور است.', OK]]);
    [doc] = await todayOrders();
    assert.equal(doc.settled || doc.pending_settlement, true);
    assert.equal((await h.fields(['modal'])).modal, null);
    assert.deepEqual(step.sent, [], 'the server hears nothing');
  });
});
