// The page redraws only the parts a change touched, in Chromium against the browser host and the
// test server's panel fixture: a product picked redraws the cart and leaves the picker, its
// scroll and the header as they were; a toast draws the toast alone; a redraw where nothing
// changed draws nothing; a field typed into and emptied by its action shows empty; what a
// handler wrote to the page by hand, or took away, is drawn again from the state at the next
// redraw; two orders under one id are both drawn; the background refreshes whose answers did
// not change draw nothing and keep the lists the page is drawn from.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, quiet } from './support/harness.mjs';
import { panelSuite } from './support/panel_session.mjs';

const TEA = 'چای';
const SHOWN = 'پیام آزمایشی';

let page;
const flow = panelSuite((opened) => { ({ page } = opened); });

// Marks each element matching a selector; `kept` tells which marks are still on the page.
const PARTS = {
  header: '.topbar',
  tabs: '.panel-tabs',
  search: '#panel-menu-search',
  tree: '.menu-tree',
  cart: '.order-cart-card',
  today: '.order-side > .card:last-child',
};

function mark() {
  return page.evaluate((parts) => {
    for (const selector of Object.values(parts)) document.querySelector(selector).__kept = true;
  }, PARTS);
}

function kept() {
  return page.evaluate((parts) => Object.fromEntries(Object.entries(parts).map(
    ([name, selector]) => [name, document.querySelector(selector)?.__kept === true])), PARTS);
}

const allKeptBut = (...redrawn) =>
  Object.fromEntries(Object.keys(PARTS).map((name) => [name, !redrawn.includes(name)]));

// The number of changes the page's elements see through one redraw.
function writesOfOneRedraw() {
  return inPage(page, (m) => {
    const observer = new MutationObserver(() => {});
    observer.observe(m.pageRoot, { subtree: true, childList: true, attributes: true, characterData: true });
    m.renderApp();
    const count = observer.takeRecords().length;
    observer.disconnect();
    return count;
  });
}

test('a product picked redraws the cart alone; a toast draws the toast alone', async () => {
  await flow.click('.panel-tabs [data-view="order"]');
  await page.evaluate(() => { document.querySelector('.menu-tree').scrollTop = 60; });
  const scrolled = await page.evaluate(() => document.querySelector('.menu-tree').scrollTop);
  await mark();
  await flow.click(`.product-row[data-add="${TEA}"]`);
  assert.deepEqual(await kept(), allKeptBut('cart'));
  assert.equal(await page.locator('.order-cart-card .cart-row').count(), 1);
  assert.equal(await page.evaluate(() => document.querySelector('.menu-tree').scrollTop), scrolled);

  await mark();
  await inPage(page, (m, text) => m.showToast(text), SHOWN);
  assert.equal(await flow.text('.shell > .toast'), SHOWN);
  assert.deepEqual(await kept(), allKeptBut());

  // A redraw that finds nothing changed writes nothing to the page.
  assert.equal(await writesOfOneRedraw(), 0);
  await flow.click('.order-cart-card [data-cart-remove="0"]');
});

test('a custom item added empties its typed fields on the page', async () => {
  await page.fill('#panel-custom-name', 'نان');
  await page.fill('#panel-custom-price', '5000');
  await flow.click('#panel-custom-add');
  assert.deepEqual(
    [await flow.value('#panel-custom-name'), await flow.value('#panel-custom-price')],
    ['', ''],
  );
  assert.equal(await page.locator('.order-cart-card .cart-row').count(), 1);
  await flow.click('.order-cart-card [data-cart-remove="0"]');
});

test('what a handler wrote to the page, or took away, is drawn again from the state', async () => {
  await flow.click(`.product-row[data-add="${TEA}"]`);
  // A handler disabled the submit button while its action ran, and the action gave up.
  await page.evaluate(() => { document.querySelector('#panel-submit-order').disabled = true; });
  await inPage(page, (m) => m.renderApp());
  assert.equal(await page.locator('#panel-submit-order').isDisabled(), false);

  // The cart's element was taken away: its parent draws it again.
  await page.evaluate(() => document.querySelector('.order-cart-card').remove());
  await inPage(page, (m) => m.renderApp());
  assert.equal(await page.locator('.order-cart-card .cart-row').count(), 1);
  // The cart drawn again is bound: its buttons work.
  await flow.click('.order-cart-card [data-cart-remove="0"]');
  assert.equal(await page.locator('.order-cart-card .cart-row').count(), 0);
});

test('a dialog given another draft under the same markup is bound to the new draft', async () => {
  // An order the server holds as the page shows it: the discount is judged on it before it goes.
  const id = await inPage(page, async (m) => {
    const panel = m.currentPanel();
    panel.orders.stopAutoRefresh();
    await panel.orders.load();
    panel.savedPending = panel.orders.pending;
    panel.view = 'orders';
    m.renderApp();
    return panel.orders.pending.find((order) => order.status === 'pending')?.id ?? null;
  });
  assert.ok(id !== null, 'the server holds a pending order');
  await flow.click(`[data-order-card="${id}"] [data-discount]`);
  // The dialog opened again for the same order before any redraw: a new draft, the same markup.
  await inPage(page, (m) => {
    const orders = m.currentPanel().orders;
    const first = orders.discountDraft;
    orders.openDiscount(first.order);
    if (orders.discountDraft === first) throw new Error('the dialog kept its old draft');
    m.renderApp();
  });
  await page.fill('#panel-discount-value', '10');
  await flow.sent();
  await flow.click('#panel-apply-discount');
  const sent = (await flow.sent()).filter(([path]) => path.endsWith('/discount'));
  assert.deepEqual(sent.map(([, body]) => body.discount_value), [10]);
  await inPage(page, (m) => {
    const panel = m.currentPanel();
    panel.closeModal();
    panel.orders.pending = panel.savedPending;
    m.uiState.toast = null;
    m.renderApp();
  });
});

test('two orders under one id are both drawn, and a change to either is drawn', async () => {
  const pills = () => page.$$eval('.panel-view [data-order-card="9002"] .pill', (all) => all.map((p) => p.className));
  const show = (statuses) => inPage(page, (m, list) => {
    const panel = m.currentPanel();
    panel.orders.stopAutoRefresh();
    panel.savedPending ??= panel.orders.pending;
    panel.orders.pending = list.map((status) => ({ id: 9002, status, total_price: 1000,
                                                   items: [{ name: 'چای', qty: 1, price: 1000 }] }));
    panel.view = 'orders';
    m.renderApp();
  }, statuses);
  await show(['pending', 'confirmed']);
  assert.deepEqual(await pills(), ['pill warn', 'pill info']);
  await show(['confirmed', 'confirmed']);
  assert.deepEqual(await pills(), ['pill info', 'pill info']);
  await show(['confirmed', 'pending']);
  assert.deepEqual(await pills(), ['pill info', 'pill warn']);
  await inPage(page, (m) => {
    const panel = m.currentPanel();
    panel.orders.pending = panel.savedPending;
    m.renderApp();
  });
});

test('the poll, the orders tick and the menu refresh with the same answers draw nothing', async () => {
  await flow.click('.panel-tabs [data-view="orders"]');
  await quiet(page);
  // Every write to the page from here on, but the clock's own second hand.
  await page.evaluate(() => {
    window.__writes = [];
    window.__watch = new MutationObserver((records) => {
      for (const record of records) {
        const element = record.target instanceof Element ? record.target : record.target.parentElement;
        if (!element?.closest('[data-live]')) window.__writes.push(element?.className ?? '?');
      }
    });
    window.__watch.observe(document.getElementById('app'),
                           { subtree: true, childList: true, attributes: true, characterData: true });
  });
  // The lists the cards and the picker are drawn from, as held before the refreshes.
  await inPage(page, (m) => {
    const panel = m.currentPanel();
    window.__held = [panel.orders.pending, panel.menu.items];
  });
  // The poll every 15 s, the orders every 10 s (on this tab), the menu every 30 s.
  await page.clock.runFor(61_000);
  await quiet(page);
  const writes = await page.evaluate(() => {
    window.__watch.disconnect();
    return window.__writes;
  });
  assert.deepEqual(writes, []);
  // The same answers leave the held lists in place: the next redraw takes every card and the
  // picker as drawn, without building their markup again.
  const held = await inPage(page, (m) => {
    const panel = m.currentPanel();
    return [panel.orders.pending, panel.menu.items].map((list, i) => list === window.__held[i]);
  });
  assert.deepEqual(held, [true, true]);
});
