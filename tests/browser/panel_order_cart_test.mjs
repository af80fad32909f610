// The panel's order form and open orders as a cashier drives them, in Chromium against the
// browser host and the test server's panel fixture: a custom line and the menu's line of the same
// name stay two lines at their own prices; a pending order's custom line is sent back as custom
// when the order is changed; an order completed directly stays in the open list with its
// settlement until it is settled; a pending order taken in for a change shows the discounts the
// server holds at the total its card shows, and the change keeps them; offline, a local order's card offers no line removal, which
// needs the server.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, money } from './support/harness.mjs';
import {
  panelSuite, openOfflinePanelSession, orderOf, secondDevice,
} from './support/panel_session.mjs';

const CAKE = 'کیک';
const TEA = 'چای';
const COFFEE = 'قهوه';
const SETTLED_TOAST = 'تسویه ثبت شد.';
const COMPLETED = 'تکمیل\u200cشده';
const SETTLED = 'تسویه\u200cشده';
const SETTLE = 'تسویه';
const EDIT = 'ویرایش';
const LINE_TRASH = 'حذف قلم';

// The cart as the cashier reads it: per row the name with its unit price, the quantity and the
// amount; then the grand total.
function readCart(page) {
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll('.order-cart-card .cart-row')].map((row) => [
      row.firstElementChild.textContent.trim(),
      row.querySelector('.cart-qty').textContent,
      row.querySelector('strong').textContent,
    ]),
    total: document.querySelector('.order-cart-card .cart-total strong').textContent,
  }));
}

// An open order's card: its pill, its lines with the titles of their tools, its buttons.
function readCard(page, key) {
  return page.evaluate((k) => {
    const row = document.querySelector(`.panel-view .order-row[data-order-card="${k}"]`);
    if (!row) return null;
    return {
      pill: row.querySelector(':scope > header .pill').textContent,
      lines: [...row.querySelectorAll('.order-lines li')].map((li) => [
        li.firstElementChild.firstChild.textContent.trim(),
        [...li.querySelectorAll('button')].map((b) => b.title),
      ]),
      buttons: [...row.querySelectorAll(':scope > footer button')].map((b) => b.textContent),
    };
  }, key);
}

async function addCustom(flow, page, name, price) {
  await page.fill('#panel-custom-name', name);
  await page.fill('#panel-custom-price', price);
  await flow.click('#panel-custom-add');
}

// The items text of a request body, read back as the list it holds.
const itemsOf = (body) => JSON.parse(body.items);

describe('online, on the panel fixture', () => {
  let page;
  let server;
  let session;
  const flow = panelSuite((opened) => { session = opened; ({ page, server } = opened); });

  test('a custom line and the menu\'s line of the same name stay apart at their own prices', async () => {
    await flow.click('.panel-tabs [data-view="order"]');
    await addCustom(flow, page, CAKE, '1000');
    await flow.click(`.product-row[data-add="${CAKE}"]`);
    assert.deepEqual(await readCart(page), {
      rows: [[`${CAKE} ${money('1,000')}`, '۱', money('1,000')],
             [`${CAKE} ${money('120,000')}`, '۱', money('120,000')]],
      total: money('121,000'),
    });
    // Each press lands on its own line.
    await flow.click(`.product-row[data-add="${CAKE}"]`);
    await addCustom(flow, page, CAKE, '1000');
    assert.deepEqual((await readCart(page)).rows, [
      [`${CAKE} ${money('1,000')}`, '۲', money('2,000')],
      [`${CAKE} ${money('120,000')}`, '۲', money('240,000')],
    ]);

    await page.fill('#panel-phone', '09121234567');
    await flow.sent();
    await flow.click('#panel-submit-order');
    const [[path, body]] = (await flow.sent()).filter(([p]) => p === '/staff-order');
    assert.equal(path, '/staff-order');
    assert.deepEqual(itemsOf(body), [
      { name: CAKE, price: 1000, qty: 2, custom: true },
      { name: CAKE, price: 120000, qty: 2 },
    ]);
    const { orders } = await server.control('panel/state');
    const created = orders.find((o) => o.customer_phone === '09121234567');
    assert.equal(created.total_price, 242000);
  });

  test('a pending order\'s custom line is sent back as custom when the order is changed', async () => {
    await server.control('panel/reset', {});
    await flow.click('.panel-tabs [data-view="order"]');
    await addCustom(flow, page, 'کیک تولد', '350000');
    await flow.click(`.product-row[data-add="${TEA}"]`);
    await page.fill('#panel-phone', '09127654321');
    await flow.click('#panel-submit-order');
    const { orders } = await server.control('panel/state');
    const order = orders.find((o) => o.customer_phone === '09127654321');
    assert.equal(order.status, 'pending');

    await inPage(page, async (m) => { await m.currentPanel().orders.load(); m.renderApp(); });
    await flow.settled();
    await flow.click(`.panel-view [data-order-card="${order.id}"] [data-edit]`);
    assert.deepEqual((await readCart(page)).rows, [
      [`کیک تولد ${money('350,000')}`, '۱', money('350,000')],
      [`${TEA} ${money('45,000')}`, '۱', money('45,000')],
    ]);
    await flow.click('[data-cart-inc="1"]');
    await flow.sent();
    await flow.click('#panel-submit-order');
    const sent = (await flow.sent()).filter(([p]) => p === `/orders/${order.id}/items`);
    assert.equal(sent.length, 1);
    assert.deepEqual(itemsOf(sent[0][1]), [
      { name: 'کیک تولد', price: 350000, qty: 1, custom: true },
      { name: TEA, price: 45000, qty: 2 },
    ]);
    const changed = (await server.control('panel/state')).orders.find((o) => o.id === order.id);
    assert.deepEqual(changed.items.map((line) => [line.name, line.custom === true]),
                     [['کیک تولد', true], [TEA, false]]);
  });

  test('a pending order taken in for a change shows the discounts the server holds at its card\'s total, and the change keeps them', async () => {
    const device = await secondDevice(server);
    const coffee = (f) => f.click(`.product-row[data-add="${COFFEE}"]`);
    // [what the change does, the lines the server then holds with their discounts' amounts,
    // its total]. The order holds tea × 2 and a cake, 30,000 off the cake and 10% off the order:
    // (90,000 + 120,000 − 30,000) less 10% is 162,000.
    const cases = [
      ['a coffee added', [coffee], [[TEA, 2, 0], [CAKE, 1, 30000], [COFFEE, 1, 0]], 243000],
      // The cake moves up a line: its discount goes with it.
      ['the tea before the cake removed, a coffee added', [(f) => f.click('[data-cart-remove="0"]'), coffee],
       [[CAKE, 1, 30000], [COFFEE, 1, 0]], 162000],
      ['the cake raised to two', [(f) => f.click('[data-cart-inc="1"]')],
       [[TEA, 2, 0], [CAKE, 2, 30000]], 270000],
    ];
    for (const [label, steps, lines, total] of cases) {
      await server.control('panel/reset', {});
      await device.post('/orders/3001/items/1/discount',
                        { order_id: 3001, item_index: 1, discount_type: 'amount', discount_value: 30000 });
      await device.post('/orders/3001/discount',
                        { order_id: 3001, discount_type: 'percent', discount_value: 10 });
      await inPage(page, async (m) => {
        const panel = m.currentPanel();
        await panel.orders.load();
        panel.view = 'orders';
        m.renderApp();
      });
      await flow.settled();
      const card = await flow.text('.panel-view [data-order-card="3001"] .order-total strong');
      assert.equal(card, money('162,000'), label);
      await flow.click('.panel-view [data-order-card="3001"] [data-edit]');
      const opened = await readCart(page);
      assert.equal(opened.total, card, label);
      assert.deepEqual(opened.rows[1], [`${CAKE} ${money('120,000')}`, '۱', money('120,000') + money('90,000')],
                       label);
      if (label === cases[0][0]) await session.screenshots('panel-order-editor-discounts');
      for (const step of steps) await step(flow);
      const shown = (await readCart(page)).total;
      await flow.click('#panel-submit-order');
      const held = await orderOf(server, 3001);
      const cut = (index) => held.item_discounts.find((entry) => entry.item_index === index)?.amount ?? 0;
      assert.deepEqual(held.items.map((line, index) => [line.name, line.qty, cut(index)]), lines, label);
      assert.deepEqual([held.discount?.type, held.discount?.value], ['percent', 10], label);
      assert.equal(held.total_price, total, label);
      assert.equal(shown, money(total.toLocaleString('en-US')), label);
    }
  });

  test('an order completed directly stays open with its settlement until it is settled', async () => {
    await server.control('panel/reset', {});
    await inPage(page, async (m) => {
      const panel = m.currentPanel();
      await Promise.all([panel.orders.load(), panel.settled.load()]);
      panel.view = 'orders';
      m.renderApp();
    });
    await flow.settled();
    const key = '3001';
    assert.equal((await readCard(page, key)).pill, 'در انتظار ارسال');
    await flow.click(`.panel-view [data-order-card="${key}"] [data-complete]`);
    await flow.click('#panel-confirm-run');
    const card = await readCard(page, key);
    assert.equal(card?.pill, COMPLETED, 'still listed among the open orders');
    assert.ok(card.buttons.includes(SETTLE), 'with its settlement');
    await session.screenshots('panel-order-completed-unsettled');

    await flow.click(`.panel-view [data-order-card="${key}"] [data-settle]`);
    await flow.click('#panel-submit-settle');
    assert.deepEqual(await flow.toast(), [SETTLED_TOAST, 'ok']);
    assert.equal(await readCard(page, key), null, 'no longer open once settled');
    await flow.click('.panel-tabs [data-view="settled"]');
    const settled = await page.evaluate(() => [...document.querySelectorAll('.panel-view .order-row')]
      .map((row) => [row.getAttribute('data-order-card'), row.querySelector('.pill').textContent]));
    assert.ok(settled.some(([k, pill]) => k === key && pill === SETTLED), JSON.stringify(settled));
  });
});

test('offline: a local order\'s card offers no line removal; its lines change by editing it', async () => {
  const session = await openOfflinePanelSession();
  const { page } = session;
  try {
    const [item] = (await session.command('menu')).filter((entry) => entry.is_active !== false);
    await page.click('.panel-tabs [data-view="order"]');
    await page.click(`.product-row[data-add="${item.name}"]`);
    await page.click('#panel-submit-order');
    await page.waitForSelector('.panel-view .order-row');
    const [doc] = (await session.command('today')).documents.filter((d) => d.kind === 'order');
    await page.click('.panel-tabs [data-view="orders"]');
    await page.waitForSelector(`.panel-view .order-row[data-order-card="${doc.client_uuid}"]`);
    const card = await readCard(page, doc.client_uuid);
    assert.deepEqual(card.lines.map(([, tools]) => tools), [[]]);
    assert.ok(!card.lines.flat(2).includes(LINE_TRASH));
    assert.ok(card.buttons.includes(EDIT) && card.buttons.includes(SETTLE), JSON.stringify(card.buttons));
    await session.screenshots('panel-order-offline-card');
  } finally {
    await session.stop();
  }
});
