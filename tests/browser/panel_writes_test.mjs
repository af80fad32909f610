// The panel's writes against a server that moves on, holds or loses answers, in Chromium through
// the browser host and the test server's panel fixture: an edit of a pending order that another
// device sent on adds only its new lines and says so; a product tapped while an order is sent
// stays alone in the form; an expense or a settlement whose answer never came is told as "may
// have arrived", its list reloads and the same write is asked about (or found done) before it
// goes again; offline the resend waits for the server instead of becoming a local order; and an
// order whose send ends after its cashier locked and another unlocked ends her form and speaks
// to her, not to the other cashier; an order that may have arrived puts nothing back into the
// form, so the next one goes with its own customer alone; a drawer close and a stock movement that may have arrived
// are not sent twice unasked. Each checks what the server holds afterwards.
//
// Nothing waits a fixed time: a held request is known from the server's count, an answered one
// from the page's own quiet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, quiet } from './support/harness.mjs';
import {
  changeOrder, heldAt, lockControls, openPanelSession, openSharedPanelSession, orderOf, panelFlow,
  requestsTo,
} from './support/panel_session.mjs';

const TEA = 'چای';
const CAKE = 'کیک';
const PHONE = '09121234567';
const ORDER_CREATED = 'سفارش ثبت شد.';
const EXPENSE = 'خرید نان';
const MOVED_ON_NEW_ONLY =
  'این سفارش در این فاصله از حالت در انتظار خارج شده بود؛ فقط اقلام جدید به آن اضافه شدند.';
const WRITE_MAYBE_ARRIVED =
  'ممکن است این درخواست انجام شده باشد؛ فهرست آن دوباره خوانده می\u200cشود. پیش از ارسال دوباره، آن را ببینید.';
const WRITE_RESEND_TITLE = 'ارسال دوبارهٔ درخواست';
const SETTLED_ALREADY = 'این سفارش پیش\u200cتر تسویه شده بود.';
const RESEND_WAITS =
  'ممکن است درخواست قبلی انجام شده باشد و تا سرور پاسخ ندهد نمی\u200cتوان آن را بررسی کرد؛ پس از برقراری ارتباط دوباره تلاش کنید.';
const RESEND_TITLE = 'ارسال دوبارهٔ سفارش';

const STAFF_ORDER = '/panel/cafe/staff-order';

// The cart as the manager reads it: name and quantity per row.
const cartRows = (page) => page.evaluate(() =>
  [...document.querySelectorAll('.order-cart-card .cart-row')].map((row) => [
    row.firstElementChild.textContent.trim().split(/\s/)[0],
    row.querySelector('.cart-qty').textContent,
  ]));

// The server's orders for the test's customer.
const customerOrders = async (server) =>
  (await server.control('panel/state')).orders.filter((order) => order.customer_phone === PHONE);

// A form holding `names` (one each) for the customer, on the order tab.
async function fillOrder(flow, page, names) {
  await flow.click('[data-view="order"]');
  for (const name of names) await flow.click(`[data-add="${name}"]`);
  await page.fill('#panel-phone', PHONE);
  await quiet(page);
}

test('an edit of a pending order that another device sent on adds only the new line, and says so', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    await flow.click('[data-view="orders"]');
    const before = await orderOf(server, 3001);
    assert.equal(before.status, 'pending');
    await flow.click('[data-order-card="3001"] [data-edit]');
    const opened = await cartRows(page);
    // Another device sends the order to the kitchen while the manager edits it.
    await changeOrder(server, 3001, (order) => ({ ...order, status: 'preparing' }));
    await flow.click(`[data-add="${TEA}"]`);
    await flow.click('#panel-submit-order');

    const after = await orderOf(server, 3001);
    const lines = (order) => order.items.map((line) => [line.name, line.qty]);
    assert.deepEqual(lines(after), [...lines(before), [TEA, 1]], 'no line doubled');
    assert.deepEqual(await flow.toast(), [MOVED_ON_NEW_ONLY, 'ok']);
    assert.deepEqual(await cartRows(page), [], `the form is emptied (was ${JSON.stringify(opened)})`);
    const sent = await requestsTo(server, '/orders/3001/items');
    assert.deepEqual(JSON.parse(sent.at(-1).json.items).map((line) => [line.name, line.qty]),
                     [[TEA, 1]]);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a product tapped while the order is sent stays alone in the form; the order goes once', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    await fillOrder(flow, page, [TEA]);
    await server.control('hold', { path: STAFF_ORDER });
    await page.click('#panel-submit-order');
    await heldAt(server, STAFF_ORDER);
    await page.click(`[data-add="${CAKE}"]`);
    await server.control('release', { path: STAFF_ORDER });
    await quiet(page);
    assert.deepEqual(await flow.toast(), [ORDER_CREATED, 'ok']);
    assert.deepEqual(await cartRows(page), [[CAKE, '۱']]);
    const placed = await customerOrders(server);
    assert.deepEqual(placed.map((order) => order.items.map((line) => [line.name, line.qty])),
                     [[[TEA, 1]]]);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('an expense whose answer never came may have arrived: the list reloads and the same expense asks first', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    await flow.click('nav.tabs [data-view="expenses"]');
    await flow.click('[data-card="expenses"]');
    await page.fill('#panel-expense-form [name="amount"]', '250000');
    await page.fill('#panel-expense-form [name="description"]', EXPENSE);
    await server.control('script', { endpoint: 'panel', path: '/panel/cafe/expenses',
                                     action: 'lost_answer' });
    const listed = (await requestsTo(server, '/expenses/list')).length;
    await flow.click('#panel-expense-form [type="submit"]');
    const [said, kind] = await flow.toast();
    // Named by its figures, and nothing of it comes back into the form.
    assert.ok(said.endsWith(`\n${WRITE_MAYBE_ARRIVED}`) && said.includes(EXPENSE), said);
    assert.equal(kind, 'error');
    assert.equal(await page.inputValue('#panel-expense-form [name="amount"]'), '');
    assert.ok((await requestsTo(server, '/expenses/list')).length > listed, 'the list reloaded');
    const recorded = async () => (await server.control('panel/state')).expenses
      .filter((expense) => expense.description === EXPENSE).length;
    assert.equal(await recorded(), 1);

    // The same expense typed again: asked first, nothing sent until the manager answers.
    await page.fill('#panel-expense-form [name="amount"]', '250000');
    await page.fill('#panel-expense-form [name="description"]', EXPENSE);
    await flow.click('#panel-expense-form [type="submit"]');
    assert.equal(await flow.modal(), 'confirm');
    assert.equal(await page.getAttribute('.modal-card', 'aria-label'), WRITE_RESEND_TITLE);
    assert.equal(await recorded(), 1);
    assert.equal((await requestsTo(server, '/expenses')).length, 1);
    await session.screenshots('panel-expense-maybe-arrived');
    await flow.click('#panel-confirm-run');
    assert.equal(await recorded(), 2);
    assert.equal(await page.inputValue('#panel-expense-form [name="description"]'), '');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('a settlement whose answer never came is found done when pressed again, and not sent twice', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    await flow.click('[data-view="orders"]');
    await flow.click('[data-order-card="3001"] [data-settle]');
    assert.equal(await flow.modal(), 'settle');
    await server.control('script', { endpoint: 'panel', path: '/panel/cafe/orders/3001/settle',
                                     action: 'lost_answer' });
    await flow.click('#panel-submit-settle');
    const [said, kind] = await flow.toast();
    assert.ok(said.endsWith(`\n${WRITE_MAYBE_ARRIVED}`), said);
    assert.equal(kind, 'error');
    assert.equal((await orderOf(server, 3001)).settled, true);
    assert.equal(await page.$('[data-order-card="3001"]'), null, 'the open orders reloaded');

    await flow.click('#panel-submit-settle');
    assert.deepEqual(await flow.toast(), [SETTLED_ALREADY, 'ok']);
    assert.equal(await flow.modal(), null);
    assert.equal((await requestsTo(server, '/orders/3001/settle')).length, 1);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('after an order whose answer never came, the form is the next order\'s alone: it goes only with its own customer', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  const latin = (value) => value.replace(/[۰-۹]/g, (digit) => String('۰۱۲۳۴۵۶۷۸۹'.indexOf(digit)));
  const phoneField = async () => latin(await page.inputValue('#panel-phone'));
  // `at once`: the next customer is typed while the first order is on its way.
  const cases = [
    { name: 'typed after', sent: TEA, item: CAKE, next: '09351111111', atOnce: false },
    { name: 'typed at once', sent: CAKE, item: TEA, next: '09350000000', atOnce: true },
  ];
  try {
    for (const c of cases) {
      await fillOrder(flow, page, [c.sent]);
      await server.control('script', { endpoint: 'panel', path: STAFF_ORDER, action: 'lost_answer' });
      if (c.atOnce) await server.control('hold', { path: STAFF_ORDER });
      await page.click('#panel-submit-order');
      if (c.atOnce) {
        await heldAt(server, STAFF_ORDER);
        await page.click(`[data-add="${c.item}"]`);
        await page.fill('#panel-phone', c.next);
        await server.control('release', { path: STAFF_ORDER });
      }
      await quiet(page);
      // Nothing of the order that may have arrived comes back: it is named in the word.
      const [said] = (await flow.toast()) ?? [];
      assert.ok(said.includes(c.sent), c.name);
      if (!c.atOnce) {
        assert.deepEqual([await cartRows(page), await phoneField()], [[], ''], c.name);
        await flow.click(`[data-add="${c.item}"]`);
        await page.fill('#panel-phone', c.next);
      }
      assert.deepEqual([await cartRows(page), await phoneField()], [[[c.item, '۱']], c.next],
                       c.name);
      await flow.clearToast();
      await flow.click('#panel-submit-order');
      await quiet(page);
      assert.deepEqual(await flow.toast(), [ORDER_CREATED, 'ok'], c.name);
      const { orders } = await server.control('panel/state');
      const last = orders.reduce((a, b) => (b.id > a.id ? b : a));
      assert.deepEqual([last.customer_phone, last.items.map((line) => [line.name, line.qty])],
                       [c.next, [[c.item, 1]]], c.name);
    }
    assert.equal((await customerOrders(server)).length, 2, 'each unanswered order arrived once');
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});

test('offline, an order that may have arrived is not sent again nor recorded locally until the server answers', async () => {
  const session = await openPanelSession('stored_copy');
  const { page, server } = session;
  const flow = panelFlow(session);
  const created = [];
  page.on('request', (request) => {
    if (!request.url().endsWith('/__command')) return;
    const { name } = JSON.parse(request.postData() ?? '{}');
    if (name === 'create_order') created.push(name);
  });
  try {
    await fillOrder(flow, page, [TEA]);
    // The order is carried out and its answer lost; the open orders' reload gets no answer
    // either, and the panel goes over to its stored copy.
    await server.control('script', { endpoint: 'panel', path: STAFF_ORDER, action: 'lost_answer' });
    await server.control('script', { endpoint: 'panel', path: '/panel/cafe/orders',
                                     action: 'drop', sticky: true });
    await flow.click('#panel-submit-order');
    await quiet(page);
    assert.equal(await inPage(page, (m) => m.currentPanel().online), false);
    assert.equal((await customerOrders(server)).length, 1);
    assert.deepEqual(await cartRows(page), [], 'nothing of it comes back into the form');

    // The same order made again: it waits for the server.
    await fillOrder(flow, page, [TEA]);
    await flow.clearToast();
    await flow.click('#panel-submit-order');
    assert.deepEqual(await flow.toast(), [RESEND_WAITS, 'error']);
    assert.equal(await flow.modal(), null, 'no question about a list the manager cannot see');
    assert.deepEqual(created, [], 'no local order in its place');
    assert.deepEqual((await cartRows(page)), [[TEA, '۱']]);
    assert.equal((await customerOrders(server)).length, 1);
    await session.screenshots('panel-order-resend-waits');

    // The server answers again: the same order is asked about before it goes.
    await server.control('reset', {});
    await server.control('panel/variant', { name: 'all_active' });
    await inPage(page, (m) => m.currentPanel().host.refreshStatus());
    await quiet(page);
    assert.equal(await inPage(page, (m) => m.currentPanel().online), true);
    await flow.click('[data-view="order"]');
    await flow.click('#panel-submit-order');
    assert.equal(await page.getAttribute('.modal-card', 'aria-label'), RESEND_TITLE);
    assert.equal((await customerOrders(server)).length, 1);
    assert.deepEqual(created, []);
  } finally {
    await session.stop();
  }
});

test('an order whose send ends after its cashier locked ends her form and speaks to her, not to the cashier who unlocked', async () => {
  const session = await openSharedPanelSession();
  const { page, server } = session;
  const flow = panelFlow(session);
  // While the order is held the page keeps its command waiting.
  const { lock, unlock } = lockControls(page);
  try {
    await fillOrder(flow, page, [TEA]);
    await server.control('hold', { path: STAFF_ORDER });
    await page.click('#panel-submit-order');
    await heldAt(server, STAFF_ORDER);
    await lock();
    await unlock(8, '5678');
    await flow.clearToast();
    await server.control('release', { path: STAFF_ORDER });
    await quiet(page);
    assert.equal((await customerOrders(server)).length, 1);
    assert.equal(await flow.toast(), null, 'nothing said to the cashier who unlocked');
    await flow.click('[data-view="order"]');
    assert.deepEqual(await cartRows(page), []);

    await lock();
    await unlock(7, '1234');
    await quiet(page);
    assert.deepEqual(await flow.toast(), [ORDER_CREATED, 'ok']);
    await flow.click('[data-view="order"]');
    assert.deepEqual(await cartRows(page), [], 'her sent order is not back in her form');
    assert.equal(await page.inputValue('#panel-phone'), '');
    assert.equal((await customerOrders(server)).length, 1);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await server.control('release', {}).catch(() => {});
    await session.stop();
  }
});

test('a drawer close and a stock movement whose answers never came: the drawer shows itself closed, the movement is asked about, neither sent twice', async () => {
  const session = await openPanelSession('all_active');
  const { page, server } = session;
  const flow = panelFlow(session);
  try {
    // The drawer: opened, then closed with an answer that never comes.
    await flow.click('nav.tabs [data-view="drawer"]');
    await flow.click('[data-card="drawer"]');
    await flow.click('#panel-open-drawer');
    await page.fill('[data-drawer-counted="cash"]', '120000');
    await page.selectOption('#panel-drawer-receiver', '8');
    await server.control('script', { endpoint: 'panel', path: '/panel/cafe/cash-drawer/close',
                                     action: 'lost_answer' });
    await flow.click('#panel-close-drawer');
    const [said] = await flow.toast();
    assert.ok(said.endsWith(`\n${WRITE_MAYBE_ARRIVED}`), said);
    assert.equal((await server.control('panel/state')).drawer.open, null, 'the server closed it');
    // The reloaded drawer shows none open: there is no close to press again.
    assert.equal(await page.$('#panel-close-drawer'), null);
    assert.notEqual(await page.$('#panel-open-drawer'), null);
    assert.equal((await requestsTo(server, '/cash-drawer/close')).length, 1);

    // A stock movement whose answer never came is asked about before it goes again.
    await flow.openSub('inventory');
    await flow.click('[data-acc-stock="7001"][data-acc-stock-mode="in"]');
    await page.fill('#acc-stock-amount', '4');
    await server.control('script', { endpoint: 'panel', path: '/panel/cafe/accounting/inventory/stock',
                                     action: 'lost_answer' });
    await flow.click('#acc-stock-save');
    const [stockSaid] = await flow.toast();
    assert.ok(stockSaid.endsWith(`\n${WRITE_MAYBE_ARRIVED}`), stockSaid);
    assert.equal(await flow.modal(), 'acc-stock', 'the dialog keeps what was typed');
    await flow.click('#acc-stock-save');
    assert.equal(await flow.modal(), 'confirm');
    assert.equal(await page.getAttribute('.modal-card', 'aria-label'), WRITE_RESEND_TITLE);
    assert.equal((await requestsTo(server, '/accounting/inventory/stock')).length, 1);
    // Closing the question returns to the dialog as it was; nothing was sent.
    await flow.click('.modal-card [data-modal-close]');
    assert.equal(await flow.modal(), 'acc-stock');
    assert.equal(await page.inputValue('#acc-stock-amount'), '۴');
    assert.equal((await requestsTo(server, '/accounting/inventory/stock')).length, 1);
    assert.deepEqual(session.consoleErrors, []);
  } finally {
    await session.stop();
  }
});
