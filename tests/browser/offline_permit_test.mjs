// What the register offers while it works on its own permit, in Chromium against the browser
// host and the test server: under the full food profile no quick-invoice tab (every invoice would
// be refused) and the register opens on its orders, with the expense form still at hand; under
// the minimal profile the quick invoice and no orders. The panel on its stored copy offers what
// the stored permit allows, not what the description said when it was fetched: no order form
// when the permit refuses orders, no invoice under the full food profile, and no custom item,
// which the register cannot record from its local menu, before the cashier builds the cart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, inPage, quiet } from './support/harness.mjs';
import { openPanelSession, openOfflinePanelSession } from './support/panel_session.mjs';

const TABS = { cashier: 'فاکتور', orders: 'سفارش', expense: 'هزینه', menu: 'منو', history: 'امروز' };
const QUICK_INVOICE = 'فاکتور فروش سریع';
const EXPENSE_HEADING = 'ثبت هزینه';
const EXPENSE_SAVED = 'هزینه ثبت شد.';
const NEW_ORDER = 'سفارش جدید';
const NOT_IN_PERMIT = 'این عملیات در مجوز آفلاین این دستگاه نیست.';
const CUSTOM_TITLE = 'آیتم دلخواه';
const CUSTOM_OFFLINE = 'در آفلاین فقط اقلام منوی آفلاین ثبت می\u200cشوند؛ آیتم دلخواه را پس از اتصال به سرور اضافه کنید.';
const LOCAL_CREATED = ' محلی ثبت شد و در صف سینک است.';

const FOOD_PERMIT = { offline_profile: 'food_full',
  offline_allowlist: ['invoice.create', 'order.create', 'expense.create', 'menu.price'] };
const INVOICE_PERMIT = { offline_profile: 'universal_min',
  offline_allowlist: ['invoice.create', 'expense.create'] };

// What the cashier sees of the local tabs.
function readTabs(page) {
  return page.evaluate(() => {
    const all = (s) => [...document.querySelectorAll(s)];
    const toast = document.querySelector('.toast');
    return {
      tabs: all('nav.tabs .tab').map((t) => (t.classList.contains('active') ? '*' : '') +
        t.textContent.trim()),
      headings: all('main.content h2').map((h) => h.textContent),
      toast: toast ? toast.textContent : null,
    };
  });
}

async function login(page, server, permit) {
  await server.control('settings', { permit });
  await page.fill('#login-form input[name=username]', 'cashier');
  await page.fill('#login-form input[name=password]', 'secret');
  await page.fill('#login-form input[name=pin]', '1234');
  await page.click('#login-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
  await quiet(page);
}

async function logout(page) {
  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForSelector('#login-form');
}

test('local tabs: each profile opens on a tab that works and offers no tab it would refuse', async () => {
  const session = await startSession({ clock: true, controlled: true });
  const { page, server } = session;
  try {
    // Without a panel description the register works through its local tabs.
    await server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
      status: 503, code: 'unavailable', message: 'down', sticky: true });
    await page.waitForSelector('#login-form');
    await page.clock.pauseAt(Date.now() + 60_000);

    // The full food profile names the invoice in its allowlist, yet refuses every invoice.
    await login(page, server, FOOD_PERMIT);
    let seen = await readTabs(page);
    assert.deepEqual(seen.tabs, ['*' + TABS.orders, TABS.expense, TABS.menu, TABS.history]);
    assert.ok(!seen.headings.includes(QUICK_INVOICE), 'no quick invoice under the full food profile');
    assert.ok(seen.headings.includes(NEW_ORDER), 'the orders tab with its editor');

    // The tab it opened on records an order.
    await page.selectOption('#order-line-form select[name=menu_item]', { index: 1 });
    await page.click('#order-line-form button[type=submit]');
    await page.click('#submit-order');
    await page.waitForSelector('.toast');
    await quiet(page);
    const orders = (await session.command('today')).documents.filter((d) => d.kind === 'order');
    assert.equal(orders.length, 1);
    await session.screenshots('offline-permit-food-tabs');

    // The expense form has its own tab and records.
    await page.click('nav.tabs [data-view="expense"]');
    seen = await readTabs(page);
    assert.deepEqual(seen.tabs, [TABS.orders, '*' + TABS.expense, TABS.menu, TABS.history]);
    assert.deepEqual(seen.headings, [EXPENSE_HEADING]);
    await page.fill('#expense-form input[name=amount]', '۱۲۰۰۰');
    await page.fill('#expense-form input[name=category]', 'نان');
    await inPage(page, (m) => { m.uiState.toast = null; m.renderApp(); });
    await page.click('#expense-form button[type=submit]');
    await page.waitForSelector('.toast');
    assert.equal((await readTabs(page)).toast, EXPENSE_SAVED);
    await session.screenshots('offline-permit-food-expense');

    // The minimal profile: the quick invoice, with the expense beside it, and no orders.
    await logout(page);
    await login(page, server, INVOICE_PERMIT);
    seen = await readTabs(page);
    assert.deepEqual(seen.tabs, ['*' + TABS.cashier, TABS.menu, TABS.history]);
    assert.deepEqual(seen.headings, [QUICK_INVOICE, EXPENSE_HEADING]);
    assert.deepEqual(session.consoleErrors.filter((e) => !/503|Failed to load/.test(e)), []);
  } finally {
    await session.stop();
  }
});

// The panel's tabs and the order view's first card, read from the page.
function readPanel(page) {
  return page.evaluate(() => ({
    tabs: [...document.querySelectorAll('.panel-tabs [data-view]')].map((b) => b.getAttribute('data-view')),
    locked: [...document.querySelectorAll('.panel-view .control-disabled')].map((el) =>
      [el.querySelector('.control-disabled-head').textContent, el.querySelector('p').textContent]),
    submit: document.querySelector('#panel-submit-order') !== null,
    custom: [...document.querySelectorAll('.custom-item-card')].map((card) => ({
      title: card.querySelector('.custom-item-head').textContent,
      notice: card.querySelector('.blocked')?.textContent ?? null,
      fields: card.querySelectorAll('input, button').length,
    })),
  }));
}

test('panel on its stored copy, the permit refusing orders: no order form, the invoice offered', async () => {
  // The description (fetched while online) allows every offline operation; the stored permit,
  // of the minimal profile, allows the invoice and the expense only.
  const session = await openPanelSession('stored_copy', { serverArgs: ['--profile', 'universal_min'] });
  const { page } = session;
  try {
    await inPage(page, (m) => m.currentPanel().host.refreshStatus());
    await quiet(page);
    await page.click('.panel-tabs [data-view="order"]');
    await quiet(page);
    const seen = await readPanel(page);
    assert.ok(seen.tabs.includes('invoice'), 'the quick invoice the permit allows');
    assert.equal(seen.submit, false, 'no order form');
    assert.deepEqual(seen.custom, []);
    assert.deepEqual(seen.locked, [['ثبت سفارش', NOT_IN_PERMIT]]);
    await session.screenshots('offline-permit-panel-no-orders');
  } finally {
    await session.stop();
  }
});

test('panel on its stored copy, the full food profile: menu orders only, no custom item, no invoice', async () => {
  const session = await openOfflinePanelSession();
  const { page } = session;
  try {
    await page.click('.panel-tabs [data-view="order"]');
    await quiet(page);
    const seen = await readPanel(page);
    assert.ok(!seen.tabs.includes('invoice'), 'no quick invoice under the full food profile');
    assert.equal(seen.submit, true);
    assert.deepEqual(seen.custom, [{ title: CUSTOM_TITLE, notice: CUSTOM_OFFLINE, fields: 0 }]);
    await session.screenshots('offline-permit-panel-custom');

    // The cart built from the menu is recorded by the register.
    const [item] = (await session.command('menu')).filter((entry) => entry.is_active !== false);
    await page.click(`.product-row[data-add="${item.name}"]`);
    await inPage(page, (m) => { m.uiState.toast = null; m.renderApp(); });
    await page.click('#panel-submit-order');
    await quiet(page);
    const [doc] = (await session.command('today')).documents.filter((d) => d.kind === 'order');
    assert.ok(doc, 'a local order');
    const toast = await inPage(page, (m) => m.uiState.toast?.text ?? null);
    assert.equal(toast, `سفارش \u2066${doc.local_number}\u2069${LOCAL_CREATED}`);
  } finally {
    await session.stop();
  }
});
