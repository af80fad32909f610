// Screens for people to look at, written to build/test-artifacts/ui/ at the window's two sizes:
// the panel's open orders with the settlement and removal dialogs, and the expenses tab with its
// list and while an expense is edited. Each scene is reached as the cashier reaches it, by
// clicking; what the screens hold is asserted by the flows of their own areas, so nothing is
// asserted here.
import { test, before, after } from 'node:test';
import { quiet } from './support/harness.mjs';
import { openPanelSession } from './support/panel_session.mjs';

let session;
let page;

// Open orders as the panel's server sends them: one of each kind of card.
const TEA = { name: 'چای', qty: 2, price: 30000, unit: '', sent: false };
const CAKE = { name: 'کیک', qty: 1, price: 50000, prepared: true, sent: true };
const WATER = { name: 'آب', qty: 24, price: 1000, unit: 'بطری', sell_qty: 1, sell_unit: 'carton', sent: true };
const ORDERS = [
  {
    id: 501, status: 'pending', date_label: '10:05', customer_phone: '09120000001', table_number: '4',
    items: [TEA, CAKE], item_discounts: [{ item_index: 0, amount: 10000 }], pager_number: 7,
    delivery_code: 'AB12', subtotal_amount: 110000, item_discount_amount: 10000,
    service_fee_percent: 10, service_fee_amount: 10000, tax_percent: 9, tax_amount: 9000,
    total_price: 119000,
  },
  {
    id: 502, client_uuid: 'b5f1c2d3-0000-4000-8000-000000000502', status: 'confirmed', source: 'showcase_qr',
    distance_m: 301, is_takeaway: true, date_label: '10:20',
    stations: { bar: { id: 3, started: 1, done: 0 }, kitchen: { id: 4, started: 1, done: 1 }, none: { id: 0 } },
    discount: { type: 'percent', value: 10 },
    items: [{ name: 'قهوه', qty: 1.5, price: 30000, unit: 'لیوان', sent: true }, WATER], total_price: 62100,
  },
  {
    id: 503, status: 'awaiting_settlement', paid_online: true, source: 'tirsola', distance_m: 300,
    items: [{ name: 'ساندویچ', qty: 1, price: 90000, sent: true }], total_price: 90000,
    discount: { type: 'permanent', percent: 5 }, pending_settlement: true,
  },
  {
    id: 504, status: 'ready', source: 'showcase_qr', items: [{ name: 'کیک', qty: 1, price: 50000, sent: true }],
    total_price: 50000, discount: { type: 'amount', amount: 5000 },
  },
];

// Expenses other devices recorded today, besides the fixture's own.
const EXPENSES = [
  { amount: 50000, category: 'تعمیرات', description: 'تعمیر یخچال' },
  { amount: 2000, category: 'کنسلی فاکتور', description: 'شماره فاکتور ۱۲۵ مرجوعی' },
  { amount: 700, category: 'حقوق', description: 'پیش\u200cپرداخت' },
];

before(async () => {
  session = await openPanelSession('all_active');
  page = session.page;
  await session.server.control('panel/state', { orders: [] });
  await session.server.control('panel/append', { orders: ORDERS, expenses: EXPENSES });
  // The panel opened again loads the orders and expenses put in place above.
  await page.reload();
  await page.waitForSelector('main.content .panel-shell');
  await quiet(page);
});

after(async () => {
  await session?.stop();
});

async function press(selector) {
  await page.click(selector);
  await quiet(page);
}

const cancelDialog = () => press('.modal-card .modal-actions [data-modal-close]');

test('the orders tab with a few orders, and the settlement and removal dialogs open', async () => {
  await press('nav.tabs [data-view="orders"]');
  await page.waitForSelector('[data-order-card="504"]');
  await session.screenshots('panel-orders-list');
  await press('[data-order-card="501"] [data-settle]');
  await page.waitForSelector('.modal-card .credit-line');
  await page.selectOption('#panel-settle-method', 'mixed');
  await quiet(page);
  await session.screenshots('panel-orders-settle-dialog');
  await cancelDialog();
  await press('[data-order-card="501"] li:nth-child(2) [data-item-trash]');
  await page.waitForSelector('.modal-card #panel-trash-reason');
  await session.screenshots('panel-orders-trash-dialog');
  await cancelDialog();
});

test('the expenses tab with its list and while editing', async () => {
  await press('nav.tabs [data-view="expenses"]');
  await press('[data-card="expenses"]');
  await page.waitForSelector('.expense-table [data-edit-expense="4001"]');
  await session.screenshots('panel-expenses');
  await press('[data-edit-expense="4001"]');
  await page.waitForSelector('#panel-cancel-expense-edit');
  await session.screenshots('panel-expenses-edit');
  await press('#panel-cancel-expense-edit');
});
