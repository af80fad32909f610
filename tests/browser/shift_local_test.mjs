// A cashier's shift on the local tabs and the lock screen, in Chromium against the real command
// surface and the test server, with no panel description: typing goes to the first field, what
// is typed or chosen survives every redraw (a toast, the poll, a line added, another tab), a
// pressed button shows at once that it runs, the offline report counts what was just recorded,
// the browser's English bubbles never show, a double click queues one menu change, and logout
// ends every draft of the session. The quick invoice is worked under a permit of the minimal
// profile, the orders and the menu under one of the full food profile (which refuses every quick
// invoice); the cashier signs in again when the permit changes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startSession, inPage as runInPage, quiet, holdAnswer, fa, waitForToast,
} from './support/harness.mjs';

const INVOICE_PERMIT = {
  offline_profile: 'universal_min',
  offline_allowlist: ['invoice.create', 'expense.create'],
};
const FOOD_PERMIT = {
  offline_profile: 'food_full',
  offline_allowlist: ['order.create', 'order.update', 'order.settle', 'order.status',
                      'expense.create', 'menu.price', 'menu.toggle'],
};
const FIELD_REQUIRED = 'این فیلد را پر کنید.';
const EXPENSE_SAVED = 'هزینه ثبت شد.';
const SEND_WAITS = 'ارسال قبلی این فرم هنوز پاسخ نگرفته است؛ پس از پاسخ آن دوباره بفرستید.';
const TOGGLE_QUEUED = 'وضعیت آیتم در صف سینک ثبت شد.';
const NEW_ORDER = 'سفارش جدید';
const EDIT_ORDER = 'ویرایش سفارش';
// A wrong PIN's refusal names whose PIN it was.
const WRONG_PIN = 'PIN \u2068«Test Cashier»\u2069 نادرست است.';

// The fields by the names their forms give them.
const LOGIN = {
  username: '#login-form input[name=username]',
  password: '#login-form input[name=password]',
  pin: '#login-form input[name=pin]',
};
const UNLOCK_PIN = '#unlock-form input[name=pin]';
const LINE = {
  name: '#line-form input[name=name]',
  qty: '#line-form input[name=qty]',
  price: '#line-form input[name=unit_price]',
  discount: '#line-form input[name=discount]',
};
const EXPENSE = {
  amount: '#expense-form input[name=amount]',
  category: '#expense-form input[name=category]',
  description: '#expense-form input[name=description]',
};
const ORDER_QTY = '#order-line-form input[name=qty]';
const ORDER_ITEM = '#order-line-form select[name=menu_item]';

let session;
let page;
const sent = [];
const inPage = (fn, arg) => runInPage(page, fn, arg);
const commandsSent = (name) => sent.filter((c) => c.name === name);
const idle = () => quiet(page);

async function click(selector) {
  await page.click(selector);
  await idle();
}

async function showTab(view) {
  await click(`.tabs [data-view="${view}"]`);
}

async function signIn() {
  await page.fill(LOGIN.username, 'cashier');
  await page.fill(LOGIN.password, 'secret');
  await page.fill(LOGIN.pin, '1234');
  await click('#login-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
}

// Signs out and in again under `permit`, as after the server issued the device another one.
async function signInUnder(permit) {
  await click('#logout');
  await click('#logout-confirm');
  await page.waitForSelector('#login-form');
  await session.server.control('settings', { permit });
  await signIn();
}

async function addInvoiceLine(name, price) {
  await page.fill(LINE.name, name);
  await page.fill(LINE.price, price);
  await click('#line-form button[type=submit]');
}

async function addOrderLine() {
  await page.selectOption(ORDER_ITEM, { index: 1 });
  await click('#order-line-form button[type=submit]');
}

before(async () => {
  session = await startSession({ clock: true, controlled: true });
  page = session.page;
  page.on('request', (request) => {
    if (request.url().endsWith('/__command')) sent.push(JSON.parse(request.postData()));
  });
  await session.server.control('script', { endpoint: 'panel_bootstrap', action: 'refuse',
    status: 503, code: 'unavailable', message: 'down', sticky: true });
  await session.server.control('settings', { permit: INVOICE_PERMIT });
  await page.waitForSelector('#login-form');
  await page.clock.pauseAt(Date.now() + 60_000);
});

after(async () => {
  await session?.stop();
});

// Whether the element matching `selector` has the focus.
const focused = (selector) =>
  page.evaluate((s) => document.activeElement === document.querySelector(s), selector);

test('typing goes to the first field: the first login, the lock screen, the name after a line', async () => {
  // A fresh device: the first-login form's first field has the focus, so typing lands there.
  await page.keyboard.type('cash');
  const typedAtOnce = await page.inputValue(LOGIN.username);
  await page.fill(LOGIN.username, 'cashier');
  await page.fill(LOGIN.password, 'secret');
  await page.fill(LOGIN.pin, '1234');
  await click('#login-form button[type=submit]');
  await page.waitForSelector('nav.tabs');

  // After "افزودن" the next item's name is typed at once.
  await page.fill(LINE.name, 'چای');
  await page.fill(LINE.price, '40000');
  await page.press(LINE.price, 'Enter');
  await idle();
  await page.keyboard.type('کیک');
  const nameAfterLine = await page.inputValue(LINE.name);
  const lines = await inPage((m) => m.declareDraft('invoice').lines.length);
  await page.fill(LINE.name, '');

  // After "قفل" the PIN field has the focus: the PIN typed at once unlocks.
  await click('#lock');
  await page.waitForSelector('#unlock-form');
  const pinFocused = await focused(UNLOCK_PIN);
  await page.fill(UNLOCK_PIN, '1234');
  await click('#unlock-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
  await inPage((m) => { m.declareDraft('invoice').lines = []; m.renderApp(); });

  assert.deepEqual({ typedAtOnce, nameAfterLine, lines, pinFocused },
                   { typedAtOnce: 'cash', nameAfterLine: 'کیک', lines: 1, pinFocused: true });
});

// Every field and choice of the local tabs, with a value a cashier would type or pick: those of
// the quick-invoice tab under the minimal profile, then those of the orders, expense and menu
// tabs under the full food profile.
const INVOICE_FIELDS = [
  { tab: 'cashier', selector: LINE.name, value: 'نان', inLineForm: true },
  { tab: 'cashier', selector: LINE.qty, value: '۲', inLineForm: true },
  { tab: 'cashier', selector: LINE.price, value: '5000', inLineForm: true },
  { tab: 'cashier', selector: LINE.discount, value: '۱۰۰', inLineForm: true },
  { tab: 'cashier', selector: '#payment-method', choice: 'card' },
  { tab: 'cashier', selector: EXPENSE.amount, value: '۲۰۰۰۰' },
  { tab: 'cashier', selector: EXPENSE.category, value: 'اجاره' },
  { tab: 'cashier', selector: EXPENSE.description, value: 'ماه دوم' },
];
const FOOD_FIELDS = [
  { tab: 'expense', selector: EXPENSE.amount, value: '۲۰۰۰۰' },
  { tab: 'orders', selector: '#order-table', value: '12' },
  { tab: 'orders', selector: '#order-note', value: 'بدون شکر' },
  { tab: 'orders', selector: ORDER_QTY, value: '۳', inLineForm: true },
  { tab: 'orders', selector: ORDER_ITEM, choice: 'second', inLineForm: true },
  { tab: 'orders', selector: '.order-row [data-settle-method]', choice: 'transfer' },
  { tab: 'orders', selector: '.order-row [data-order-status]', choice: 'ready' },
  { tab: 'menu', selector: 'form[data-menu-price] input[name=price]', value: '۹۹۰۰۰' },
];

// What redraws the page under the cashier's fields.
const SOURCES = {
  // The first redraw after typing, which draws the typed field's part of the page anew. The
  // poll holds its redraw while a field has the focus: the cashier has moved on.
  async poll(_tab, selector) {
    await page.evaluate(() => document.activeElement?.blur());
    const field = () => page.locator(selector).first();
    await field().evaluate((element) => { element.__kept = true; });
    await page.clock.runFor(15_000);
    await idle();
    assert.equal(await field().evaluate((element) => element.__kept === true), false,
                 'the poll redrew the typed field');
  },
  async toast() {
    await inPage((m) => m.showToast('پیام دیگری'));
  },
  async 'another tab and back'(tab) {
    await showTab(tab === 'history' ? 'cashier' : 'history');
    await showTab(tab);
  },
  async 'a line added'(tab) {
    if (tab === 'cashier') await addInvoiceLine('آب', '1000');
    if (tab === 'orders') await addOrderLine();
    if (tab === 'menu' || tab === 'expense') {
      await showTab('orders');
      await addOrderLine();
      await showTab(tab);
    }
  },
};

async function fieldValue(selector) {
  return page.locator(selector).first().inputValue();
}

// Fills each field and redraws the page under it in every way; the field keeps its value.
async function keptThroughRedraws(fields) {
  for (const field of fields) {
    await showTab(field.tab);
    const element = page.locator(field.selector).first();
    let expected = field.value;
    if (field.choice === 'second') {
      expected = await element.evaluate((select) => select.options[1].value);
      await element.selectOption(expected);
    } else if (field.choice) {
      expected = field.choice;
      await element.selectOption(expected);
    } else {
      await element.fill(field.value);
      // A number field shows the digits typed in Persian.
      if (await element.evaluate((input) => ['numeric', 'decimal', 'tel'].includes(input.inputMode))) {
        expected = fa(field.value);
      }
    }
    for (const [source, redraw] of Object.entries(SOURCES)) {
      // A line added starts the line form again, as it should.
      if (source === 'a line added' && field.inLineForm) continue;
      await redraw(field.tab, field.selector);
      assert.equal(await fieldValue(field.selector), expected, `${field.selector} after ${source}`);
    }
  }
}

test('every typed field and choice keeps its value through every redraw', async () => {
  await keptThroughRedraws(INVOICE_FIELDS);
  await inPage((m) => { m.declareDraft('invoice').lines = []; m.renderApp(); });

  await signInUnder(FOOD_PERMIT);
  // One order of today, for the row's choices.
  await showTab('orders');
  await addOrderLine();
  await click('#submit-order');
  await page.waitForSelector('.order-row');
  await keptThroughRedraws(FOOD_FIELDS);

  // What the fields hold is what is sent: the table typed before the items reaches the order.
  await showTab('orders');
  await click('#submit-order');
  const [created] = commandsSent('create_order').slice(-1);
  assert.deepEqual([created.args.table, created.args.note], ['12', 'بدون شکر']);
  // The chosen settle method is the one the order is settled by.
  const uuid = await page.locator('.order-row [data-settle-order]').first().getAttribute('data-settle-order');
  await page.locator(`[data-settle-method="${uuid}"]`).selectOption('card');
  await SOURCES.poll('orders', `[data-settle-method="${uuid}"]`);
  await SOURCES.toast();
  const shown = Number(await page.getAttribute(`[data-settle-order="${uuid}"]`, 'data-shown-total'));
  await click(`[data-settle-order="${uuid}"]`);
  assert.deepEqual(commandsSent('settle_order').at(-1).args,
                   { clientUuid: uuid, paymentMethod: 'card', shownTotal: shown });
});

test('a wrong password keeps the user name; the refused secret is typed anew', async () => {
  await click('#lock');
  await click('#show-login');
  await page.fill(LOGIN.username, 'cashier');
  await page.fill(LOGIN.password, 'wrong');
  await page.fill(LOGIN.pin, '1234');
  await click('#login-form button[type=submit]');
  const afterRefusal = [await page.inputValue(LOGIN.username), await page.inputValue(LOGIN.password)];
  // A toast redraws the lock screen while the password is typed again.
  await page.fill(LOGIN.password, 'sec');
  await SOURCES.toast();
  const afterToast = [await page.inputValue(LOGIN.username), await page.inputValue(LOGIN.password)];
  // A wrong PIN is typed anew.
  await page.fill(UNLOCK_PIN, '9999');
  await click('#unlock-form button[type=submit]');
  const refusal = await inPage((m) => m.uiState.toast?.text);
  const pinAfterRefusal = await page.inputValue(UNLOCK_PIN);
  await page.fill(UNLOCK_PIN, '1234');
  await click('#unlock-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
  assert.deepEqual({ afterRefusal, afterToast, refusal, pinAfterRefusal },
                   { afterRefusal: ['cashier', ''], afterToast: ['cashier', 'sec'], refusal: WRONG_PIN,
                     pinAfterRefusal: '' });
});

// Presses `selector` while the answer of `command` is held, and gives whether the button was
// drawn disabled before the answer came.
async function disabledWhileHeld(command, selector) {
  const held = await holdAnswer(page, command);
  try {
    await page.click(selector);
    await held.answered;
    return await page.isDisabled(selector);
  } finally {
    held.release();
    await idle();
  }
}

// Presses `selector` while the answer of `command` is held, then once more: gives whether the
// button was drawn busy before the answer came, what the second press said and how many
// `command`s went.
async function busyWhileHeld(command, selector) {
  const held = await holdAnswer(page, command);
  let sent = 0;
  const count = (request) => {
    if (!request.url().endsWith('/__command')) return;
    if (JSON.parse(request.postData() ?? '{}').name === command) sent += 1;
  };
  page.on('request', count);
  let busy;
  let said;
  try {
    await page.click(selector);
    await held.answered;
    busy = await page.getAttribute(selector, 'aria-busy');
    await page.click(selector);
    said = (await waitForToast(page, SEND_WAITS)).kind;
  } finally {
    held.release();
    await idle();
    page.off('request', count);
  }
  return { busy, said, sent };
}

test('a pressed button shows at once that its action runs: the invoice and the unlock', async () => {
  await signInUnder(INVOICE_PERMIT);
  await showTab('cashier');
  await addInvoiceLine('چای', '40000');
  // The invoice's button stays pressable, marked busy: a second press says it waits.
  const invoice = await busyWhileHeld('create_invoice', '#submit-invoice');
  await inPage((m) => { m.declareDraft('invoice').lines = []; m.renderApp(); });

  await click('#lock');
  // The signed-in cashier unlocks with "unlock", another one of the list with "unlock_user".
  const command = await inPage((m) => {
    const chosen = m.uiState.selectedCashier ?? m.uiState.boot?.cashiers?.[0]?.user_id;
    return chosen === m.uiState.status?.current_user?.user_id ? 'unlock' : 'unlock_user';
  });
  await page.fill(UNLOCK_PIN, '1234');
  const unlock = await disabledWhileHeld(command, '#unlock-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
  assert.deepEqual({ invoice, unlock },
                   { invoice: { busy: 'true', said: 'error', sent: 1 }, unlock: true });
});

test('the offline report counts a new expense and a new order at once', async () => {
  const figure = (label) => page.evaluate((wanted) => {
    const stat = [...document.querySelectorAll('.report-card .stats > div')]
      .find((div) => div.querySelector('span')?.textContent === wanted);
    return stat?.querySelector('strong')?.textContent ?? null;
  }, label);
  const next = (shown) => fa(Number(shown.replace(/[۰-۹]/g, (d) => d.charCodeAt(0) - 0x06f0)) + 1);
  await signInUnder(FOOD_PERMIT);
  await showTab('history');
  const expenses = await figure('هزینه');
  const orders = await figure('سفارش');

  await showTab('expense');
  await page.fill(EXPENSE.amount, '15000');
  await page.fill(EXPENSE.category, 'حمل');
  await click('#expense-form button[type=submit]');
  assert.equal(await inPage((m) => m.uiState.toast?.text), EXPENSE_SAVED);
  // No poll has run: the figures come with each document itself.
  await showTab('history');
  const afterExpense = [await figure('هزینه'), await figure('سفارش')];
  await showTab('orders');
  await addOrderLine();
  await click('#submit-order');
  await showTab('history');
  assert.deepEqual({ afterExpense, afterOrder: [await figure('هزینه'), await figure('سفارش')] },
                   { afterExpense: [next(expenses), orders], afterOrder: [next(expenses), next(orders)] });
});

test('no browser bubble: an empty quantity gives one, an empty field is named in Persian', async () => {
  await signInUnder(INVOICE_PERMIT);
  await showTab('cashier');
  const forms = await page.evaluate(() => [...document.querySelectorAll('form')]
    .filter((f) => !f.noValidate).map((f) => f.id || f.className));
  assert.deepEqual(forms, [], 'every form is checked by the page itself');

  const lines = await inPage((m) => m.declareDraft('invoice').lines.length);
  await page.fill(LINE.name, 'نان');
  await page.fill(LINE.qty, '');
  await page.fill(LINE.price, '8000');
  await click('#line-form button[type=submit]');
  assert.deepEqual(await inPage((m) => m.declareDraft('invoice').lines.at(-1)),
                   { name: 'نان', qty: 1, unit_price: 8000, discount: 0 });
  assert.equal(await inPage((m) => m.declareDraft('invoice').lines.length), lines + 1);

  await page.fill(EXPENSE.amount, '5000');
  await page.fill(EXPENSE.category, '');
  await click('#expense-form button[type=submit]');
  assert.equal(await inPage((m) => m.uiState.toast?.text), FIELD_REQUIRED);
  assert.equal(await focused(EXPENSE.category), true);
  assert.equal(await page.inputValue(EXPENSE.amount), fa('5000'));
  await inPage((m) => { m.declareDraft('invoice').lines = []; m.renderApp(); });
});

test('a double click on a menu toggle or price queues one change', async () => {
  await signInUnder(FOOD_PERMIT);
  await showTab('menu');
  const toggles = commandsSent('toggle_menu_item').length;
  const prices = commandsSent('update_menu_price').length;
  const toggle = page.locator('[data-menu-toggle]').first();
  await toggle.dblclick();
  await idle();
  assert.equal(commandsSent('toggle_menu_item').length, toggles + 1);
  assert.equal(await inPage((m) => m.uiState.toast?.text), TOGGLE_QUEUED);
  await page.locator('form[data-menu-price] input[name=price]').first().fill('77000');
  await page.locator('form[data-menu-price] button').first().dblclick();
  await idle();
  assert.equal(commandsSent('update_menu_price').length, prices + 1);
});

test('logout ends every draft of the session', async () => {
  // The quick invoice's drafts, under the minimal profile.
  await signInUnder(INVOICE_PERMIT);
  await showTab('cashier');
  await addInvoiceLine('چای', '40000');
  await page.fill(LINE.name, 'نیمه\u200cکاره');
  await page.fill(EXPENSE.amount, '1000');
  await page.selectOption('#payment-method', 'transfer');
  await click('#logout');
  await click('#logout-confirm');
  await page.waitForSelector('#login-form');
  await signIn();
  assert.equal(await inPage((m) => m.declareDraft('invoice').lines.length), 0);
  await showTab('cashier');
  assert.deepEqual([await page.inputValue(LINE.name), await page.inputValue(EXPENSE.amount),
                    await page.inputValue('#payment-method')], ['', '', 'cash']);

  // The orders' drafts, under the full food profile.
  await signInUnder(FOOD_PERMIT);
  await showTab('expense');
  await page.fill(EXPENSE.amount, '1000');
  await showTab('orders');
  await page.fill('#order-table', '7');
  // An order of today taken into the editor.
  await page.locator('[data-edit-order]').first().click();
  await idle();
  // The editor names the order it edits.
  const edited = await page.textContent('.order-row .order-row-head strong');
  assert.equal(await page.textContent('.order-grid .card-head h2'),
               `${EDIT_ORDER} \u2066${edited}\u2069`);
  await page.locator('.order-row [data-settle-method]').first().selectOption('card');

  await click('#logout');
  await click('#logout-confirm');
  await page.waitForSelector('#login-form');
  await signIn();

  await showTab('orders');
  assert.equal(await page.textContent('.order-grid .card-head h2'), NEW_ORDER);
  assert.equal(await page.inputValue('#order-table'), '');
  assert.equal(await page.locator('.order-row [data-settle-method]').first().inputValue(), 'cash');
  await showTab('expense');
  assert.equal(await page.inputValue(EXPENSE.amount), '');
});
