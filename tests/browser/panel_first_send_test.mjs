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
const REMOVED_ELSEWHERE = 'این مورد در این فاصله در جای دیگری حذف شده است؛ درخواست حذف شما فرستاده نشد.';
const PAID_NOW = (amount) => `پرداختی این فاکتور اکنون ${money(amount)} است؛ حذف فرستاده نشد. فاکتور را دوباره ببینید.`;
const AMOUNT_NOW = (amount) => `مبلغ این مورد اکنون ${money(amount)} است؛ چیزی فرستاده نشد. آن را دوباره ببینید.`;
const OWED_NOW = (amount) => `بدهی به این تأمین\u200cکننده اکنون ${money(amount)} است؛ حذف فرستاده نشد. فهرست را دوباره ببینید.`;
const PAY_REMAINING_NOW = (amount) =>
  `مانده قابل پرداخت این کارمند اکنون ${money(amount)} است؛ چیزی فرستاده نشد. مبلغ را دوباره ببینید.`;
const STOCK_NOW = (qty) => `موجودی این کالا اکنون ${qty} است؛ چیزی فرستاده نشد. مقدار را دوباره ببینید.`;
const SWITCHED_ELSEWHERE =
  'وضعیت این آیتم در این فاصله در جای دیگری تغییر کرد و اکنون همان است که خواستید؛ چیزی فرستاده نشد.';
const RECORD_CHANGED = 'این مورد در این فاصله در جای دیگری تغییر کرد؛ چیزی فرستاده نشد. نسخهٔ تازهٔ آن را ببینید.';
const EXPENSE_DELETED = 'هزینه حذف شد.';
const ITEM_DELETED = 'قلم انبار حذف شد.';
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

const SENT_ON_ELSEWHERE =
  'این سفارش در این فاصله در جای دیگری به آماده\u200cسازی فرستاده شده است؛ درخواست شما فرستاده نشد.';
const DRAWER_OPENED_ELSEWHERE =
  'صندوق در این فاصله در جای دیگری باز شده است؛ درخواست باز کردن صندوق فرستاده نشد.';
const HANDOVER_ELSEWHERE =
  'این تحویل صندوق در این فاصله در جای دیگری تأیید شده است و دیگر در انتظار نیست؛ مبلغ\u200cهای شما ثبت نشد.';
const NEW_LINES_SENT_ELSEWHERE =
  'موارد جدید این سفارش در این فاصله در جای دیگری ارسال شده است؛ درخواست شما فرستاده نشد.';
const DONE_ELSEWHERE = 'این کار در این فاصله در جای دیگری انجام شده است؛ چیزی فرستاده نشد.';
const STATE_NOW = (head, label) => `${head}«${label}» است؛ چیزی فرستاده نشد. نسخهٔ تازهٔ آن را ببینید.`;
const ASSIGNED = 'سفارش به آماده\u200cسازی ارسال شد.';

const cartText = (lines) =>
  JSON.stringify(lines.map(([name, price, qty]) => ({ name, price, qty })));
const linesOf = (order) => order.items.map((line) => [line.name, line.qty]);
const invoice = async (server, id) =>
  (await server.control('panel/state')).accounting.invoices.find((entry) => entry.id === id);
const drawerOf = async (server) => (await server.control('panel/state')).drawer;

const accounting = async (server) => (await server.control('panel/state')).accounting;
const stockOf = async (server, id) => (await accounting(server)).inventory.find((item) => item.id === id);
// The payroll's month as its fixture books it.
const PAYROLL_NOW = Date.UTC(2024, 2, 29, 8, 0, 0);
async function confirmIn(flow, selector) {
  await flow.click(selector);
  assert.equal(await flow.modal(), 'confirm');
}
const pressConfirm = (flow) => flow.click('#panel-confirm-run');
// A colleague's handover waiting for her, and the receivers a handover may be given to.
const INCOMING = {
  id: 6501, status: 'pending', from_name: 'Night Cashier', from_user_id: 14,
  counted: { cash: 70000, card: 0, transfer: 0 }, total_counted: 70000,
  created_at: '2026-01-01T08:00:00Z', sender_note: '',
};
// Her drawer tab showing the colleague's handover, which the recent drawers list too.
async function showIncoming(flow, server) {
  await server.control('panel/state', { drawer: {
    pending_incoming: [INCOMING],
    recent: [{ id: 6500, status: 'pending', opened_at: '2026-01-01T06:00:00Z', closed_at: '2026-01-01T08:00:00Z',
               total_expected: 70000, total_counted: 70000, total_diff: 0, handover: { ...INCOMING } }],
  } });
  await flow.click('[data-view="drawer"]');
  await inPage(flow.page, async (m) => {
    await m.currentPanel().drawer.load();
    m.renderApp();
  });
  await flow.openCard('drawer');
}
const RECEIVERS = [{ id: 8, name: 'Second Cashier' }, { id: 12, name: 'Sara' }, { id: 14, name: 'Night Cashier' },
                   { id: 15, name: 'Reza' }];
const businessDrawer = async (server, id) =>
  (await server.control('panel/state')).accounting.drawers.find((entry) => entry.id === id);
// The staff dialog of the pending order, opened from its card.
async function openAssign(flow) {
  await flow.click('[data-view="orders"]');
  await flow.click('[data-order-card="3001"] [data-send]');
  assert.equal(await flow.modal(), 'assign');
  await quiet(flow.page);
}
// The pending handover's detail with Night Cashier chosen as its new receiver.
async function openReassign(flow) {
  await flow.openSub('cash', { patch: { drawer: { receivers: RECEIVERS } } });
  await flow.click('[data-acc-drawer-detail="6201"]');
  await flow.page.selectOption('#acc-drawer-reassign', '14');
  await quiet(flow.page);
}
async function startWork(flow) {
  await flow.page.click('[data-work-action="start"]');
  await quiet(flow.page);
  await flow.page.waitForSelector('[data-work-action="pause"]');
}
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
  // The records of the accounting, the expenses and the menu: invoice-delete, payment-delete,
  // waste-delete, payroll-entry, payroll-plan, payroll-entry-delete, stock-move,
  // stock-item-delete, supplier-delete, expense-delete, menu-toggle and menu-delete.
  {
    kind: '/accounting/invoices/delete',
    where: 'what it was paid',
    async open(flow) {
      await flow.openSub('purchases');
      await flow.click('[data-acc-invoice-detail="7502"]');
      await confirmIn(flow, '.modal-card [data-acc-invoice-delete="7502"]');
    },
    change: (device) => device.post('/accounting/invoices/pay', {
      invoice_id: 7502, amount: 60000, method: 'cash', date: '1405/01/01', note: '',
    }),
    press: pressConfirm,
    async held(server, flow) {
      assert.equal((await invoice(server, 7502)).paid, 60000, 'the invoice stays');
      assert.deepEqual(await flow.toast(), [PAID_NOW('60,000'), 'error']);
      // The detail shows again, with what it was paid now.
      assert.equal(await flow.modal(), 'acc-invoice-detail');
      assert.ok((await flow.text('.modal-card')).includes(money('60,000')));
    },
    sent: 0,
  },
  {
    kind: '/accounting/invoices/payment-delete',
    where: 'the payment removed',
    async open(flow) {
      await flow.openSub('purchases');
      await flow.click('[data-acc-invoice-detail="7501"]');
      await confirmIn(flow, '.modal-card [data-acc-payment-delete="7601"]');
    },
    change: (device) => device.post('/accounting/invoices/payment-delete', { payment_id: 7601 }),
    press: pressConfirm,
    async held(server, flow) {
      assert.deepEqual((await invoice(server, 7501)).payments, []);
      assert.deepEqual(await flow.toast(), [REMOVED_ELSEWHERE, 'error']);
      assert.equal(await flow.modal(), 'acc-invoice-detail');
    },
    sent: 0,
  },
  {
    kind: '/accounting/waste/delete',
    where: 'the record removed',
    async open(flow) {
      await flow.openSub('waste');
      await confirmIn(flow, '[data-acc-waste-delete="7403"]');
    },
    change: (device) => device.post('/accounting/waste/delete', { movement_id: 7403 }),
    press: pressConfirm,
    async held(server, flow) {
      // The stock came back once, not twice.
      assert.equal((await stockOf(server, 7003)).stock, 400);
      assert.deepEqual(await flow.toast(), [REMOVED_ELSEWHERE, 'error']);
      assert.equal(await flow.modal(), null);
    },
    sent: 0,
  },
  {
    kind: '/accounting/payroll/entry-save',
    where: 'the remainder a salary payment was filled from',
    async open(flow) {
      await flow.openSub('payroll', { now: PAYROLL_NOW, fields: { 'accounting.payroll.period': '' } });
      await flow.click('[data-acc-payroll-open="12"][data-acc-payroll-type="salary"]');
      assert.equal(await flow.modal(), 'acc-payroll');
    },
    change: (device) => device.post('/accounting/payroll/entry-save', {
      staff_id: 12, type: 'salary', amount: 3000000, date: '1403/01/09', period: '1403/01', note: '',
    }),
    press: (flow) => flow.click('#acc-payroll-save'),
    async held(server, flow) {
      const entries = (await accounting(server)).payroll.entries.filter((e) => e.type === 'salary' && e.staff_id === 12);
      assert.deepEqual(entries.map((e) => e.amount), [3000000], 'only the other device\'s payment');
      assert.deepEqual(await flow.toast(), [PAY_REMAINING_NOW('10,000,000'), 'error']);
      assert.equal(await flow.modal(), 'acc-payroll');
    },
    sent: 0,
  },
  {
    kind: '/accounting/payroll/entry-save',
    where: 'elsewhere: another entry of a bonus',
    async open(flow) {
      await flow.openSub('payroll', { now: PAYROLL_NOW, fields: { 'accounting.payroll.period': '' } });
      await flow.click('[data-acc-payroll-open="12"][data-acc-payroll-type="bonus"]');
      await flow.page.fill('#acc-payroll-amount', '500000');
      await quiet(flow.page);
    },
    change: (device) => device.post('/accounting/payroll/entry-save', {
      staff_id: 12, type: 'advance', amount: 1000000, date: '1403/01/09', period: '1403/01', note: '',
    }),
    press: (flow) => flow.click('#acc-payroll-save'),
    async held(server) {
      const entries = (await accounting(server)).payroll.entries.filter((e) => e.staff_id === 12);
      assert.deepEqual(entries.filter((e) => e.type === 'bonus').map((e) => e.amount), [500000]);
    },
    sent: 1,
  },
  {
    kind: '/accounting/payroll/plan-save',
    where: 'the plan she typed over',
    async open(flow) {
      await flow.openSub('payroll', { now: PAYROLL_NOW, fields: { 'accounting.payroll.period': '' } });
      await flow.page.fill('[data-acc-plan-input="11"]', '22000000');
      await quiet(flow.page);
    },
    change: (device) => device.post('/accounting/payroll/plan-save', { staff_id: 11, base_salary: 21000000 }),
    press: (flow) => flow.click('[data-acc-plan-save="11"]'),
    async held(server, flow) {
      const row = (await accounting(server)).payroll.rows.find((r) => r.staff_id === 11);
      assert.equal(row.plan_salary, 21000000);
      assert.deepEqual(await flow.toast(), [RECORD_CHANGED_ELSEWHERE, 'error']);
      // What she typed stays.
      assert.match(await flow.value('[data-acc-plan-input="11"]'), /^(22|۲۲)/);
    },
    sent: 0,
  },
  {
    kind: '/accounting/payroll/entry-delete',
    where: 'the entry removed',
    async open(flow) {
      await flow.openSub('payroll', { now: PAYROLL_NOW, fields: { 'accounting.payroll.period': '' } });
      await confirmIn(flow, '[data-acc-payroll-delete="7502"]');
    },
    change: (device) => device.post('/accounting/payroll/entry-delete', { id: 7502 }),
    press: pressConfirm,
    async held(server, flow) {
      assert.equal((await accounting(server)).payroll.entries.some((e) => e.id === 7502), false);
      assert.deepEqual(await flow.toast(), [REMOVED_ELSEWHERE, 'error']);
    },
    sent: 0,
  },
  {
    kind: '/accounting/inventory/stock',
    where: 'the stock it showed, counted elsewhere',
    async open(flow) {
      await flow.openSub('inventory');
      await flow.click('[data-acc-stock="7001"][data-acc-stock-mode="out"]');
      await flow.page.fill('#acc-stock-amount', '5');
      await quiet(flow.page);
    },
    change: (device) => device.post('/accounting/inventory/stock', {
      item_id: 7001, mode: 'adjust', amount: 8, unit_price: 0, note: '',
    }),
    press: (flow) => flow.click('#acc-stock-save'),
    async held(server, flow) {
      assert.equal((await stockOf(server, 7001)).stock, 8);
      assert.deepEqual(await flow.toast(), [STOCK_NOW('۸'), 'error']);
      assert.equal(await flow.modal(), 'acc-stock');
    },
    sent: 0,
  },
  {
    kind: '/accounting/inventory/delete',
    where: 'its stock, counted elsewhere',
    async open(flow) {
      await flow.openSub('inventory');
      await confirmIn(flow, '[data-acc-item-delete="7001"]');
    },
    change: (device) => device.post('/accounting/inventory/stock', {
      item_id: 7001, mode: 'adjust', amount: 8, unit_price: 0, note: '',
    }),
    press: pressConfirm,
    async held(server, flow) {
      assert.equal((await stockOf(server, 7001)).stock, 8);
      assert.deepEqual(await flow.toast(), [STOCK_NOW('۸'), 'error']);
    },
    sent: 0,
  },
  {
    kind: '/accounting/inventory/delete',
    where: 'elsewhere: its reorder level',
    async open(flow) {
      await flow.openSub('inventory');
      await confirmIn(flow, '[data-acc-item-delete="7001"]');
    },
    change: (device) => device.post('/accounting/inventory/save', {
      id: 7001, name: 'Milk', unit: 'l', category: 'dairy', grams_per_unit: 1000, reorder_level: 8, notes: '',
    }),
    press: pressConfirm,
    async held(server, flow) {
      assert.equal(await stockOf(server, 7001), undefined);
      assert.deepEqual(await flow.toast(), [ITEM_DELETED, 'ok']);
    },
    sent: 1,
  },
  {
    kind: '/accounting/suppliers/delete',
    where: 'what it is owed',
    async open(flow) {
      await flow.openSub('suppliers');
      await confirmIn(flow, '[data-acc-sup-delete="7101"]');
    },
    change: (device) => device.post('/accounting/invoices/save', {
      invoice_no: 'F-200', supplier_id: 7101, warehouse_id: 7201, invoice_date: '1405/01/01',
      discount_amount: 0, note: '',
      items: [{ inventory_item_id: 7001, name: 'Milk', unit: 'l', grams_per_unit: 1000, quantity: 1, unit_price: 90000 }],
    }),
    press: pressConfirm,
    async held(server, flow) {
      assert.ok((await accounting(server)).suppliers.some((e) => e.id === 7101));
      assert.deepEqual(await flow.toast(), [OWED_NOW('90,000'), 'error']);
    },
    sent: 0,
  },
  {
    kind: '/expenses/delete',
    where: 'its amount',
    async open(flow) {
      await flow.click('[data-view="expenses"]');
      await flow.openCard('expenses');
      await confirmIn(flow, '[data-delete-expense="4001"]');
    },
    async change(device, server) {
      const held = (await server.control('panel/state')).expenses.find((e) => e.id === 4001);
      await device.post('/expenses/update', { ...held, amount: 65000 });
    },
    press: pressConfirm,
    async held(server, flow) {
      const held = (await server.control('panel/state')).expenses.find((e) => e.id === 4001);
      assert.equal(held.amount, 65000);
      assert.deepEqual(await flow.toast(), [AMOUNT_NOW('65,000'), 'error']);
      assert.equal(await flow.modal(), null);
    },
    sent: 0,
  },
  {
    kind: '/expenses/delete',
    where: 'elsewhere: its description',
    async open(flow) {
      await flow.click('[data-view="expenses"]');
      await flow.openCard('expenses');
      await confirmIn(flow, '[data-delete-expense="4001"]');
    },
    async change(device, server) {
      const held = (await server.control('panel/state')).expenses.find((e) => e.id === 4001);
      await device.post('/expenses/update', { ...held, description: 'بشقاب' });
    },
    press: pressConfirm,
    async held(server, flow) {
      assert.equal((await server.control('panel/state')).expenses.some((e) => e.id === 4001), false);
      assert.deepEqual(await flow.toast(), [EXPENSE_DELETED, 'ok']);
    },
    sent: 1,
  },
  {
    kind: '/menu/toggle-active',
    where: 'its switch, turned elsewhere',
    open: openMenu,
    change: (device) => device.post('/menu/toggle-active', { customer_id: 42, index: 0, item_id: 101 }),
    press: (flow) => flow.click('[data-menu-row="0"] [data-toggle-index]'),
    async held(server, flow) {
      const held = (await server.control('panel/state')).menu.find((item) => item.id === 101);
      assert.equal(held.is_active, false);
      assert.deepEqual(await flow.toast(), [SWITCHED_ELSEWHERE, 'error']);
    },
    sent: 0,
  },
  {
    kind: '/menu/delete',
    where: 'the item removed',
    async open(flow) {
      await openMenu(flow);
      await confirmIn(flow, '[data-menu-row="2"] [data-delete-menu]');
    },
    change: (device) => device.post('/menu/delete', { customer_id: 42, index: 2, item_id: 201 }),
    press: pressConfirm,
    async held(server, flow) {
      assert.equal(await cakeAtServer(server), undefined);
      assert.deepEqual(await flow.toast(), [REMOVED_ELSEWHERE, 'error']);
      assert.equal(await flow.modal(), null);
    },
    sent: 0,
  },
  {
    kind: '/menu/delete',
    where: 'its name',
    async open(flow) {
      await openMenu(flow);
      await confirmIn(flow, '[data-menu-row="2"] [data-delete-menu]');
    },
    change: (device) => device.post('/menu/update', cakeUpdate({ name: 'کیک شکلاتی' })),
    press: pressConfirm,
    async held(server, flow) {
      assert.equal((await cakeAtServer(server)).name, 'کیک شکلاتی');
      assert.deepEqual(await flow.toast(), [RECORD_CHANGED, 'error']);
    },
    sent: 0,
  },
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
  // Sending to preparation (the order, or its new lines), the drawer's opening, a handover's
  // confirmation, reassignment and review note, and a work step.
  {
    kind: '/orders/3001/assign',
    where: 'who it is assigned to: sent to preparation elsewhere',
    open: openAssign,
    change: (device) => device.post('/orders/3001/assign', { order_id: 3001, staff_id: 11 }),
    press: (flow) => flow.click('#panel-submit-assign'),
    async held(server, flow) {
      const order = await orderOf(server, 3001);
      assert.deepEqual([order.status, order.assigned_staff_id], ['preparing', 11]);
      assert.deepEqual(await flow.toast(), [SENT_ON_ELSEWHERE, 'error']);
      assert.equal(await flow.modal(), null);
    },
    sent: 0,
  },
  {
    kind: '/orders/3001/assign',
    where: 'elsewhere: another line added',
    open: openAssign,
    change: (device) => device.post('/orders/3001/items', {
      order_id: 3001, is_takeaway: false,
      items: cartText([[TEA, 45000, 2], [CAKE, 120000, 1], [COFFEE, 90000, 1]]),
    }),
    press: (flow) => flow.click('#panel-submit-assign'),
    async held(server, flow) {
      const order = await orderOf(server, 3001);
      assert.deepEqual([order.status, order.assigned_staff_id], ['preparing', 11]);
      assert.deepEqual(linesOf(order), [[TEA, 2], [CAKE, 1], [COFFEE, 1]]);
      assert.deepEqual(await flow.toast(), [ASSIGNED, 'ok']);
    },
    sent: 1,
  },
  {
    kind: '/orders/3001/auto-assign',
    where: 'who it is assigned to, after its card was drawn',
    async open(flow, server) {
      await server.control('panel/state', { cashier_settings: { order_routing: { mode: 'auto' } } });
      await flow.click('[data-view="orders"]');
      await flow.page.waitForSelector('[data-order-card="3001"] [data-send]');
    },
    change: (device) => device.post('/orders/3001/assign', { order_id: 3001, staff_id: 11 }),
    press: (flow) => flow.click('[data-order-card="3001"] [data-send]'),
    async held(server, flow) {
      assert.equal((await orderOf(server, 3001)).assigned_staff_id, 11);
      assert.deepEqual(await flow.toast(), [SENT_ON_ELSEWHERE, 'error']);
      // Not offered to the staff by hand as well.
      assert.equal(await flow.modal(), null);
    },
    sent: 0,
  },
  {
    kind: '/cash-drawer/open',
    where: 'a drawer opened elsewhere',
    async open(flow) {
      await flow.click('[data-view="drawer"]');
      await flow.openCard('drawer');
      await flow.page.waitForSelector('#panel-open-drawer');
    },
    change: (device) => device.post('/cash-drawer/open', { opening_amount: 0 }),
    press: (flow) => flow.click('#panel-open-drawer'),
    async held(server, flow) {
      assert.notEqual((await drawerOf(server)).open, null);
      assert.deepEqual(await flow.toast(), [DRAWER_OPENED_ELSEWHERE, 'error']);
      // The drawer opened elsewhere shows: no opening button left.
      assert.equal(await flow.page.locator('#panel-open-drawer').count(), 0);
    },
    sent: 0,
  },
  {
    kind: '/cash-drawer/confirm',
    where: 'its status: confirmed elsewhere',
    async open(flow, server) {
      await showIncoming(flow, server);
      await flow.page.fill('[data-handover-note="6501"]', 'counted twice');
      await quiet(flow.page);
    },
    change: (device) => device.post('/cash-drawer/confirm', {
      handover_id: 6501, received: { cash: 70000, card: 0, transfer: 0 }, note: '',
    }),
    press: (flow) => flow.click('[data-confirm-handover="6501"]'),
    async held(server, flow) {
      const drawer = await drawerOf(server);
      assert.deepEqual(drawer.pending_incoming, []);
      assert.deepEqual(drawer.confirmed.map((h) => h.note), ['']);
      assert.deepEqual(await flow.toast(), [HANDOVER_ELSEWHERE, 'error']);
    },
    sent: 0,
  },
  {
    kind: '/cash-drawer/confirm',
    where: 'elsewhere: a drawer opened',
    async open(flow, server) {
      await showIncoming(flow, server);
      await flow.page.waitForSelector('[data-confirm-handover="6501"]');
    },
    change: (device) => device.post('/cash-drawer/open', { opening_amount: 0 }),
    press: (flow) => flow.click('[data-confirm-handover="6501"]'),
    async held(server, flow) {
      assert.equal((await drawerOf(server)).confirmed.length, 1);
      assert.deepEqual(await flow.toast(), ['تحویل\u200cگیری ثبت شد.', 'ok']);
    },
    sent: 1,
  },
  {
    kind: '/cash-drawer/reassign',
    where: 'its receiver: given to another one elsewhere',
    open: openReassign,
    change: (device) => device.post('/cash-drawer/reassign', { handover_id: 6301, receiver_user_id: 15 }),
    press: (flow) => flow.click('#acc-drawer-reassign-save'),
    async held(server, flow) {
      assert.equal((await businessDrawer(server, 6201)).handover.to_user_id, 15);
      assert.deepEqual(await flow.toast(), [STATE_NOW('تحویل\u200cگیرندهٔ این صندوق اکنون ', 'Reza'), 'error']);
      // The newer copy shows beside her choice.
      assert.ok((await flow.text('.modal-card .acc-details')).includes('Reza'));
      assert.equal(await flow.value('#acc-drawer-reassign'), '14');
    },
    sent: 0,
  },
  {
    kind: '/cash-drawer/reassign',
    where: 'its receiver: given elsewhere to the one she chose',
    open: openReassign,
    change: (device) => device.post('/cash-drawer/reassign', { handover_id: 6301, receiver_user_id: 14 }),
    press: (flow) => flow.click('#acc-drawer-reassign-save'),
    async held(server, flow) {
      assert.equal((await businessDrawer(server, 6201)).handover.to_user_id, 14);
      assert.deepEqual(await flow.toast(), [DONE_ELSEWHERE, 'error']);
    },
    sent: 0,
  },
  {
    kind: '/cash-drawer/resolve',
    where: 'its review: resolved elsewhere with another note',
    async open(flow) {
      await flow.openSub('cash');
      await flow.click('[data-acc-drawer-detail="6202"]');
      await flow.page.fill('#acc-drawer-manager-note', 'counted again');
      await quiet(flow.page);
    },
    change: (device) => device.post('/cash-drawer/resolve', { handover_id: 6302, note: 'short by a note' }),
    press: (flow) => flow.click('#acc-drawer-resolve'),
    async held(server, flow) {
      const { handover } = await businessDrawer(server, 6202);
      assert.deepEqual([handover.status, handover.manager_note], ['resolved', 'short by a note']);
      assert.deepEqual(await flow.toast(),
                       [STATE_NOW('وضعیت این تحویل صندوق اکنون ', 'بررسی\u200cشده'), 'error']);
      assert.equal(await flow.value('#acc-drawer-manager-note'), 'counted again');
    },
    sent: 0,
  },
  {
    kind: '/orders/3001/send-new-items',
    where: 'its new line: sent elsewhere',
    async open(flow, server) {
      await changeOrder(server, 3001, (order) => ({
        ...order,
        status: 'confirmed',
        items: order.items.map((line, i) => ({ ...line, sent: i === 0 })),
      }));
      await flow.click('[data-view="orders"]');
      await inPage(flow.page, async (m) => {
        await m.currentPanel().orders.load();
        m.renderApp();
      });
      await flow.page.waitForSelector('[data-order-card="3001"] [data-send-new]');
    },
    change: (device) => device.post('/orders/3001/send-new-items', { order_id: 3001 }),
    press: (flow) => flow.click('[data-order-card="3001"] [data-send-new]'),
    async held(server, flow) {
      assert.ok((await orderOf(server, 3001)).items.every((line) => line.sent === true));
      assert.deepEqual(await flow.toast(), [NEW_LINES_SENT_ELSEWHERE, 'error']);
    },
    sent: 0,
  },
  {
    kind: '/work/pause',
    where: 'its state: paused elsewhere',
    open: startWork,
    change: (device) => device.post('/work/pause', {}),
    press: (flow) => flow.click('[data-work-action="pause"]'),
    async held(server, flow) {
      assert.equal((await server.control('panel/state')).work.session.status, 'paused');
      assert.deepEqual(await flow.toast(), [DONE_ELSEWHERE, 'error']);
      // The bar shows the session as it now stands.
      await flow.page.waitForSelector('[data-work-action="resume"]');
    },
    sent: 0,
  },
  {
    kind: '/work/pause',
    where: 'its state: ended elsewhere',
    open: startWork,
    change: (device) => device.post('/work/end', {}),
    press: (flow) => flow.click('[data-work-action="pause"]'),
    async held(server, flow) {
      assert.equal((await server.control('panel/state')).work.session, null);
      assert.deepEqual(await flow.toast(), [STATE_NOW('وضعیت کار شما اکنون ', 'بدون کار باز'), 'error']);
    },
    sent: 0,
  },
  {
    kind: '/orders/3001/items/delete',
    where: 'the place of the line: another device put the cake first',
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
