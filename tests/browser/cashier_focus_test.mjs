// Where the cashier's typing goes on the local tabs, in Chromium against the real command surface
// and the test server (the panel description refused): after a PIN unlock, after logout, after a
// line removed and an invoice recorded from the keyboard, and on opening a tab, the field the
// cashier types into next has the focus, never the page's body. And a menu change made on the
// menu tab shows at once in today's report, not at the next poll.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, fa, quiet } from './support/harness.mjs';

const INVOICE_PERMIT = { offline_profile: 'universal_min',
  offline_allowlist: ['invoice.create', 'expense.create'] };
const FOOD_PERMIT = { offline_profile: 'food_full',
  offline_allowlist: ['order.create', 'expense.create', 'menu.price', 'menu.toggle'] };
const MENU_CHANGES = 'تغییر منو';
const PRICE_AUDIT = 'تغییر قیمت منو';
const QUEUED_SUFFIX = ' در صف';

let session;
let page;

// The focused element: its id, "remove-line" for a line's remove button, or "body".
const focused = () => page.evaluate(() => {
  const active = document.activeElement;
  if (!active || active === document.body) return 'body';
  if (active.hasAttribute('data-remove-line')) return 'remove-line';
  return active.id || active.tagName;
});

async function login(permit) {
  await session.server.control('settings', { permit });
  await page.fill('#login-form input[name=username]', 'cashier');
  await page.fill('#login-form input[name=password]', 'secret');
  await page.fill('#login-form input[name=pin]', '1234');
  await page.press('#login-form input[name=pin]', 'Enter');
  await page.waitForSelector('nav.tabs');
  await quiet(page);
}

async function logout() {
  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForSelector('#login-form');
  await page.waitForFunction(() => document.querySelector('dialog') === null);
  await quiet(page);
}

async function openTab(view) {
  await page.click(`nav.tabs [data-view="${view}"]`);
  await quiet(page);
}

// A line typed as the cashier does: each field in turn, Enter to add it.
async function typeLine(name, price) {
  await page.keyboard.type(name);
  await page.press('#line-name', 'Tab');
  await page.press('#line-qty', 'Tab');
  await page.keyboard.type(price);
  await page.press('#line-unit-price', 'Enter');
  await quiet(page);
}

before(async () => {
  session = await startSession({ clock: true, controlled: true });
  page = session.page;
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
  await page.waitForSelector('#login-form');
  await page.clock.pauseAt(Date.now() + 60_000);
  await login(INVOICE_PERMIT);
});

after(async () => {
  await session?.stop();
});

test('after a PIN unlock, a removed line and a recorded invoice the next line is typed at once', async () => {
  await page.click('#lock');
  await page.waitForSelector('#unlock-form');
  await quiet(page);
  await page.fill('#unlock-pin', '1234');
  await page.press('#unlock-pin', 'Enter');
  await page.waitForSelector('nav.tabs');
  await quiet(page);
  assert.equal(await focused(), 'line-name', 'after the unlock');

  await typeLine('چای', '20000');
  await typeLine('کیک', '35000');
  assert.equal(await focused(), 'line-name');
  await page.focus('[data-remove-line="0"]');
  await page.keyboard.press('Enter');
  await quiet(page);
  assert.equal(await page.locator('[data-remove-line]').count(), 1, 'the line is removed');
  assert.notEqual(await focused(), 'body', 'after a line removed with Enter');

  await page.focus('#submit-invoice');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.toast');
  await quiet(page);
  assert.equal(await page.locator('[data-remove-line]').count(), 0, 'the invoice is recorded');
  assert.equal(await focused(), 'line-name', 'after the invoice is recorded');
  // What the cashier types now is the next invoice's first line.
  await page.keyboard.type('آب');
  assert.equal(await page.inputValue('#line-name'), 'آب');

  await openTab('menu');
  await openTab('cashier');
  assert.equal(await focused(), 'line-name', 'on opening the invoice tab');
});

test('after logout the sign-in form, and on opening the orders and expense tabs their first field', async () => {
  await logout();
  assert.equal(await focused(), 'login-username', 'after logout');

  await login(FOOD_PERMIT);
  assert.equal(await focused(), 'order-menu-item', 'after the sign-in, on the orders tab');
  await openTab('expense');
  assert.equal(await focused(), 'expense-amount', 'on opening the expense tab');
  await openTab('orders');
  assert.equal(await focused(), 'order-menu-item', 'on opening the orders tab');
});

// Today's report card: its menu-change figure and the newest audit row.
const readReport = () => page.evaluate((label) => {
  const card = document.querySelector('.ledger .report-card');
  const stat = [...card.querySelectorAll('.stats > div')]
    .find((d) => d.querySelector('span').textContent === label);
  return {
    changes: [stat.querySelector('strong').textContent, stat.querySelector('small').textContent],
    newest: card.querySelector('.audit-list li .audit-label')?.textContent ?? null,
    detail: card.querySelector('.audit-list li .audit-detail')?.textContent ?? null,
  };
}, MENU_CHANGES);

test('a price changed on the menu tab counts in today\'s report at once', async () => {
  await openTab('history');
  const before = await readReport();
  const report = await session.command('offline_report');
  assert.deepEqual(before.changes, [fa(report.menu_changes_total),
                                    fa(report.menu_changes_pending) + QUEUED_SUFFIX]);

  await openTab('menu');
  const firstId = await page.getAttribute('form[data-menu-price]', 'data-menu-price');
  await page.fill(`form[data-menu-price="${firstId}"] input[name=price]`, '۴۵۰۰۰');
  await page.press(`form[data-menu-price="${firstId}"] input[name=price]`, 'Enter');
  await page.waitForSelector('.toast');
  await quiet(page);

  await openTab('history');
  const after = await readReport();
  assert.deepEqual(after.changes, [fa(report.menu_changes_total + 1),
                                   fa(report.menu_changes_pending + 1) + QUEUED_SUFFIX]);
  assert.equal(after.newest, PRICE_AUDIT);
  // The row names the item as the menu does, not by its id.
  const item = (await session.command('menu')).find((i) => String(i.id) === firstId);
  assert.equal(after.detail, `آیتم \u2068${item.name}\u2069`);
  assert.deepEqual(await session.policyViolations(), []);
});
