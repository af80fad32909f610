// The register's copies never go back to older data, in Chromium against the real command
// surface and the test server: a sign-in after the server's menu moved on many times, an order
// settled before a logout, and the register's own accepted price change read back in pages of
// five changes. After each manual sync the menu tab, a new order's price and the order's card
// show what the server has.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, quiet, money } from './support/harness.mjs';

const TEA = 101; // seeded at 45,000
const LOGIN = {
  username: '#login-form input[name=username]',
  password: '#login-form input[name=password]',
  pin: '#login-form input[name=pin]',
};
const ORDER_ITEM = '#order-line-form select[name=menu_item]';
const PRICE_QUEUED = 'قیمت در صف سینک ثبت شد.';

let session;
let page;

const idle = () => quiet(page);
const control = (route, body) => session.server.control(route, body);

// Persian and Arabic-Indic digits to ASCII, separators dropped: the number a field shows.
const numberShown = (text) =>
  Number(String(text).replace(/[\u06f0-\u06f9\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) % 16))
    .replace(/[^0-9]/g, ''));

async function click(selector) {
  await page.click(selector);
  await idle();
}

async function signIn() {
  await page.waitForSelector('#login-form');
  await page.fill(LOGIN.username, 'cashier');
  await page.fill(LOGIN.password, 'secret');
  await page.fill(LOGIN.pin, '1234');
  await click('#login-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
  await idle();
}

async function logout() {
  await click('#logout');
  await click('#logout-confirm');
  await page.waitForSelector('#login-form');
}

// The cashier's manual sync from the status dialog; the dialog closes once it has run.
async function syncByHand() {
  await click('#open-status');
  await click('#status-sync');
  await page.waitForSelector('dialog.status-dialog', { state: 'detached' });
  await idle();
}

async function serverTea() {
  const { menu } = await control('menu');
  return menu.find((item) => item.id === TEA);
}

// The tea's price as the menu tab shows it.
async function teaPriceShown() {
  await click('.tabs [data-view="menu"]');
  return numberShown(await page.inputValue(`[data-menu-price="${TEA}"] input[name=price]`));
}

const orderNumbers = () => page.locator('.order-row .order-row-head strong').allTextContents();
const orderCard = (number) =>
  page.locator('.order-row').filter({ has: page.locator('.order-row-head strong', { hasText: number }) });

// A new order of one tea: the price the order form shows for it, and its local number.
async function recordTeaOrder(table) {
  await click('.tabs [data-view="orders"]');
  const before = await orderNumbers();
  await page.selectOption(ORDER_ITEM, String(TEA));
  await click('#order-line-form button[type=submit]');
  const priced = numberShown(await page.textContent('.total-row strong'));
  await page.fill('#order-table', table);
  await click('#submit-order');
  const number = (await orderNumbers()).find((n) => !before.includes(n));
  assert.ok(number, 'the order was recorded');
  return { priced, number };
}

before(async () => {
  session = await startSession({ controlled: true });
  page = session.page;
});

after(async () => {
  await session?.stop();
});

test('an order settled before a logout is still settled after the next sign-in', async () => {
  await signIn();
  const { number } = await recordTeaOrder('2');
  await syncByHand();
  // The server's log moves on a full page between the order's creation and its settlement.
  await control('menu', { id: TEA, price: 45250, times: 100 });
  await orderCard(number).locator('[data-settle-order]').click();
  await idle();
  await syncByHand();
  const settledAtServer = (await control('orders')).orders.filter((o) => o.settled);
  assert.equal(settledAtServer.length, 1);

  await logout();
  await signIn();
  await syncByHand();
  await click('.tabs [data-view="orders"]');
  assert.equal(await orderCard(number).count(), 1);
  assert.equal(await orderCard(number).locator('[data-settle-order]').count(), 0,
               'the order reopened');
  assert.equal(await teaPriceShown(), 45250);
  assert.equal((await serverTea()).price, 45250);
});

test('a sign-in after the menu moved on 150 times keeps the latest price', async () => {
  await logout();
  await control('menu', { id: TEA, price: 45400, times: 150 });
  await signIn();
  await syncByHand();
  const atServer = await serverTea();
  assert.equal(atServer.price, 45400);
  assert.equal(await teaPriceShown(), 45400);
  const { priced, number } = await recordTeaOrder('1');
  assert.equal(priced, 45400);
  assert.match(await orderCard(number).textContent(), new RegExp(money('45,400')));
});

test('the register\'s own accepted price survives a new sign-in read in pages of five', async () => {
  await control('settings', { pull_page_size: 5 });
  await click('.tabs [data-view="menu"]');
  const field = `[data-menu-price="${TEA}"] input[name=price]`;
  await page.fill(field, '50000');
  await page.press(field, 'Enter');
  await idle();
  await page.waitForSelector(`.toast:has-text("${PRICE_QUEUED}")`);
  await syncByHand();
  assert.equal((await serverTea()).price, 50000);

  await logout();
  await signIn();
  await syncByHand();
  assert.equal(await teaPriceShown(), 50000);
  const { priced } = await recordTeaOrder('3');
  assert.equal(priced, 50000);

  // The next change is based on the server's version and accepted.
  await click('.tabs [data-view="menu"]');
  await page.fill(field, '51000');
  await page.press(field, 'Enter');
  await idle();
  await syncByHand();
  assert.equal((await serverTea()).price, 51000);
  const pushed = (await control('pushed')).operations.filter((op) => op.type === 'menu.price');
  assert.equal(pushed.length, 2);
  assert.equal(await page.locator('.status-chip.is-ok').count(), 1);
  await session.screenshots('register-copies-after-relogin');
});
