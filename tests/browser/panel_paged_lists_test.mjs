// The panel's long lists in Chromium, drawn a page at a time, against the test server's panel
// fixture: the open order cards, the product picker's rows and the inventory's stock items. The
// cashier scrolls to the last order and settles it; a new order arriving while the list is
// scrolled leaves the cashier's place as it was; Tab walks on from the last card drawn into the
// next ones; the browser's find draws every order card, and the product search and the inventory
// search find what is not drawn yet.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, quiet, fa, reveal } from './support/harness.mjs';
import { openPanelSession } from './support/panel_session.mjs';

const SETTLED = 'تسویه ثبت شد.';
const ORDERS_HEAD = (count) => `سفارش\u200cهای در انتظار${fa(count)} فعال`;

let session;
let page;
let server;

before(async () => {
  session = await openPanelSession('all_active');
  ({ page, server } = session);
});

after(async () => {
  await session?.stop();
});

// `count` open orders on the server, as other devices recorded them; gives them as recorded.
async function putOrders(count) {
  await server.control('panel/state', { orders: [] });
  const orders = Array.from({ length: count }, (_, i) => ({
    status: 'pending', customer_phone: `0912${String(1000000 + i)}`, table: String(1 + (i % 9)),
    is_takeaway: false, discount: null, pager_number: null, settled: false, payment: null,
    items: [{ line_id: `L${i}`, name: 'چای', price: 45000, qty: 1 + (i % 3), discount: null,
              sent: true }],
  }));
  const state = await server.control('panel/append', { orders });
  return state.orders;
}

// The orders refresh runs once, as its timer would, and the page draws what it brought.
async function refreshTick() {
  await page.clock.runFor(10_000);
  await quiet(page);
}

async function press(selector) {
  await page.click(selector);
  await quiet(page);
}

// The tab shown anew from another one, as the cashier comes to it.
async function openTab(view) {
  await press(`[data-view="${view === 'orders' ? 'settled' : 'orders'}"]`);
  await press(`[data-view="${view}"]`);
}

const drawnCards = () => page.$$eval('.panel-view [data-order-card]',
                                     (cards) => cards.map((card) => card.getAttribute('data-order-card')));

// The order card in the middle of the window, as the cashier sees it there.
const cardInView = () => page.evaluate(() => {
  const at = document.elementFromPoint(window.innerWidth / 2, window.innerHeight / 2);
  return at?.closest('[data-order-card]')?.getAttribute('data-order-card') ?? null;
});

test('the open orders are drawn a page at a time; scrolled to the end the last one is settled', async () => {
  const orders = await putOrders(35);
  await refreshTick();
  await openTab('orders');
  assert.equal(await page.textContent('.panel-view .card-head'), ORDERS_HEAD(35));
  const first = await drawnCards();
  assert.ok(first.length >= 8 && first.length < 35, `first page: ${first.length} cards`);
  assert.deepEqual(first, orders.slice(0, first.length).map((o) => String(o.id)));

  const last = orders.at(-1);
  assert.ok(await reveal(page, `[data-order-card="${last.id}"]`), 'the last card is drawn');
  assert.deepEqual(await drawnCards(), orders.map((o) => String(o.id)), 'every card, in order');
  assert.equal(await page.locator('.panel-view [data-list-more]').count(), 0);
  await session.screenshots('panel-orders-scrolled-to-the-end');

  await press(`[data-order-card="${last.id}"] [data-settle]`);
  await press('#panel-submit-settle');
  assert.equal(await page.textContent('.toast'), SETTLED);
  assert.equal(await page.$('.modal-backdrop'), null, 'the dialog went after its success');
  const settled = (await server.control('panel/state')).orders.find((o) => o.id === last.id);
  assert.equal(settled.settled, true);
  assert.equal(await page.textContent('.panel-view .card-head'), ORDERS_HEAD(34));
  const after = await drawnCards();
  assert.equal(after.length, 34);
  assert.ok(!after.includes(String(last.id)));
});

test('a new order arriving while the list is scrolled keeps the cashier\'s place', async () => {
  const orders = await putOrders(35);
  await refreshTick();
  await openTab('orders');
  await reveal(page, `[data-order-card="${orders[24].id}"]`);
  await page.evaluate((id) => document.querySelector(`[data-order-card="${id}"]`)
    .scrollIntoView({ block: 'center' }), orders[16].id);
  const place = { y: await page.evaluate(() => window.scrollY), card: await cardInView() };
  assert.ok(place.y > 0 && place.card !== null, JSON.stringify(place));
  const drawn = (await drawnCards()).length;

  await server.control('panel/append', { orders: [{
    status: 'pending', customer_phone: '09129999999', table: '1', is_takeaway: false, discount: null,
    pager_number: null, settled: false, payment: null,
    items: [{ line_id: 'Lnew', name: 'کیک', price: 120000, qty: 1, discount: null, sent: true }],
  }] });
  await refreshTick();
  assert.equal(await page.textContent('.panel-view .card-head'), ORDERS_HEAD(36));
  assert.deepEqual({ y: await page.evaluate(() => window.scrollY), card: await cardInView() }, place);
  assert.equal((await drawnCards()).length, drawn, 'the pages drawn stay drawn');

  // Another tab starts at its top, with its list at its first page again.
  await openTab('orders');
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  assert.ok((await drawnCards()).length < drawn);
});

test('Tab from the last card drawn goes on into the next page', async () => {
  const orders = await putOrders(35);
  await refreshTick();
  await openTab('orders');
  let cards = await drawnCards();
  for (let round = 0; round < 2; round += 1) {
    const lastDrawn = cards.at(-1);
    await page.focus(`[data-order-card="${lastDrawn}"] footer button:last-child`);
    await page.keyboard.press('Tab');
    await quiet(page);
    const focused = await page.evaluate(
      () => document.activeElement?.closest('[data-order-card]')?.getAttribute('data-order-card'));
    assert.equal(focused, String(orders[cards.length].id), `round ${round}`);
    assert.equal(await page.evaluate(() => document.activeElement ===
      document.activeElement.closest('[data-order-card]').querySelector('button')), true,
                 'the first control of the next card');
    const grown = await drawnCards();
    assert.ok(grown.length > cards.length, `round ${round}: ${grown.length}`);
    cards = grown;
  }
});

test('the browser\'s find draws every order card; the order form\'s column too', async () => {
  const orders = await putOrders(35);
  await refreshTick();
  for (const view of ['orders', 'order']) {
    await openTab(view);
    assert.ok((await drawnCards()).length < 35, view);
    await page.keyboard.press('Control+F');
    await quiet(page);
    assert.deepEqual(await drawnCards(), orders.map((o) => String(o.id)), view);
  }
});

test('the product search finds a product not drawn yet; the tree draws more as it scrolls', async () => {
  const menu = Array.from({ length: 120 }, (_, i) => ({
    id: 20000 + i, name: `محصول ${i}`, price: 10000 + i * 100, category: i < 60 ? 'نوشیدنی' : 'کیک',
    subcategory: '', description: '', unit: '', is_active: true, available: true,
  }));
  await server.control('panel/state', { menu });
  await inPage(page, async (m) => {
    await m.currentPanel().menu.load();
  });
  await openTab('order');
  const rows = () => page.locator('.menu-tree [data-add]').count();
  const firstPage = await rows();
  assert.ok(firstPage >= 10 && firstPage < 120, `first page: ${firstPage} rows`);
  assert.equal(await page.locator('[data-add="محصول 110"]').count(), 0);
  await page.fill('#panel-menu-search', 'محصول 110');
  await quiet(page);
  assert.deepEqual(await page.$$eval('.menu-tree [data-add]', (b) => b.map((n) => n.dataset.add)),
                   ['محصول 110']);
  await press('[data-add="محصول 110"]');
  assert.ok((await page.textContent('.order-cart-card .cart')).includes('محصول 110'));

  // Emptied again, the tree starts at its first page and draws the rest as it is scrolled;
  // the second group goes on under its own title.
  await page.fill('#panel-menu-search', '');
  await quiet(page);
  assert.equal(await rows(), firstPage);
  assert.ok(await reveal(page, '[data-add="محصول 119"]', 'menu-tree'));
  assert.equal(await rows(), 120);
  assert.deepEqual(await page.$$eval('.menu-tree .menu-group-title', (t) => t.map((n) => n.textContent)),
                   ['نوشیدنی', 'کیک']);
  await session.screenshots('panel-order-menu-scrolled');
});

test('the inventory search finds a stock item not drawn yet; a chip starts at the first page', async () => {
  const inventory = Array.from({ length: 200 }, (_, i) => ({
    id: 30000 + i, name: `قلم انبار ${i}`, unit: 'عدد', category: i % 2 === 0 ? 'زوج' : 'فرد',
    grams_per_unit: 0, is_weight_unit: false, reorder_level: 5, notes: '', stock: 10, unit_cost: 1000,
  }));
  await server.control('panel/state', { accounting: { inventory } });
  await press('[data-view="accounting"]');
  await press('[data-acc-sub="inventory"]');
  const items = () => page.locator('[data-acc-item]').count();
  const firstPage = await items();
  assert.ok(firstPage >= 20 && firstPage < 200, `first page: ${firstPage} items`);
  assert.equal(await page.locator('[data-acc-item="30190"]').count(), 0);

  assert.ok(await reveal(page, '[data-acc-item="30150"]', 'acc-inv'));
  await page.fill('#acc-inv-search', 'قلم انبار 190');
  await page.press('#acc-inv-search', 'Enter');
  await quiet(page);
  assert.deepEqual(await page.$$eval('[data-acc-item]', (n) => n.map((e) => e.dataset.accItem)),
                   ['30190']);

  await page.fill('#acc-inv-search', '');
  await press('[data-acc-inv-cat="فرد"]');
  const odd = await page.$$eval('[data-acc-item]', (n) => n.map((e) => Number(e.dataset.accItem)));
  assert.equal(odd.length, firstPage);
  assert.ok(odd.every((id) => id % 2 === 1));
  assert.ok(await reveal(page, '[data-acc-item="30199"]', 'acc-inv'));
  assert.equal(await items(), 100);
  await session.screenshots('panel-inventory-scrolled');
});
