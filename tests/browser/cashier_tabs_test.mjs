// The local cashier tabs in Chromium against the real command surface and the test server, with
// the panel description refused so that the register falls back to them: the tab set for each
// permit, a quick invoice typed in Persian and Arabic-Indic digits, recorded, listed and sent
// to the capture printer, an expense, and the menu's price and availability queued for
// synchronisation.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fa, holdAnswer, inPage as runInPage, settle } from './support/harness.mjs';
import * as local from './support/local_tabs.mjs';

const TABS = { cashier: 'فاکتور', orders: 'سفارش', expense: 'هزینه', menu: 'منو', history: 'امروز' };
const QUICK_INVOICE = 'فاکتور فروش سریع';
const EXPENSE_HEADING = 'ثبت هزینه';
const INVOICE_BLOCKED = 'ثبت فاکتور در مجوز آفلاین این دستگاه نیست.';
const EXPENSE_BLOCKED = 'ثبت هزینه در مجوز آفلاین این دستگاه نیست.';
const ORDERS_BLOCKED = 'ثبت سفارش در مجوز آفلاین این دستگاه نیست.';
const MENU_BLOCKED = 'تغییر منو فقط برای پروفایل کامل خوراک و با مجوز سرور فعال است.';
const MENU_EMPTY = 'منویی برای نمایش نیست؛ برای دریافت منو آنلاین شوید.';
const MENU_HEADING = 'منوی آفلاین';
const TODAY_HEADING = 'دفتر امروز';
const NO_LINES = 'هنوز قلمی افزوده نشده است.';
const LINE_INCOMPLETE = 'نام، تعداد و قیمت قلم را کامل کنید.';
const WHOLE_ONLY = 'مبلغ باید عدد صحیح و بدون ممیز باشد.';
const QTY_UNREADABLE = 'تعداد باید عدد باشد؛ ممیز را با «/» یا «.» بنویسید.';
const inactive = (name) => `«${name}» غیرفعال است.`;
const NOT_PRINTED = ' ثبت شد؛ چاپگر در دسترس نیست.';
const PRINTED = ' ثبت و به چاپگر ارسال شد.';
const EXPENSE_INVALID = 'مبلغ هزینه باید بیشتر از صفر باشد.';
const EXPENSE_SAVED = 'هزینه ثبت شد.';
const PRICE_INVALID = 'قیمت باید بیشتر از صفر باشد.';
const PRICE_QUEUED = 'قیمت در صف سینک ثبت شد.';
const TOGGLE_QUEUED = 'وضعیت آیتم در صف سینک ثبت شد.';
const LOGGED_OUT = 'از حساب خارج شدید.';
const PRINT_SENT = 'رسید به چاپگر ارسال شد.';
const TOMAN = ' تومان';

const INVOICE_PERMIT = { offline_profile: 'universal_min',
  offline_allowlist: ['invoice.create', 'expense.create'] };
const FOOD_PERMIT = { offline_profile: 'food_full',
  offline_allowlist: ['invoice.create', 'order.create', 'menu.price', 'menu.toggle'] };

let session;
let page;
const sent = [];
const commandsSent = (name) => sent.filter((c) => c.name === name);

const inPage = (fn, arg) => runInPage(page, fn, arg);

// What the cashier sees of the tabs: the tab bar, the headings, the notices, the toast.
function readTabs() {
  return page.evaluate(() => {
    const all = (s) => [...document.querySelectorAll(s)];
    const toast = document.querySelector('.toast');
    return {
      tabs: all('nav.tabs .tab').map((t) => (t.classList.contains('active') ? '*' : '') +
        t.textContent.trim()),
      headings: all('main.content h2').map((h) => h.textContent),
      blocked: all('main.content .blocked span').map((s) => s.textContent),
      muted: all('main.content p.muted').map((p) => p.textContent),
      toast: toast ? { text: toast.textContent, error: toast.classList.contains('error') } : null,
      chip: document.querySelector('#open-status')?.textContent ?? null,
    };
  });
}

function readLines() {
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll('.line-editor table.lines tbody tr')].map((tr) =>
      [...tr.querySelectorAll('td')].slice(0, 3).map((td) => td.textContent)),
    total: document.querySelector('.line-editor .total-row strong')?.textContent,
    submitDisabled: document.querySelector('#submit-invoice')?.disabled,
  }));
}

const clearToast = () => local.clearToast(page);
const toastAfter = (action) => local.toastAfter(page, action);
const login = (permit) => local.signIn(session, permit);

async function addLine(name, qty, price, discount) {
  await page.fill('#line-form input[name=name]', name);
  if (qty !== undefined) await page.fill('#line-form input[name=qty]', qty);
  await page.fill('#line-form input[name=unit_price]', price);
  if (discount !== undefined) await page.fill('#line-form input[name=discount]', discount);
  await page.click('#line-form button[type=submit]');
}

before(async () => {
  // Without a panel description the register works through the local tabs.
  session = await local.openLocalTabs({ printer: true });
  page = session.page;
  page.on('request', (request) => {
    if (request.url().endsWith('/__command')) sent.push(JSON.parse(request.postData()));
  });
  await login(INVOICE_PERMIT);
});

after(async () => {
  await session?.stop();
});

test('the tabs each permit offers, and what stands in for a refused form', async () => {
  const cases = [
    { name: 'the full food profile refuses the invoice it names', lease: { profile: 'food_full',
        allowlist: ['invoice.create', 'order.create', 'expense.create'] },
      tabs: ['*' + TABS.orders, TABS.expense, TABS.menu, TABS.history], view: 'orders' },
    { name: 'the full food profile with the expense alone opens on it', lease: {
        profile: 'food_full', allowlist: ['invoice.create', 'expense.create'] },
      tabs: ['*' + TABS.expense, TABS.menu, TABS.history], headings: [EXPENSE_HEADING],
      blocked: [], view: 'expense' },
    { name: 'invoice without expense', lease: { profile: 'universal_min',
        allowlist: ['invoice.create'] },
      tabs: ['*' + TABS.cashier, TABS.menu, TABS.history],
      headings: [QUICK_INVOICE, EXPENSE_HEADING], blocked: [EXPENSE_BLOCKED] },
    { name: 'orders without invoice open on the orders tab', lease: { profile: 'food_full',
        allowlist: ['order.create', 'expense.create'] },
      tabs: ['*' + TABS.orders, TABS.expense, TABS.menu, TABS.history], view: 'orders' },
    { name: 'neither: the orders tab explains', lease: { profile: 'food_full', allowlist: [] },
      tabs: [TABS.menu, TABS.history], blocked: [ORDERS_BLOCKED], view: 'orders' },
    { name: 'no permit at all', lease: null,
      tabs: [TABS.menu, TABS.history], blocked: [ORDERS_BLOCKED], view: 'orders' },
    { name: 'menu outside the full food profile', lease: { profile: 'universal_min',
        allowlist: ['invoice.create'] }, open: 'menu',
      tabs: [TABS.cashier, '*' + TABS.menu, TABS.history], headings: [], blocked: [MENU_BLOCKED] },
    { name: 'menu of the full food profile without items', lease: { profile: 'food_full',
        allowlist: [] }, open: 'menu', menu: [],
      tabs: ['*' + TABS.menu, TABS.history], headings: [], blocked: [], muted: [MENU_EMPTY] },
  ];
  const real = await inPage((m) => ({ status: m.uiState.status, menu: m.uiState.menu }));
  try {
    for (const c of cases) {
      const view = await inPage((m, c) => {
        m.uiState.status = { ...m.uiState.status, lease: c.lease };
        if (c.menu) m.uiState.menu = c.menu;
        m.uiState.view = c.open ?? 'cashier';
        m.renderApp();
        return m.uiState.view;
      }, c);
      const seen = await readTabs();
      assert.deepEqual(seen.tabs, c.tabs, c.name);
      if (c.headings) assert.deepEqual(seen.headings, c.headings, c.name);
      if (c.blocked) assert.deepEqual(seen.blocked, c.blocked, c.name);
      if (c.muted) assert.deepEqual(seen.muted, c.muted, c.name);
      assert.equal(view, c.view ?? c.open ?? 'cashier', c.name);
      await inPage((m, r) => { m.uiState.menu = r.menu; }, real);
    }
  } finally {
    await inPage((m, r) => {
      m.uiState.status = r.status;
      m.uiState.menu = r.menu;
      m.uiState.view = 'cashier';
      m.renderApp();
    }, real);
  }
});

test('quick invoice: lines typed in Persian and Arabic-Indic digits, checked, kept across a lock', async () => {
  assert.deepEqual(await readLines(),
    { rows: [[NO_LINES]], total: fa(0) + TOMAN, submitDisabled: true });

  await addLine('چای', '۲.۵', '۴۰۰۰۰');
  await addLine('کیک', '٣', '15000', '٥٠٠٠');
  // A price with a decimal point is refused, not read as 125.
  assert.deepEqual(await toastAfter(() => addLine('آب', undefined, '12.5')),
                   { text: WHOLE_ONLY, error: true });
  assert.equal((await readLines()).rows.length, 2);
  await addLine('آب', undefined, '۱۲۵');
  assert.deepEqual(await readLines(), {
    rows: [['چای', '۲٫۵', '۱۰۰,۰۰۰' + TOMAN], ['کیک', '۳', '۴۰,۰۰۰' + TOMAN],
           ['آب', '۱', '۱۲۵' + TOMAN]],
    total: '۱۴۰,۱۲۵' + TOMAN,
    submitDisabled: false,
  });
  // The form is back at its first values.
  assert.deepEqual(await page.evaluate(() => {
    const f = document.querySelector('#line-form');
    return [f.name.value, f.qty.value, f.unit_price.value, f.discount.value];
  }), ['', '۱', '', '۰']);

  for (const [name, qty, price, text] of [['   ', '1', '100', LINE_INCOMPLETE],
                                          ['نان', '1.2.3', '100', QTY_UNREADABLE],
                                          ['نان', '۰', '100', LINE_INCOMPLETE],
                                          ['نان', '1', '۰', LINE_INCOMPLETE]]) {
    const toast = await toastAfter(() => addLine(name, qty, price));
    assert.deepEqual(toast, { text, error: true }, `${name}|${qty}|${price}`);
  }
  assert.equal((await readLines()).rows.length, 3);

  await page.click('[data-remove-line="2"]');
  assert.deepEqual((await readLines()).rows.map((r) => r[0]), ['چای', 'کیک']);

  // The lines wait through a lock.
  await page.click('#lock');
  await page.fill('#unlock-form input[name=pin]', '1234');
  await page.click('#unlock-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
  assert.deepEqual((await readLines()).rows.map((r) => r[0]), ['چای', 'کیک']);
  await clearToast();
  await session.screenshots('tabs-cashier');
});

test('quick invoice: an empty quantity is one, an empty price the menu item\'s, a bad quantity refused', async () => {
  const [item] = await inPage((m) => m.uiState.menu.filter((i) => i.is_active === true));
  const price = fa(Number(item.price).toLocaleString('en-US')) + TOMAN;
  for (const [qty, text] of [['abc', QTY_UNREADABLE], ['0', LINE_INCOMPLETE]]) {
    const toast = await toastAfter(() => addLine(item.name, qty, ''));
    assert.deepEqual(toast, { text, error: true }, qty);
  }
  assert.equal((await readLines()).rows.length, 2);
  await addLine(item.name, '', '');
  // The name field has the focus again for the next item.
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'line-name');
  await addLine(item.name, '۲', '', '');
  const { rows } = await readLines();
  assert.deepEqual(rows.slice(2), [[item.name, fa(1), price],
                                   [item.name, fa(2), fa((2 * item.price).toLocaleString('en-US')) + TOMAN]]);
  await page.click('[data-remove-line="3"]');
  await page.click('[data-remove-line="2"]');
  assert.deepEqual((await readLines()).rows.map((r) => r[0]), ['چای', 'کیک']);
  // An added line started the form again.
  assert.deepEqual(await page.evaluate(() => {
    const f = document.querySelector('#line-form');
    return [f.name.value, f.qty.value, f.unit_price.value, f.discount.value];
  }), ['', '۱', '', '۰']);
  await clearToast();
});

test('quick invoice: a quantity is read as typed or refused; an inactive item has no menu price', async () => {
  const [off] = await inPage((m) => m.uiState.menu.filter((i) => i.is_active === false));
  assert.ok(off, 'the menu has an inactive item');
  const form = () => page.evaluate(() => {
    const f = document.querySelector('#line-form');
    return [f.name.value, f.qty.value, f.unit_price.value];
  });
  const cases = [
    // [name, qty, price, the line added (name, quantity, amount) or the refusal]
    ['نان', '2/5', '1000', { row: ['نان', '۲٫۵', '۲,۵۰۰' + TOMAN] }],
    ['نان', '1,5', '1000', { refusal: QTY_UNREADABLE }],
    ['نان', '1e3', '1000', { refusal: QTY_UNREADABLE }],
    ['نان', '۲ و نیم', '1000', { refusal: QTY_UNREADABLE }],
    ['نان', '-2', '1000', { refusal: LINE_INCOMPLETE }],
    // An inactive item is not sold, at its menu price or at a typed one.
    [off.name, '1', '', { refusal: inactive(off.name) }],
    [off.name, '1', '7000', { refusal: inactive(off.name) }],
  ];
  const before = (await readLines()).rows;
  const added = [];
  for (const [name, qty, price, outcome] of cases) {
    if (outcome.refusal) {
      const toast = await toastAfter(() => addLine(name, qty, price));
      assert.deepEqual(toast, { text: outcome.refusal, error: true }, `${name}|${qty}|${price}`);
      // Nothing typed is lost; its digits show in Persian.
      assert.deepEqual(await form(), [name, fa(qty), fa(price)], `${name}|${qty}|${price}`);
    } else {
      await addLine(name, qty, price);
      added.push(outcome.row);
    }
    assert.deepEqual((await readLines()).rows, [...before, ...added], `${name}|${qty}|${price}`);
  }
  for (let at = added.length; at > 0; at -= 1) {
    await page.click(`[data-remove-line="${before.length + at - 1}"]`);
  }
  await clearToast();
});

test('quick invoice: a double click on the add button adds the line once', async () => {
  const before = (await readLines()).rows;
  await page.fill('#line-form input[name=name]', 'نان');
  await page.fill('#line-form input[name=unit_price]', '3000');
  await clearToast();
  await page.dblclick('#line-form button[type=submit]');
  await settle(page);
  assert.deepEqual((await readLines()).rows, [...before, ['نان', '۱', '۳,۰۰۰' + TOMAN]]);
  assert.equal((await readTabs()).toast, null);
  await page.click(`[data-remove-line="${before.length}"]`);
});

test('the invoice is recorded, listed and printed from its own answer even when the ledger fails to reload', async () => {
  await page.selectOption('#payment-method', 'card');
  // Today's ledger refuses once; the recorded invoice must still be printed.
  await inPage((m) => {
    const today = m.commands.today;
    m.commands.today = () => {
      m.commands.today = today;
      return Promise.reject({ message: 'ledger down', code: 'storage' });
    };
  });
  await clearToast();
  await page.click('#submit-invoice');
  await page.waitForFunction(() => document.querySelector('.toast')?.textContent.startsWith('فاکتور '));

  const invoices = commandsSent('create_invoice');
  assert.equal(invoices.length, 1);
  assert.deepEqual(invoices[0].args, { paymentMethod: 'card', items: [
    { name: 'چای', qty: 2.5, unit_price: 40000, discount: 0 },
    { name: 'کیک', qty: 3, unit_price: 15000, discount: 5000 }] });
  const { documents } = await session.command('today');
  assert.equal(documents.length, 1);
  const [doc] = documents;
  assert.equal(doc.kind, 'invoice');
  assert.equal(doc.total_label, '۱۴۰,۰۰۰' + TOMAN);

  // The receipt the answer carried reached the printer; it was not asked for a second time.
  assert.deepEqual(commandsSent('receipt'), []);
  assert.equal((await session.printer.waitForJobs(1)).length, 1);
  assert.deepEqual((await readTabs()).toast,
    { text: 'فاکتور ' + '\u2066' + doc.local_number + '\u2069' + PRINTED, error: false });
  assert.deepEqual(await readLines(),
    { rows: [[NO_LINES]], total: fa(0) + TOMAN, submitDisabled: true });
  assert.equal(await page.inputValue('#payment-method'), 'cash');

  // The today tab lists it with a reprint button once the ledger reloads (the poll's work).
  await inPage(async (m) => { await m.refreshLedger(); m.renderApp(); });
  await page.click('nav.tabs [data-view="history"]');
  const row = await page.evaluate(() => [...document.querySelectorAll('.ledger table.lines tbody tr td')]
    .map((td) => td.textContent));
  assert.deepEqual(row.slice(0, 5), [doc.local_number, 'فاکتور', doc.total_label, doc.time_label,
    'در انتظار سینک']);
  assert.equal(await page.getAttribute('.ledger [data-print]', 'data-print'), doc.client_uuid);
  assert.deepEqual(await toastAfter(() => page.click('.ledger [data-print]')),
    { text: PRINT_SENT, error: false });
  // The reprint asks for the document's receipt and prints the very same job.
  assert.deepEqual(commandsSent('receipt').map((c) => c.args.clientUuid), [doc.client_uuid]);
  const jobs = await session.printer.waitForJobs(2);
  assert.equal(jobs.length, 2);
  assert.ok(jobs[1].equals(jobs[0]), 'the reprint matches the receipt printed at the sale');
});

test('an invoice recorded while the printer fails keeps its record and names its number', async () => {
  await page.click('nav.tabs [data-view="cashier"]');
  await addLine('نان', undefined, '5000');
  await inPage((m) => {
    const printRaster = m.commands.printRaster;
    m.commands.printRaster = () => {
      m.commands.printRaster = printRaster;
      return Promise.reject({ message: 'printer off', code: 'printer' });
    };
  });
  const toast = await toastAfter(() => page.click('#submit-invoice'));
  const { documents } = await session.command('today');
  assert.equal(documents.length, 2);
  const newest = documents.find((d) => d.total_label === '۵,۰۰۰' + TOMAN);
  assert.deepEqual(toast, { text: 'فاکتور ' + '\u2066' + newest.local_number + '\u2069' + NOT_PRINTED, error: true });
  assert.deepEqual((await readLines()).rows, [[NO_LINES]]);
  assert.equal(session.printer.jobs().length, 2);
});

test('an expense is checked, recorded and counted in today\'s ledger', async () => {
  await page.click('nav.tabs [data-view="cashier"]');
  await page.fill('#expense-form input[name=amount]', '۰');
  await page.fill('#expense-form input[name=category]', 'خرید');
  const refused = await toastAfter(() => page.click('#expense-form button[type=submit]'));
  assert.deepEqual(refused, { text: EXPENSE_INVALID, error: true });
  assert.equal(commandsSent('create_expense').length, 0);

  // The refusal's toast redrew the page: the fields are typed again.
  await page.fill('#expense-form input[name=amount]', '۲۵۰۰۰');
  await page.fill('#expense-form input[name=category]', 'خرید');
  await page.fill('#expense-form input[name=description]', 'شیر');
  const saved = await toastAfter(() => page.click('#expense-form button[type=submit]'));
  assert.deepEqual(saved, { text: EXPENSE_SAVED, error: false });
  assert.deepEqual(commandsSent('create_expense')[0].args,
    { amount: 25000, category: 'خرید', description: 'شیر' });
  assert.equal(await page.inputValue('#expense-form input[name=amount]'), '');

  await page.click('nav.tabs [data-view="history"]');
  const stats = await page.evaluate(() => [...document.querySelectorAll('.ledger .stats > div')]
    .map((d) => [...d.children].map((c) => c.textContent)));
  assert.deepEqual(stats.slice(0, 2), [['فاکتور', fa(2), '۱۴۵,۰۰۰' + TOMAN],
                                       ['هزینه', fa(1), '۲۵,۰۰۰' + TOMAN]]);
  const kinds = await page.evaluate(() => [...document.querySelectorAll('.ledger table.lines tbody tr')]
    .map((tr) => [tr.children[1].textContent, tr.querySelector('[data-print]') !== null]));
  assert.deepEqual(kinds.sort(), [['فاکتور', true], ['فاکتور', true], ['هزینه', false]]);
  const headings = (await readTabs()).headings;
  assert.equal(headings[0], TODAY_HEADING);
  await session.screenshots('tabs-today');
});

test('unsent work belongs to its cashier: another cashier starts clean, its cashier finds it again', async () => {
  await page.click('nav.tabs [data-view="cashier"]');
  // What the first cashier leaves unsent.
  await addLine('نان', '1', '5000');
  await page.selectOption('#payment-method', 'card');
  await page.fill('#expense-form input[name=amount]', '۳۰۰۰۰');
  const work = () => page.evaluate(() => ({
    who: document.querySelector('header.topbar')?.textContent.includes('Second Cashier')
      ? 'second' : 'first',
    lines: [...document.querySelectorAll('.line-editor table.lines tbody tr')]
      .map((tr) => tr.querySelector('td').textContent),
    payment: document.querySelector('#payment-method')?.value,
    expense: document.querySelector('#expense-form input[name=amount]')?.value,
  }));
  const first = { who: 'first', lines: ['نان'], payment: 'card', expense: '۳۰۰۰۰' };
  const clean = { who: 'second', lines: [NO_LINES], payment: 'cash', expense: '' };
  assert.deepEqual(await work(), first);

  const lock = async () => {
    await page.click('#lock');
    await page.waitForSelector('#unlock-form');
  };
  const unlock = async (userId, pin) => {
    await page.click(`[data-cashier="${userId}"]`);
    await page.fill('#unlock-form input[name=pin]', pin);
    await page.click('#unlock-form button[type=submit]');
    await page.waitForSelector('nav.tabs');
  };
  // Another cashier signs in on the locked register: nothing of the first one's is on screen.
  await lock();
  await page.click('#show-login');
  await page.fill('#login-form input[name=username]', 'cashier2');
  await page.fill('#login-form input[name=password]', 'secret2');
  await page.fill('#login-form input[name=pin]', '5678');
  await page.click('#login-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
  assert.deepEqual(await work(), clean);
  await clearToast();
  await session.screenshots('tabs-second-cashier');
  await addLine('آب', '1', '2000');

  // The first cashier unlocks and finds the work as left; the second one's waits for her.
  await lock();
  await unlock(7, '1234');
  assert.deepEqual(await work(), first);
  await lock();
  await unlock(8, '5678');
  assert.deepEqual(await work(), { ...clean, lines: ['آب'] });
  await page.click('[data-remove-line="0"]');

  // Recorded by its own cashier, with the method that cashier chose.
  await lock();
  await unlock(7, '1234');
  await clearToast();
  const answer = page.waitForResponse((response) => response.url().endsWith('/__command')
    && JSON.parse(response.request().postData()).name === 'create_invoice');
  await page.click('#submit-invoice');
  const { value } = await (await answer).json();
  await page.waitForFunction(() => document.querySelector('.toast')?.textContent.startsWith('فاکتور '));
  const payload = JSON.parse(value.document.payload);
  assert.deepEqual([value.document.user_id, payload.payment_method,
                    payload.items.map((line) => line.name)],
                   [7, 'card', ['نان']], JSON.stringify(value.document));
  await page.fill('#expense-form input[name=amount]', '');
  await clearToast();
});

test('logout drops unsent lines; the next sign-in starts with none', async () => {
  await page.click('nav.tabs [data-view="cashier"]');
  await addLine('نان', '1', '5000');
  assert.equal((await readLines()).rows.length, 1);
  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForSelector('#login-form');
  assert.equal((await readTabs()).toast?.text, LOGGED_OUT);
  await login(INVOICE_PERMIT);
  assert.deepEqual((await readLines()).rows, [[NO_LINES]]);
  // The menu is changed under the full food profile, which opens on its orders.
  await page.click('#logout');
  await page.click('#logout-confirm');
  await page.waitForSelector('#login-form');
  await login(FOOD_PERMIT);
  assert.deepEqual((await readTabs()).tabs, ['*' + TABS.orders, TABS.menu, TABS.history]);
});

test('menu tab: a price and a toggle are queued; an emptied or zero price is refused', async () => {
  await page.click('nav.tabs [data-view="menu"]');
  assert.equal((await readTabs()).headings[0], MENU_HEADING);
  const pending = () => inPage((m) => m.uiState.status.pending_operations);
  const before = await pending();
  const firstId = await page.getAttribute('form[data-menu-price]', 'data-menu-price');
  const priceField = `form[data-menu-price="${firstId}"] input[name=price]`;
  const priceButton = `form[data-menu-price="${firstId}"] button`;

  for (const typed of ['', '۰']) {
    await page.fill(priceField, typed);
    const toast = await toastAfter(() => page.click(priceButton));
    assert.deepEqual(toast, { text: PRICE_INVALID, error: true }, JSON.stringify(typed));
  }
  assert.equal(commandsSent('update_menu_price').length, 0);
  assert.equal(await pending(), before);

  await page.fill(priceField, '۴۵۰۰۰');
  assert.deepEqual(await toastAfter(() => page.click(priceButton)),
    { text: PRICE_QUEUED, error: false });
  // The saved price is drawn grouped, like every amount.
  assert.equal(await page.inputValue(priceField), '۴۵,۰۰۰');
  assert.equal(await pending(), before + 1);
  assert.match((await readTabs()).chip, new RegExp(`، ${fa(before + 1)} عملیات در صف$`));

  const toggle = `[data-menu-toggle="${firstId}"]`;
  assert.equal(await page.getAttribute(toggle, 'data-active'), 'true');
  assert.deepEqual(await toastAfter(() => page.click(toggle)),
    { text: TOGGLE_QUEUED, error: false });
  assert.equal(await page.getAttribute(toggle, 'data-active'), 'false');
  assert.equal(await page.textContent(toggle), 'غیرفعال');
  assert.equal(await page.evaluate((s) => document.querySelector(s).closest('tr').className, toggle),
    'inactive');
  assert.equal(await pending(), before + 2);

  const item = (await session.command('menu')).find((i) => String(i.id) === firstId);
  assert.deepEqual([item.price, item.is_active], [45000, false]);
  await session.screenshots('tabs-menu');
  assert.deepEqual(session.consoleErrors.filter((e) => !/503|Failed to load/.test(e)), []);
  assert.deepEqual(await session.policyViolations(), []);
});

test('menu tab: a price typed anew while the last one is queued stays as typed', async () => {
  await page.click('nav.tabs [data-view="menu"]');
  const id = await page.getAttribute('form[data-menu-price]', 'data-menu-price');
  const field = `form[data-menu-price="${id}"] input[name=price]`;
  await page.fill(field, '۵۰۰۰۰');
  const held = await holdAnswer(page, 'update_menu_price');
  await clearToast();
  await page.click(`form[data-menu-price="${id}"] button`);
  await held.answered;
  await page.fill(field, '۵۵۰۰۰');
  held.release();
  await page.waitForSelector('.toast');
  assert.deepEqual((await readTabs()).toast, { text: PRICE_QUEUED, error: false });
  assert.equal(await page.inputValue(field), '۵۵۰۰۰');
  const item = (await session.command('menu')).find((i) => String(i.id) === id);
  assert.equal(item.price, 50000);
});
