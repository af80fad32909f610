// The panel's server requests in Chromium, through the real relay of the browser host to the
// test server's panel fixture: every path of the panel's catalogue reaches the server as a POST
// with the body the panel's form values give; the loaders fill the lists from the answers; the
// confirmation runs its action once per press and stays open after a refusal.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage } from './support/harness.mjs';
import {
  openPanelSession,
  callPanel,
  panelFields,
  lastSequence,
  requestsSince,
} from './support/panel_session.mjs';

let session;
let page;
let server;
let business;

const OPEN = 'pending,confirmed,preparing,ready,awaiting_settlement,completed';
const CART = [
  { name: 'قهوه ترک', price: 45000, qty: 2, unit: 'فنجان' },
  { name: 'کیک "خانگی"', price: 30000, qty: 1, custom: true },
];
const ITEMS = '[{"name":"قهوه ترک","price":45000,"qty":2},{"name":"کیک \\"خانگی\\"","price":30000,"qty":1,"custom":true}]';
const MENU_VALUES = {
  name: ' لاته ', price: '۴۵۰۰۰', category: 'نوشیدنی', subcategory: ' گرم ', description: ' با شیر ',
  unit: '', packQuantity: '', cartonPacks: '',
};

before(async () => {
  session = await openPanelSession('all_active');
  page = session.page;
  server = session.server;
  business = (await panelFields(page, ['bootstrap'])).bootstrap.business.id;
});

after(async () => {
  await session?.stop();
});

// [method, arguments, path, body]; `C` stands for the business id, filled in when the table runs.
const C = '<business>';
const CATALOGUE = [
  ['printer.requests.fetchPrintServer', [], '/print/settings', {}],
  ['orders.requests.fetchOrderAlert', [], '/orders/notification-poll', {}],
  ['attendance.requests.fetchWorkPanel', [], '/work/panel', {}],
  ['attendance.requests.postWorkHeartbeat', [true], '/work/heartbeat', { active: 1 }],
  ['attendance.requests.postWorkHeartbeat', [false], '/work/heartbeat', { active: 0 }],
  ['attendance.requests.postWorkAction', ['start', { role: 'barista', lat: 35.7, lng: 51.4, accuracy: 20 }], '/work/start',
   { role: 'barista', lat: 35.7, lng: 51.4, accuracy: 20 }],
  ['attendance.requests.postWorkAction', ['pause'], '/work/pause', {}],
  ['attendance.requests.postWorkAction', ['resume'], '/work/resume', {}],
  ['attendance.requests.postWorkAction', ['end'], '/work/end', {}],
  ['menu.requests.fetchMenu', [], '/menu', {}],
  ['menu.requests.fetchManageMenu', [], '/menu/manage', { customer_id: C }],
  ['menu.requests.postMenuToggle', [1, 102], '/menu/toggle-active', { customer_id: C, index: 1, item_id: 102 }],
  ['menu.requests.postMenuItem', [-1, MENU_VALUES], '/menu/add',
   { customer_id: C, name: 'لاته', price: 45000, category: 'نوشیدنی', subcategory: 'گرم', description: 'با شیر' }],
  ['menu.requests.postMenuItem', [0, { ...MENU_VALUES, unit: 'لیوان', packQuantity: '6', cartonPacks: '4' }, null, 101], '/menu/update',
   { customer_id: C, index: 0, item_id: 101, name: 'لاته', price: 45000, category: 'نوشیدنی', subcategory: 'گرم',
     description: 'با شیر', unit: 'لیوان', pack_quantity: '6', carton_packs: '4' }],
  ['menu.requests.postMenuDelete', [2, 201], '/menu/delete', { customer_id: C, index: 2, item_id: 201 }],
  ['orders.requests.fetchOrders', [], '/orders', { status: OPEN }],
  ['order.requests.postStaffOrder', [{ phone: '09121234567', table: ' 4 ', cart: CART, takeaway: false }], '/staff-order',
   { phone: '09121234567', table: ' 4 ', items: ITEMS, is_takeaway: false }],
  ['order.requests.postOrderItems', [5, CART, true], '/orders/5/items', { order_id: 5, items: ITEMS, is_takeaway: true }],
  ['orders.requests.postDiscount', [5, -1, 'percent', '12.5'], '/orders/5/discount',
   { order_id: 5, discount_type: 'percent', discount_value: 12.5 }],
  ['orders.requests.postDiscount', [5, 1, 'amount', '۲۰۰۰'], '/orders/5/items/1/discount',
   { order_id: 5, discount_type: 'amount', discount_value: 2000, item_index: 1 }],
  ['orders.requests.postDiscountRemove', [5, -1], '/orders/5/discount/remove', { order_id: 5 }],
  ['orders.requests.postDiscountRemove', [5, 0], '/orders/5/items/0/discount/remove', { order_id: 5, item_index: 0 }],
  ['orders.requests.fetchCredit', ['09121234567'], '/credits/lookup', { phone: '09121234567' }],
  ['orders.requests.postSettle', [5, 'card'], '/orders/5/settle', { order_id: 5, method: 'card' }],
  ['orders.requests.postSettle', [5, 'mixed', { cash: '۱۰۰۰۰', card: '2,500', transfer: '' }], '/orders/5/settle',
   { order_id: 5, method: 'mixed', cash: 10000, card: 2500, transfer: 0 }],
  ['orders.requests.postTrash', [5, { reason: ' اشتباه ثبت شد ' }, false], '/orders/5/trash', { order_id: 5, reason: 'اشتباه ثبت شد' }],
  ['orders.requests.postTrash', [5, { reason: 'مرجوعی', cardNumber: '6037-9911-2233-4455', cardFirst: ' سارا ', cardLast: ' نیک ' }, true],
   '/orders/5/trash',
   { order_id: 5, reason: 'مرجوعی', card_number: '6037991122334455', card_holder_first_name: 'سارا',
     card_holder_last_name: 'نیک' }],
  ['orders.requests.postLineDelete', [5, { reason: 'تمام شد', itemIndex: 1, qty: '1.5' }, false, { line_id: 88 }],
   '/orders/5/items/delete', { order_id: 5, reason: 'تمام شد', item_index: 1, qty: 1.5, line_id: 88 }],
  ['orders.requests.postLineDelete', [5, { reason: 'تمام شد', itemIndex: 0, qty: 1 }, false, {}],
   '/orders/5/items/delete', { order_id: 5, reason: 'تمام شد', item_index: 0, qty: 1 }],
  ['orders.requests.fetchCashierSettings', [], '/cashier-settings', {}],
  ['orders.requests.postAutoAssign', [5], '/orders/5/auto-assign', { order_id: 5 }],
  ['orders.requests.fetchActiveStaff', [5], '/active-staff', { order_id: 5 }],
  ['orders.requests.postAssign', [5, '3'], '/orders/5/assign', { order_id: 5, staff_id: 3 }],
  ['orders.requests.postOrderStatus', [5, 'preparing'], '/orders/5/status', { order_id: 5, status: 'preparing' }],
  ['orders.requests.postSendNewItems', [5], '/orders/5/send-new-items', { order_id: 5 }],
  ['orders.requests.postPager', [5, '7'], '/orders/5/pager', { order_id: 5, pager_number: 7 }],
  ['orders.requests.postPager', [5, null], '/orders/5/pager', { order_id: 5, pager_number: null }],
  ['settled.requests.fetchSettled', [], '/settled-orders', {}],
  ['expenses.requests.fetchExpenses', [], '/expenses/list', { period: 'today' }],
  ['expenses.requests.postExpense', [{ id: 0, amount: '۵۰,۰۰۰', category: 'سایر', description: 'نان' }], '/expenses',
   { amount: 50000, category: 'سایر', description: 'نان' }],
  ['expenses.requests.postExpense', [{ id: 9, amount: '1200', category: 'حمل', description: '' }], '/expenses/update',
   { id: 9, amount: 1200, category: 'حمل', description: '' }],
  ['expenses.requests.postExpenseDelete', [9], '/expenses/delete', { id: 9 }],
  ['drawer.requests.fetchDrawer', [], '/cash-drawer/current', {}],
  ['drawer.requests.postDrawerOpen', [], '/cash-drawer/open', { opening_amount: 0 }],
  ['drawer.requests.postDrawerClose', [{ counted: { cash: '100000', transfer: '5000' }, receiverId: '4', shiftLabel: 'عصر', note: '' }],
   '/cash-drawer/close',
   { counted: { cash: 100000, card: 0, transfer: 5000 }, receiver_user_id: 4, shift_label: 'عصر', note: '' }],
  ['drawer.requests.postHandoverConfirm', [12, { received: { cash: '1', card: '2', transfer: '3' }, note: 'درست است' }],
   '/cash-drawer/confirm', { handover_id: 12, received: { cash: 1, card: 2, transfer: 3 }, note: 'درست است' }],
  ['accounting.summary.requests.fetchSummary', [], '/accounting/summary', {}],
  ['accounting.inventory.requests.fetchInventory', [{ search: 'شیر', category: '' }], '/accounting/inventory/list',
   { search: 'شیر', category: '' }],
  ['accounting.inventory.requests.saveItem', [{ id: 0, name: 'شیر', unit: 'لیتر', category: ' لبنیات ',
                                                gramsPerUnit: '1000', reorderLevel: '2.5', notes: ' سرد ' }],
   '/accounting/inventory/save',
   { id: 0, name: 'شیر', unit: 'لیتر', category: 'لبنیات', grams_per_unit: 1000, reorder_level: 2.5, notes: 'سرد' }],
  ['accounting.inventory.requests.deleteItem', [3], '/accounting/inventory/delete', { id: 3 }],
  ['accounting.inventory.requests.moveStock', [{ itemId: 3, mode: 'in', amount: '2.5', unitPrice: '۱۲۰۰۰', note: '' }],
   '/accounting/inventory/stock', { item_id: 3, mode: 'in', amount: 2.5, unit_price: 12000, note: '' }],
  ['accounting.inventory.requests.fetchMovements', [3], '/accounting/inventory/movements', { item_id: 3 }],
  ['accounting.waste.requests.fetchWaste', [{ reason: '', from: '1403/01/01', to: '1403/01/31' }], '/accounting/waste/list',
   { reason: '', from: '1403/01/01', to: '1403/01/31' }],
  ['accounting.waste.requests.registerWaste', [{ itemId: 3, qty: '0.5', reason: 'spoiled', date: '1403/01/02', note: '' }],
   '/accounting/waste/register', { item_id: 3, qty: 0.5, reason: 'spoiled', date: '1403/01/02', note: '' }],
  ['accounting.waste.requests.deleteWaste', [44], '/accounting/waste/delete', { movement_id: 44 }],
  ['accounting.suppliers.requests.fetchSuppliers', ['پخش'], '/accounting/suppliers/list', { search: 'پخش' }],
  ['accounting.suppliers.requests.postSupplierSave',
   [{ id: 2, name: ' علی ', company: ' پخش البرز ', phone: ' 0912 ', description: '' }],
   '/accounting/suppliers/save', { id: 2, name: 'علی', company: 'پخش البرز', phone: '0912', description: '' }],
  ['accounting.suppliers.requests.postSupplierDelete', [2], '/accounting/suppliers/delete', { id: 2 }],
  ['accounting.purchases.requests.fetchInvoices', ['unpaid'], '/accounting/invoices/list',
   { status: 'unpaid' }],
  ['accounting.purchases.requests.fetchInvoice', [6], '/accounting/invoices/get', { id: 6 }],
  ['accounting.purchases.requests.postInvoiceSave',
   [{ invoiceNo: ' F-12 ', supplierId: '2', warehouseId: 1, invoiceDate: '1403/01/05', discountAmount: '1,000',
      note: 'n',
      items: [{ inventory_item_id: 3, name: 'شیر', unit: 'لیتر', grams_per_unit: 1000, quantity: 4, unit_price: 50000,
                extra: 'x' }] }],
   '/accounting/invoices/save',
   { invoice_no: 'F-12', supplier_id: 2, warehouse_id: 1, invoice_date: '1403/01/05', discount_amount: 1000,
     note: 'n', items: [{ inventory_item_id: 3, name: 'شیر', unit: 'لیتر', grams_per_unit: 1000, quantity: 4,
                          unit_price: 50000 }] }],
  ['accounting.purchases.requests.postInvoiceDelete', [6], '/accounting/invoices/delete', { id: 6 }],
  ['accounting.purchases.requests.postInvoicePay',
   [{ invoiceId: 6, amount: '20000', method: 'cash', date: '1403/01/06', note: '' }],
   '/accounting/invoices/pay', { invoice_id: 6, amount: 20000, method: 'cash', date: '1403/01/06', note: '' }],
  ['accounting.purchases.requests.postPaymentDelete', [8], '/accounting/invoices/payment-delete',
   { payment_id: 8 }],
  ['accounting.pricing.requests.fetchPricing', [], '/accounting/pricing/data', {}],
  ['accounting.pricing.requests.postPricingSave',
   [{ menuItemId: 1, autoPrice: true, profitPercent: '35.5', ingredients: [{ inventory_item_id: 3, grams: 200 }] }],
   '/accounting/pricing/save',
   { menu_item_id: 1, auto_price: 1, profit_percent: 35.5, ingredients: [{ inventory_item_id: 3, grams: 200 }] }],
  ['accounting.payroll.requests.fetchBoard', ['1403/01'], '/accounting/payroll/board', { period: '1403/01' }],
  ['accounting.payroll.requests.postEntry', [{ staffId: 4, type: 'bonus', amount: '500000', date: '1403/01/10', period: '1403/01', note: '' }],
   '/accounting/payroll/entry-save',
   { staff_id: 4, type: 'bonus', amount: 500000, date: '1403/01/10', period: '1403/01', note: '' }],
  ['accounting.payroll.requests.postPlan', [4, '15,000,000'], '/accounting/payroll/plan-save', { staff_id: 4, base_salary: 15000000 }],
  ['accounting.payroll.requests.postEntryDelete', [21], '/accounting/payroll/entry-delete', { id: 21 }],
  ['accounting.payroll.requests.postApplyMonth', ['1403/01'], '/accounting/payroll/apply-month', { period: '1403/01' }],
  ['accounting.report.requests.fetchReport', ['1403/01/01', '1403/01/31'], '/accounting/report', { from: '1403/01/01', to: '1403/01/31' }],
  ['accounting.cash.requests.fetchOverview', [{ status: 'closed', from: '1403/01/01', to: '1403/01/31', onlyDiff: true }],
   '/cash-drawer/overview', { status: 'closed', from: '1403/01/01', to: '1403/01/31', only_diff: 1 }],
  ['accounting.cash.requests.fetchDetail', [7], '/cash-drawer/detail', { drawer_id: 7 }],
  ['accounting.cash.requests.fetchReceivers', [], '/cash-drawer/receivers', {}],
  ['accounting.cash.requests.postHandoverResolve', [12, 'بررسی شد'], '/cash-drawer/resolve', { handover_id: 12, note: 'بررسی شد' }],
  ['accounting.cash.requests.postHandoverReassign', [12, '5'], '/cash-drawer/reassign', { handover_id: 12, receiver_user_id: 5 }],
  ['accounting.activity.requests.fetchActivity', [{ group: 'orders', userId: '4', from: '', to: '', q: 'x', page: 2 }], '/activity-log',
   { group: 'orders', user_id: 4, from: '', to: '', q: 'x', page: 2 }],
];

const withBusiness = (value) => JSON.parse(JSON.stringify(value).replaceAll(JSON.stringify(C), String(business)));

test('every catalogue path reaches the server as a POST with the body the form values give', async () => {
  for (const [method, args, path, body] of CATALOGUE) {
    const since = await lastSequence(server);
    await callPanel(page, method, ...args);
    const sent = await requestsSince(server, since);
    const label = `${method} ${JSON.stringify(args)}`;
    assert.equal(sent.length, 1, `${label}: one request`);
    assert.equal(sent[0].path, path, label);
    assert.deepEqual(sent[0].json, withBusiness(body), label);
  }
  const { requests } = await server.control('requests?endpoint=panel');
  assert.ok(requests.every((r) => r.method === 'POST'), 'every relayed request is a POST');
});

test('saved print settings go to the server inside its own settings object, as the server holds it now', async () => {
  // The page holds an older copy; the server's has changed since, in a field the device does
  // not write.
  await server.control('panel/state', { print_settings: { settings: {
    paper: '80', copies: 1, auto_print: false, show_logo: true, footer_text: '', branch: 'مرکزی',
  } } });
  await inPage(page, (m) => {
    m.currentPanel().printer.server = {
      settings: { paper: '80', copies: 1, auto_print: false, show_logo: true, footer_text: '', branch: 'قدیمی' },
      can_edit: true,
    };
  });
  const since = await lastSequence(server);
  await callPanel(page, 'printer.writeServerCopy', {
    printer_name: 'POS-58', paper: '58', copies: 2, auto_print: true, show_logo: false, footer_text: 'ممنون',
    local_print_port: 17817,
  });
  const [read, sent] = await requestsSince(server, since);
  assert.equal(read.path, '/print/settings');
  assert.equal(sent.path, '/print/settings/save');
  assert.deepEqual(sent.json, { settings: { paper: '58', copies: 2, auto_print: true, show_logo: false,
                                            footer_text: 'ممنون', branch: 'مرکزی' } });
});

test('menu item with a picture, or removing one, goes as a form with its parts', async () => {
  const png = 'data:image/png;base64,iVBORw0KGgo=';
  const cases = [
    [[-1, MENU_VALUES, { base64: png.slice(22), name: 'latte.png', mime: 'image/png' }], '/menu/add', {
      customer_id: String(business), name: 'لاته', price: '45000', category: 'نوشیدنی', subcategory: 'گرم',
      description: 'با شیر',
      image: { filename: 'latte.png', content_type: 'image/png', size: 8, data_base64: 'iVBORw0KGgo=' },
    }],
    [[0, { ...MENU_VALUES, removeImage: true }, null, 101], '/menu/update', {
      customer_id: String(business), index: '0', item_id: '101', name: 'لاته', price: '45000', category: 'نوشیدنی',
      subcategory: 'گرم', description: 'با شیر', remove_image: 'true',
    }],
  ];
  for (const [args, path, form] of cases) {
    const since = await lastSequence(server);
    await callPanel(page, 'menu.requests.postMenuItem', ...args);
    const [sent] = await requestsSince(server, since);
    assert.equal(sent.path, path);
    assert.deepEqual(sent.json, form, path);
  }
});

test('an order path never carries anything but a whole id: refused before sending', async () => {
  const since = await lastSequence(server);
  for (const id of [0, -1, 1.5, '5/../../admin', null]) {
    const answer = await callPanel(page, 'orders.requests.postOrderStatus', id, 'ready');
    assert.equal(answer.rejected?.code, 'validation', String(id));
  }
  assert.deepEqual(await requestsSince(server, since), []);
});

test('the confirmation runs its action on the press; a refusal leaves it open, a second press retries', async () => {
  await server.control('script', { endpoint: 'panel', path: '/panel/cafe/expenses/delete', action: 'refuse',
                                   status: 422, code: 'locked', message: 'این هزینه بسته شده است.' });
  const { expenses } = await server.control('panel/append', {
    expenses: [{ amount: 80000, category: 'سایر', description: 'نان' }] });
  const id = expenses[expenses.length - 1].id;
  await inPage(page, (m, id) => {
    const panel = m.currentPanel();
    panel.openConfirm({
      title: 'حذف هزینه', message: 'این هزینه حذف شود؟', label: 'حذف', danger: true,
      run: async () => {
        try {
          await panel.expenses.requests.postExpenseDelete(id);
          panel.closeModal();
        } catch (error) {
          panel.fail(error);
        }
      },
    });
    m.renderApp();
  }, id);
  const since = await lastSequence(server);
  const dialog = () => page.evaluate(() => {
    const card = document.querySelector('.modal-card');
    return card && { title: card.querySelector('h2').textContent,
                     button: card.querySelector('#panel-confirm-run').className };
  });
  assert.deepEqual(await dialog(), { title: 'حذف هزینه', button: 'danger' });
  await page.click('#panel-confirm-run');
  await page.waitForFunction(() => document.querySelector('.toast.error') !== null);
  assert.equal(await page.textContent('.toast'), 'این هزینه بسته شده است.');
  assert.notEqual(await dialog(), null, 'the refused confirmation stays open');
  await page.click('#panel-confirm-run');
  await page.waitForFunction(() => document.querySelector('.modal-card') === null);
  const sent = (await requestsSince(server, since)).filter((r) => r.path === '/expenses/delete');
  assert.deepEqual(sent.map((r) => r.json), [{ id }, { id }]);
  assert.equal((await server.control('panel/state')).expenses.some((e) => e.id === id), false);
  assert.deepEqual(await panelFields(page, ['modal', 'confirmDraft']), { modal: null, confirmDraft: null });
});

test('loaders: lists from the answers, odd shapes read as empty, failures kept or emptied', async () => {
  const respond = (path, data) => server.control('script', {
    endpoint: 'panel', path: `/panel/cafe${path}`, action: 'respond', status: 200,
    body: JSON.stringify({ success: true, data }) });
  const refuse = (path, message) => server.control('script', {
    endpoint: 'panel', path: `/panel/cafe${path}`, action: 'refuse', status: 500, code: 'broken', message });
  const cases = [
    { name: 'orders as an object', script: () => respond('/orders', { orders: [] }), load: 'orders.load',
      before: { 'orders.pending': [{ id: 1 }] }, after: { 'orders.pending': [] }, toast: null },
    { name: 'orders refused', script: () => refuse('/orders', 'سفارش‌ها خوانده نشد.'), load: 'orders.load',
      before: { 'orders.pending': [{ id: 2 }] }, after: { 'orders.pending': [{ id: 2 }] },
      toast: { text: 'سفارش‌ها خوانده نشد.', kind: 'error' } },
    { name: 'settled statuses', load: 'settled.load',
      script: () => respond('/settled-orders', [{ id: 1, status: '' }, { id: 2, status: 'canceled' }, { id: 3 }]),
      before: {}, toast: null,
      after: { 'settled.list': [{ id: 1, status: 'completed', settled: true }, { id: 2, status: 'canceled', settled: true },
                         { id: 3, status: 'completed', settled: true }] } },
    { name: 'expenses refused', script: () => refuse('/expenses/list', 'خطا در هزینه‌ها'), load: 'expenses.load',
      before: { 'expenses.list': [{ id: 4 }] }, after: { 'expenses.list': [{ id: 4 }] }, toast: { text: 'خطا در هزینه‌ها', kind: 'error' } },
    { name: 'drawer refused', script: () => refuse('/cash-drawer/current', 'x'), load: 'drawer.load',
      before: { 'drawer.data': { open: { id: 1 } }, 'drawer.current': { id: 1 } }, after: { 'drawer.data': null, 'drawer.current': null }, toast: null },
    { name: 'drawer open', load: 'drawer.load',
      script: () => respond('/cash-drawer/current', { open: { id: 5 }, pending_incoming: [{ id: 9 }], recent: [] }),
      drafts: { 'drawerClose.cash': '7000', 'drawerClose.receiverId': '3', 'drawerClose.shiftLabel': 'شب',
                'drawerHandover.9:cash': '10', 'drawerHandover.8:cash': '20' },
      before: {}, toast: null,
      after: { 'drawer.current': { id: 5 },
               'drawer.closeDraft': { cash: '7000', card: '', transfer: '', receiverId: '3', shiftLabel: 'شب',
                                      note: '' },
               'drawer.handoverDrafts': { '9:cash': '10' } } },
    { name: 'menu without the management flag', load: 'menu.load', script: () => respond('/menu', [{ id: 1, name: 'چای' }]),
      before: { 'menu.manageItems': [] }, flags: { show_menu_management: false }, paths: ['/menu'],
      after: { 'menu.items': [{ id: 1, name: 'چای' }], 'menu.manageItems': [] }, toast: null },
  ];
  for (const c of cases) {
    await c.script();
    await inPage(page, (m, c) => {
      const panel = m.currentPanel();
      for (const [name, value] of Object.entries(c.before)) {
        const path = name.split('.');
        path.slice(0, -1).reduce((at, key) => at[key], panel)[path.at(-1)] = value;
      }
      for (const [path, value] of Object.entries(c.drafts ?? {})) {
        const cut = path.indexOf('.');
        m.declareDraft(path.slice(0, cut))[path.slice(cut + 1)] = value;
      }
      if (c.flags) panel.bootstrap = { ...panel.bootstrap, flags: c.flags };
      m.uiState.toast = null;
    }, c);
    const since = await lastSequence(server);
    await callPanel(page, c.load);
    const seen = await inPage(page, (m) => m.uiState.toast);
    assert.deepEqual(seen && { text: seen.text, kind: seen.kind }, c.toast, c.name);
    assert.deepEqual(await panelFields(page, Object.keys(c.after)), c.after, c.name);
    if (c.paths) assert.deepEqual((await requestsSince(server, since)).map((r) => r.path), c.paths, c.name);
  }
  await inPage(page, (m) => { m.uiState.toast = null; });
});
