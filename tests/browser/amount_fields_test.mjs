// Every amount field of the register's own screens (the quick invoice's unit price and discount,
// the expense amount, the menu price) in Chromium against the real command surface and the test
// server: each amount a cashier may type is either refused with a Persian text, sending
// nothing and keeping what was typed, or read as written, and then what is recorded is that
// figure. A word, a sign, a percent, an exponent or a decimal point is never dropped to give
// another number ("۵۰ هزار" as 50, "12/5" as 125, "-7000" as 7000, "5e3" as 53).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fa } from './support/harness.mjs';
import * as local from './support/local_tabs.mjs';

const WHOLE_ONLY = 'مبلغ باید عدد صحیح و بدون ممیز باشد.';
const DIGITS_ONLY =
  'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.';
const EXPENSE_SAVED = 'هزینه ثبت شد.';
const PRICE_QUEUED = 'قیمت در صف سینک ثبت شد.';
const TOMAN = ' تومان';

// [typed, the refusal shown, or the amount read]
const AMOUNTS = [
  ['۵۰ هزار', DIGITS_ONLY],
  ['12/5', WHOLE_ONLY],
  ['-7000', DIGITS_ONLY],
  ['5e3', DIGITS_ONLY],
  ['10%', DIGITS_ONLY],
  ['5/5', WHOLE_ONLY],
  ['12.5', WHOLE_ONLY],
  ['۱۲٫۵', WHOLE_ONLY],
  ['1,5', DIGITS_ONLY],
  ['۵۰,۰۰۰', 50000],
  ['٧٠٠٠', 7000],
  ['12500', 12500],
];
const refusedAmounts = AMOUNTS.filter(([, outcome]) => typeof outcome === 'string');
const readAmounts = AMOUNTS.filter(([, outcome]) => typeof outcome === 'number');
const grouped = (amount) => fa(amount.toLocaleString('en-US'));

const INVOICE_PERMIT = { offline_profile: 'universal_min',
  offline_allowlist: ['invoice.create', 'expense.create'] };
const FOOD_PERMIT = { offline_profile: 'food_full',
  offline_allowlist: ['order.create', 'menu.price', 'menu.toggle'] };

let session;
let page;
const sent = [];
const commandsSent = (name) => sent.filter((c) => c.name === name);
const toastAfter = (action) => local.toastAfter(page, action);

const invoiceRows = () => page.evaluate(() =>
  [...document.querySelectorAll('.line-editor table.lines tbody tr')]
    .map((tr) => [...tr.querySelectorAll('td')].slice(0, 3).map((td) => td.textContent))
    .filter((cells) => cells.length === 3));

const lineForm = () => page.evaluate(() => {
  const f = document.querySelector('#line-form');
  return { unit_price: f.unit_price.value, discount: f.discount.value };
});

before(async () => {
  session = await local.openLocalTabs({ printer: true });
  page = session.page;
  page.on('request', (request) => {
    if (request.url().endsWith('/__command')) sent.push(JSON.parse(request.postData()));
  });
  await local.signIn(session, INVOICE_PERMIT);
});

after(async () => {
  await session?.stop();
});

test('the quick invoice\'s unit price and discount: refused, or read and recorded as typed', async () => {
  // [field, the other field's text, the line a read amount gives (name, qty, amount shown),
  //  the recorded line's {unit_price, discount}]
  const fields = [
    ['unit_price', '۰', (n) => grouped(n) + TOMAN, (n) => ({ unit_price: n, discount: 0 })],
    ['discount', '۶۰,۰۰۰', (n) => grouped(60000 - n) + TOMAN,
     (n) => ({ unit_price: 60000, discount: n })],
  ];
  const expected = [];
  for (const [field, other, shown, stored] of fields) {
    const otherField = field === 'unit_price' ? 'discount' : 'unit_price';
    for (const [typed, outcome] of AMOUNTS) {
      const label = `${field} ${typed}`;
      const before = await invoiceRows();
      await page.fill('#line-form input[name=name]', 'نان');
      await page.fill(`#line-form input[name=${otherField}]`, other);
      await page.fill(`#line-form input[name=${field}]`, typed);
      if (typeof outcome === 'string') {
        const toast = await toastAfter(() => page.click('#line-form button[type=submit]'));
        assert.deepEqual(toast, { text: outcome, error: true }, label);
        assert.deepEqual(await invoiceRows(), before, label);
        // What was typed stays, its digits drawn in Persian.
        assert.equal((await lineForm())[field], fa(typed), label);
      } else {
        await page.click('#line-form button[type=submit]');
        await page.waitForFunction((n) =>
          document.querySelectorAll('.line-editor table.lines tbody tr').length === n,
        before.length + 1);
        assert.deepEqual((await invoiceRows()).at(-1), ['نان', fa(1), shown(outcome)], label);
        expected.push({ name: 'نان', qty: 1, ...stored(outcome) });
      }
    }
  }
  await local.clearToast(page);
  await session.screenshots('amounts-invoice-lines');

  // What is recorded is what the lines showed.
  assert.equal(commandsSent('create_invoice').length, 0);
  const answer = page.waitForResponse((response) => response.url().endsWith('/__command')
    && JSON.parse(response.request().postData()).name === 'create_invoice');
  await page.click('#submit-invoice');
  const { value } = await (await answer).json();
  const [{ args }] = commandsSent('create_invoice');
  assert.deepEqual(args.items, expected);
  const payload = JSON.parse(value.document.payload);
  assert.deepEqual(payload.items.map((item) => [item.unit_price, item.discount]),
                   expected.map((line) => [line.unit_price, line.discount]));
  const total = expected.reduce((sum, line) => sum + line.unit_price - line.discount, 0);
  assert.equal(payload.total, total);
  await page.waitForFunction(() => document.querySelector('.toast')?.textContent.startsWith('فاکتور '));
});

test('the expense amount: refused with nothing recorded, or recorded as typed', async () => {
  await page.click('nav.tabs [data-view="cashier"]');
  for (const [typed, refusal] of refusedAmounts) {
    await page.fill('#expense-form input[name=amount]', typed);
    await page.fill('#expense-form input[name=category]', 'خرید');
    const toast = await toastAfter(() => page.click('#expense-form button[type=submit]'));
    assert.deepEqual(toast, { text: refusal, error: true }, typed);
    assert.equal(await page.inputValue('#expense-form input[name=amount]'), fa(typed), typed);
  }
  assert.equal(commandsSent('create_expense').length, 0);
  await page.fill('#expense-form input[name=amount]', '۵۰ هزار');
  await session.screenshots('amounts-expense-refused');

  for (const [typed, amount] of readAmounts) {
    const count = commandsSent('create_expense').length;
    await page.fill('#expense-form input[name=amount]', typed);
    await page.fill('#expense-form input[name=category]', 'خرید');
    const toast = await toastAfter(() => page.click('#expense-form button[type=submit]'));
    assert.deepEqual(toast, { text: EXPENSE_SAVED, error: false }, typed);
    const sentNow = commandsSent('create_expense');
    assert.equal(sentNow.length, count + 1, typed);
    assert.equal(sentNow.at(-1).args.amount, amount, typed);
  }
  const { documents } = await session.command('today');
  const expenses = documents.filter((d) => d.kind === 'expense');
  assert.deepEqual(expenses.map((d) => d.total_label).sort(),
                   readAmounts.map(([, amount]) => grouped(amount) + TOMAN).sort());
});

test('the menu price: refused with nothing queued, or queued and shown as typed', async () => {
  await local.signOut(page);
  await local.signIn(session, FOOD_PERMIT);
  await page.click('nav.tabs [data-view="menu"]');
  const id = await page.getAttribute('form[data-menu-price]', 'data-menu-price');
  const field = `form[data-menu-price="${id}"] input[name=price]`;
  const button = `form[data-menu-price="${id}"] button`;
  const storedPrice = async () =>
    (await session.command('menu')).find((item) => String(item.id) === id).price;
  const original = await storedPrice();
  for (const [typed, refusal] of refusedAmounts) {
    await page.fill(field, typed);
    const toast = await toastAfter(() => page.click(button));
    assert.deepEqual(toast, { text: refusal, error: true }, typed);
    assert.equal(await page.inputValue(field), fa(typed), typed);
  }
  assert.equal(commandsSent('update_menu_price').length, 0);
  assert.equal(await storedPrice(), original);
  await page.fill(field, '-7000');
  await session.screenshots('amounts-menu-price-refused');

  for (const [typed, amount] of readAmounts) {
    await page.fill(field, typed);
    const toast = await toastAfter(() => page.click(button));
    assert.deepEqual(toast, { text: PRICE_QUEUED, error: false }, typed);
    assert.equal(commandsSent('update_menu_price').at(-1).args.price, amount, typed);
    assert.equal(await storedPrice(), amount, typed);
    assert.equal(await page.inputValue(field), grouped(amount), typed);
  }
});
