// The panel's order form and quick invoice in Chromium, against the test server's panel fixture
// and a real capture printer: category tiles, search and products into the cart, the custom
// item's checks, the quantity buttons, the charges preview with its takeaway rule; the quick
// invoice recorded in the real store, its receipt printed (bytes at the private cupsd queue)
// before the sync runs and then synced; the print after a panel settlement only when the
// feature and the setting are both on.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage as runInPage, settle as settlePage, fa } from './support/harness.mjs';
import { openPanelSession, callPanel, panelFields } from './support/panel_session.mjs';

let session;
let page;
let server;
const sent = [];

const TOMAN = ' تومان';
const money = (n) => fa(Number(n).toLocaleString('en-US')) + TOMAN;
const NO_LINES = 'هنوز قلمی افزوده نشده است.';
const NAME_EMPTY = 'عنوان آیتم را وارد کنید.';
const PRICE_HIGH = 'قیمت حداکثر ۱٬۰۰۰٬۰۰۰٬۰۰۰ تومان است.';
const TAKEAWAY_NO_FEE = 'برای بیرون\u200cبر اعمال نمی\u200cشود';
const LINE_INCOMPLETE = 'نام، تعداد و قیمت قلم را کامل کنید.';
const QTY_UNREADABLE = 'تعداد باید عدد باشد؛ ممیز را با «/» یا «.» بنویسید.';
const INVOICE_PREFIX = 'فاکتور ';
const PRINTED = ' ثبت و به چاپگر ارسال شد.';
const NOT_PRINTED = ' ثبت شد؛ چاپگر در دسترس نیست.';
const OTHER = 'سایر';

// A raster job's header for an 80 mm roll: GS v 0, normal mode, 72 bytes (576 dots) wide.
const RASTER_80 = Buffer.from([0x1d, 0x76, 0x30, 0x00, 72, 0]);

const MENU = [
  { id: 1, name: 'اسپرسو', price: 60000, category: 'قهوه', subcategory: 'گرم', unit: 'فنجان', is_active: true },
  { id: 2, name: 'Iced Latte', price: 85000, category: 'قهوه', subcategory: 'سرد', unit: '', is_active: true },
  { id: 3, name: 'کیک "خانگی"', price: 90000, category: 'دسر', subcategory: '', unit: '', is_active: true },
  { id: 4, name: 'آب معدنی', price: 15000, category: '', subcategory: '', unit: 'بطری', is_active: true },
  { id: 5, name: 'چای', price: 30000, category: 'دمنوش', subcategory: '', unit: '', is_active: false },
];

const inPage = (fn, arg) => runInPage(page, fn, arg);
const settle = () => settlePage(page);
const commandsSent = (name) => sent.filter((c) => c.name === name);

before(async () => {
  // A permit for quick invoices (the default one allows orders and menu changes only).
  session = await openPanelSession('all_active', { printer: true,
                                                   serverArgs: ['--profile', 'universal_min'] });
  page = session.page;
  server = session.server;
  page.on('request', (request) => {
    if (request.url().endsWith('/__command')) sent.push(JSON.parse(request.postData()));
  });
  await server.control('panel/state', { menu: MENU });
  await callPanel(page, 'menu.load');
  await inPage((m) => m.renderApp());
  await settle();
});

after(async () => {
  await session?.stop();
});

// What the cashier sees of the order form.
function readOrderForm() {
  return page.evaluate(() => {
    const all = (s) => [...document.querySelectorAll(s)];
    const text = (s) => document.querySelector(s)?.textContent ?? null;
    return {
      tiles: all('[data-menu-category]').map((t) => [
        t.getAttribute('data-menu-category'), t.querySelector('.menu-category-name').textContent,
        t.querySelector('.menu-category-count').textContent, t.classList.contains('active')]),
      groups: all('.menu-tree .menu-group').map((g) => [
        g.querySelector('.menu-group-title').textContent,
        ...[...g.querySelectorAll('[data-add]')].map((b) => b.getAttribute('data-add'))]),
      treeNote: text('.menu-tree > .empty'),
      cart: all('.order-cart-card .cart-row').map((r) => [
        r.querySelector('span').textContent, r.querySelector('.cart-qty').textContent,
        r.querySelector('strong').textContent]),
      cartEmpty: text('.order-cart-card .cart > .empty'),
      count: text('.order-cart-card .card-head .muted'),
      charges: all('.cart-charges .charge-row').map((r) => [...r.children].map((c) => c.textContent)),
      total: text('.order-cart-card .cart-total strong'),
      submitDisabled: document.querySelector('#panel-submit-order')?.disabled ?? null,
      customError: text('#panel-custom-error'),
      customErrorHidden: document.querySelector('#panel-custom-error')?.classList.contains('hidden'),
      focus: document.activeElement?.id ?? '',
    };
  });
}

function toast() {
  return page.evaluate(() => {
    const node = document.querySelector('.toast');
    return node ? { text: node.textContent, kind: node.className.replace('toast', '').trim() } : null;
  });
}

async function clearToast() {
  await inPage((m) => { m.uiState.toast = null; m.renderApp(); });
}

async function setFinance(finance) {
  await inPage((m, value) => { m.uiState.panel.finance = value; m.renderApp(); }, finance);
}

test('category tiles, the search keeping its caret, and products into the cart', async () => {
  const form = await readOrderForm();
  assert.deepEqual(form.tiles, [
    ['', 'همه', fa(4), true],
    ['قهوه', 'قهوه', fa(2), false],
    ['دسر', 'دسر', fa(1), false],
    [OTHER, OTHER, fa(1), false],
  ]);
  assert.deepEqual(form.groups, [['قهوه', 'اسپرسو', 'Iced Latte'], ['دسر', 'کیک "خانگی"'],
                                 [OTHER, 'آب معدنی']]);
  assert.deepEqual([form.cartEmpty, form.count, form.total, form.submitDisabled],
                   [NO_LINES, fa(0) + ' قلم', money(0), true]);

  await page.click('[data-menu-category="قهوه"]');
  assert.deepEqual((await readOrderForm()).groups, [['قهوه', 'اسپرسو', 'Iced Latte']]);

  // Typed key by key: every keystroke redraws the form, the field keeps focus and caret.
  await page.click('[data-menu-category=""]');
  await page.click('#panel-menu-search');
  await page.keyboard.type('Icd');
  await page.evaluate(() => document.activeElement.setSelectionRange(2, 2));
  await page.keyboard.type('e');
  const searched = await readOrderForm();
  assert.equal(await page.inputValue('#panel-menu-search'), 'Iced');
  assert.equal(searched.focus, 'panel-menu-search');
  assert.equal(await page.evaluate(() => document.activeElement.selectionStart), 3);
  assert.deepEqual(searched.groups, [['قهوه', 'Iced Latte']]);
  await page.fill('#panel-menu-search', 'سرد');
  assert.deepEqual((await readOrderForm()).groups, [['قهوه', 'Iced Latte']], 'subcategory');
  await page.fill('#panel-menu-search', 'ندارد');
  assert.deepEqual((await readOrderForm()).treeNote, 'منویی برای نمایش نیست.');
  await page.fill('#panel-menu-search', '');

  for (let i = 0; i < 3; i += 1) await page.click('[data-add="اسپرسو"]');
  await page.click('[data-add="کیک \\"خانگی\\""]');
  let cart = await readOrderForm();
  assert.deepEqual(cart.cart, [['اسپرسو ' + money(60000), fa(3), money(180000)],
                               ['کیک "خانگی" ' + money(90000), fa(1), money(90000)]]);
  assert.deepEqual([cart.count, cart.total, cart.submitDisabled], [fa(2) + ' قلم', money(270000), false]);
  assert.deepEqual((await panelFields(page, ['order.cart']))['order.cart'][0],
                   { name: 'اسپرسو', price: 60000, qty: 3, unit: 'فنجان' });

  await page.click('[data-cart-inc="1"]');
  await page.click('[data-cart-dec="0"]');
  cart = await readOrderForm();
  assert.deepEqual(cart.cart.map((r) => r[1]), [fa(2), fa(2)]);
  await page.click('[data-cart-remove="0"]');
  await page.click('[data-cart-dec="0"]');
  await page.click('[data-cart-dec="0"]');
  cart = await readOrderForm();
  assert.deepEqual([cart.cart, cart.cartEmpty, cart.submitDisabled], [[], NO_LINES, true]);
});

test('the custom item: refusals in its error line with the focus moved, then a line of its own and the focus on the next title', async () => {
  // [name, price, error, focused field]
  const refusals = [
    ['   ', '5000', NAME_EMPTY, 'panel-custom-name'],
    ['ظرف یکبار مصرف', '1000000001', PRICE_HIGH, 'panel-custom-price'],
  ];
  for (const [name, price, error, focus] of refusals) {
    await page.fill('#panel-custom-name', name);
    await page.fill('#panel-custom-price', price);
    await page.click('#panel-custom-add');
    const form = await readOrderForm();
    assert.deepEqual([form.customError, form.customErrorHidden, form.focus, form.cart],
                     [error, false, focus, []], name);
  }
  await page.fill('#panel-custom-price', '۲۵۰۰');
  await page.press('#panel-custom-price', 'Enter');
  let form = await readOrderForm();
  assert.deepEqual([form.customErrorHidden, form.cart, form.focus],
                   [true, [['ظرف یکبار مصرف ' + money(2500), fa(1), money(2500)]], 'panel-custom-name']);
  assert.deepEqual([await page.inputValue('#panel-custom-name'), await page.inputValue('#panel-custom-price')],
                   ['', '']);
  // The same custom name again, its title typed at once where the focus went: one line, two of
  // them, the new price.
  await page.keyboard.type(' ظرف  یکبار مصرف ');
  assert.equal(await page.inputValue('#panel-custom-name'), ' ظرف  یکبار مصرف ');
  await page.fill('#panel-custom-price', '3000');
  await page.click('#panel-custom-add');
  form = await readOrderForm();
  assert.deepEqual(form.cart, [['ظرف یکبار مصرف ' + money(3000), fa(2), money(6000)]]);
  assert.equal((await panelFields(page, ['order.cart']))['order.cart'][0].custom, true);
});

test('the charges preview: fee and tax rows, takeaway dropping a scoped fee, a fee for all kept', async () => {
  await page.click('[data-add="اسپرسو"]'); // cart: 6000 custom + 60000
  await setFinance({ service_fee_enabled: true, service_fee_percent: 10, service_fee_scope: 'dine_in',
                     vat_enabled: true, vat_percent: 9 });
  let form = await readOrderForm();
  assert.deepEqual(form.charges, [['جمع اقلام', money(66000)], ['حق سرویس (' + fa(10) + '٪)', money(6600)],
                                  ['ارزش افزوده (' + fa(9) + '٪)', money(6534)]]);
  assert.equal(form.total, money(79134));
  await page.click('#panel-takeaway');
  form = await readOrderForm();
  assert.deepEqual(form.charges[1], ['حق سرویس', TAKEAWAY_NO_FEE]);
  assert.equal(form.total, money(71940));
  assert.equal(await page.isChecked('#panel-takeaway'), true);
  await session.screenshots('panel-entry-order');

  await setFinance({ service_fee_enabled: true, service_fee_percent: 12.5, service_fee_scope: 'all' });
  form = await readOrderForm();
  assert.deepEqual(form.charges, [['جمع اقلام', money(66000)], ['حق سرویس (' + fa(12) + '.' + fa(5) + '٪)', money(8250)]]);
  assert.equal(form.total, money(74250));
  // Without a fee or tax, only a takeaway order shows the block.
  await setFinance({ service_fee_enabled: false, vat_enabled: false });
  assert.deepEqual((await readOrderForm()).charges, [['جمع اقلام', money(66000)]]);
  await page.click('#panel-takeaway');
  form = await readOrderForm();
  assert.deepEqual([form.charges, form.total], [[], money(66000)]);
  await setFinance({});
  await callPanel(page, 'order.reset');
  await inPage((m) => m.renderApp());
});

async function addInvoiceLine(name, qty, price, discount) {
  await page.fill('#panel-invoice-form input[name=name]', name);
  if (qty !== undefined) await page.fill('#panel-invoice-form input[name=qty]', qty);
  await page.fill('#panel-invoice-form input[name=unit_price]', price);
  if (discount !== undefined) await page.fill('#panel-invoice-form input[name=discount]', discount);
  await page.click('#panel-invoice-form button[type=submit]');
  await settle();
}

function readInvoice() {
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll('.invoice-card table.lines tbody tr')].map((tr) =>
      [...tr.querySelectorAll('td')].filter((td) => !td.querySelector('button')).map((td) => td.textContent)),
    total: document.querySelector('.invoice-card .total-row strong')?.textContent,
    submitDisabled: document.querySelector('#panel-submit-invoice')?.disabled,
    suggestions: [...document.querySelectorAll('#panel-invoice-names option')].map((o) => o.value),
  }));
}

// Presses the record button and waits for the whole invoice run the press started: its record,
// its print, its sync.
async function submitInvoiceAndWait() {
  await inPage((m) => {
    const invoice = m.currentPanel().quickInvoice;
    const own = Object.getPrototypeOf(invoice).submit;
    invoice.submit = function run() {
      window.__invoiceRun = own.call(this);
      return window.__invoiceRun;
    };
  });
  await page.click('#panel-submit-invoice');
  await page.evaluate(() => window.__invoiceRun);
  await settle();
}

test('the quick invoice: lines read as typed, recorded, printed before the sync, then synced', async () => {
  await page.click('nav.tabs [data-view="invoice"]');
  let view = await readInvoice();
  assert.deepEqual([view.rows, view.total, view.submitDisabled], [[[NO_LINES]], money(0), true]);
  assert.deepEqual(view.suggestions, ['اسپرسو', 'Iced Latte', 'کیک "خانگی"', 'آب معدنی']);

  await addInvoiceLine('دفتر', '۱٫۵', '10,000', '۰');
  await addInvoiceLine('اسپرسو', '2', '', '5000');
  await clearToast();
  await addInvoiceLine('ناشناس', '1', '');
  assert.deepEqual(await toast(), { text: LINE_INCOMPLETE, kind: 'error' });
  // A typed quantity that is no number, or zero, is refused (only an empty one is one).
  for (const [qty, text] of [['0', LINE_INCOMPLETE], ['۰', LINE_INCOMPLETE],
                             ['abc', QTY_UNREADABLE], ['1.2.3', QTY_UNREADABLE],
                             ['1,5', QTY_UNREADABLE]]) {
    await clearToast();
    await addInvoiceLine('اسپرسو', qty, '');
    assert.deepEqual(await toast(), { text, kind: 'error' }, qty);
  }
  view = await readInvoice();
  assert.deepEqual(view.rows, [['دفتر', fa(1) + '٫' + fa(5), money(15000)],
                               ['اسپرسو', fa(2), money(115000)]]);
  assert.deepEqual([view.total, view.submitDisabled], [money(130000), false]);
  await page.click('[data-invoice-remove="1"]');
  await addInvoiceLine('اسپرسو', '', '', '');
  // The name field has the focus again for the next item.
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'panel-invoice-name');
  await page.selectOption('#panel-invoice-payment', 'card');
  await clearToast();
  await session.screenshots('panel-entry-invoice');

  const before = sent.length;
  await clearToast();
  await submitInvoiceAndWait();

  const [invoice] = commandsSent('create_invoice').slice(-1);
  assert.deepEqual(invoice.args, { paymentMethod: 'card', items: [
    { name: 'دفتر', qty: 1.5, unit_price: 10000, discount: 0 },
    { name: 'اسپرسو', qty: 1, unit_price: 60000, discount: 0 }] });
  // Recorded, the receipt its answer carried printed (not asked for again), and only then the
  // sync.
  const order = sent.slice(before).map((c) => c.name);
  const at = (name) => order.indexOf(name);
  assert.ok(at('create_invoice') >= 0 && at('receipt') === -1 &&
            at('create_invoice') < at('print_raster') && at('print_raster') < at('sync_now'),
            order.join(' '));
  const [job] = await session.printer.waitForJobs(1);
  assert.ok(job.includes(RASTER_80), 'an 80 mm raster job');

  const { documents } = await session.command('today');
  const doc = documents.find((d) => d.kind === 'invoice');
  assert.equal(doc.state, 'synced');
  assert.deepEqual(await toast(),
                   { text: INVOICE_PREFIX + `\u2066${doc.local_number}\u2069` + PRINTED, kind: 'ok' });
  view = await readInvoice();
  assert.deepEqual([view.rows, view.submitDisabled], [[[NO_LINES]], true]);
  // The next invoice starts at cash again, as on the local tab.
  assert.equal(await page.inputValue('#panel-invoice-payment'), 'cash');
  const pushed = await server.control('requests?endpoint=sync_push');
  assert.ok(pushed.requests.some((r) => String(r.body).includes(doc.client_uuid)));
});

test('a quick invoice whose printer fails keeps that text after its sync; offline it is not synced', async () => {
  await addInvoiceLine('کاغذ', '1', '7000');
  await inPage((m) => {
    const printRaster = m.commands.printRaster;
    m.commands.printRaster = () => {
      m.commands.printRaster = printRaster;
      return Promise.reject({ message: 'printer off', code: 'printer' });
    };
  });
  const syncs = commandsSent('sync_now').length;
  await submitInvoiceAndWait();
  assert.equal(commandsSent('sync_now').length, syncs + 1, 'synced after the failed print');
  const { documents: recorded } = await session.command('today');
  const paper = recorded.find((d) => d.kind === 'invoice' && d.total_label === fa('7,000') + TOMAN);
  assert.deepEqual(await toast(), { text: INVOICE_PREFIX + `\u2066${paper.local_number}\u2069` +
                                          NOT_PRINTED, kind: 'error' });
  assert.equal(session.printer.jobs().length, 1);

  // Offline: recorded and printed, no sync.
  await inPage((m) => { m.uiState.panel.online = false; m.renderApp(); });
  try {
    await addInvoiceLine('کاغذ', '2', '7000');
    await submitInvoiceAndWait();
    assert.equal(commandsSent('sync_now').length, syncs + 1, 'no sync offline');
    assert.equal((await session.printer.waitForJobs(2)).length, 2);
    const { documents } = await session.command('today');
    assert.equal(documents.filter((d) => d.kind === 'invoice').length, 3);
  } finally {
    await inPage((m) => { m.uiState.panel.online = true; m.renderApp(); });
  }
});

test('a settlement prints by itself only when the feature and the setting are both on', async () => {
  const seed = (await server.control('panel/state')).print_settings;
  // [feature print, server auto_print, printed]
  const cases = [[true, false, false], [false, true, false], [true, true, true]];
  let jobs = session.printer.jobs().length;
  for (const [print, autoPrint, printed] of cases) {
    const label = JSON.stringify([print, autoPrint]);
    const rasters = commandsSent('print_raster').length;
    await server.control('panel/state', { print_settings: { ...seed,
      settings: { ...seed.settings, auto_print: autoPrint, copies: 9 } } });
    const created = await callPanel(page, 'order.requests.postStaffOrder', { phone: '09121234567', table: '2',
      cart: [{ name: 'اسپرسو', price: 60000, qty: 1 }], takeaway: false });
    const order = created.value.order;
    await inPage((m, on) => {
      m.uiState.panel.features.features.print = on;
      m.currentPanel().printer.settings = null;
    }, print);
    assert.equal((await callPanel(page, 'orders.settle', order, 'cash')).value, true, label);
    if (print) {
      // The settings are loaded afresh and merged: paper "80mm" reads 80, nine copies five.
      await page.waitForFunction(async (bundle) => (await import(bundle)).currentPanel().printer.settings !== null,
                                 '/assets/index-BBSwbEJj.js', { polling: 50 });
      await settle();
      const merged = (await panelFields(page, ['printer.settings']))['printer.settings'];
      assert.deepEqual([merged.auto_print, merged.copies, merged.paper], [autoPrint, 5, '80'], label);
    }
    if (printed) {
      jobs += 1;
      assert.equal((await session.printer.waitForJobs(jobs)).length, jobs, label);
    }
    // One more command's round trip: every command the page sent before it has been seen.
    await inPage((m) => m.commands.status());
    assert.equal(commandsSent('print_raster').length, rasters + (printed ? 1 : 0), label);
    assert.equal(session.printer.jobs().length, jobs, label);
  }
  await inPage((m) => { m.uiState.panel.features.features.print = true; });
});

test('a double click on the quick invoice\'s add button adds the line once', async () => {
  await page.click('nav.tabs [data-view="invoice"]');
  const before = (await readInvoice()).rows;
  await page.fill('#panel-invoice-form input[name=name]', 'دفتر');
  await page.fill('#panel-invoice-form input[name=unit_price]', '2000');
  await clearToast();
  await page.dblclick('#panel-invoice-form button[type=submit]');
  await settle();
  const lines = (rows) => rows.filter((row) => row.length > 1);
  assert.deepEqual(lines((await readInvoice()).rows),
                   [...lines(before), ['دفتر', fa(1), money(2000)]]);
  assert.equal(await toast(), null);
  await page.click(`[data-invoice-remove="${lines(before).length}"]`);
  await settle();
});

test('what a cashier put into the panel stays that cashier\'s: another cashier signs in to empty forms, and she finds hers again', async () => {
  const work = async () => {
    await page.click('nav.tabs [data-view="order"]');
    const { cart } = await readOrderForm();
    const phone = await page.inputValue('#panel-phone');
    await page.click('nav.tabs [data-view="invoice"]');
    const { rows } = await readInvoice();
    return { cart: cart.map((row) => row[0]), phone, invoice: rows.map((row) => row[0]) };
  };
  const lock = async () => {
    await page.click('#lock');
    await page.waitForSelector('#unlock-form');
  };
  const unlock = async () => {
    await page.click('[data-cashier="7"]');
    await page.fill('#unlock-form input[name=pin]', '1234');
    await page.click('#unlock-form button[type=submit]');
    await page.waitForSelector('nav.tabs');
  };
  await page.click('nav.tabs [data-view="order"]');
  await page.click('[data-add="اسپرسو"]');
  await page.fill('#panel-phone', '09120000001');
  await page.click('nav.tabs [data-view="invoice"]');
  await addInvoiceLine('دفتر', '1', '1000');
  const unsent = { cart: [`اسپرسو ${money(60000)}`], phone: fa('09120000001'), invoice: ['دفتر'] };
  assert.deepEqual(await work(), unsent);
  // The same cashier unlocking finds it as left.
  await lock();
  await unlock();
  assert.deepEqual(await work(), unsent);

  await lock();
  await page.click('#show-login');
  await page.fill('#login-form input[name=username]', 'cashier2');
  await page.fill('#login-form input[name=password]', 'secret2');
  await page.fill('#login-form input[name=pin]', '5678');
  await page.click('#login-form button[type=submit]');
  await page.waitForSelector('nav.tabs');
  assert.deepEqual(await work(), { cart: [], phone: '', invoice: [NO_LINES] });
  // What the second cashier types is hers alone.
  await page.click('nav.tabs [data-view="order"]');
  await page.fill('#panel-phone', '09120000002');

  // The first cashier back finds her own work, none of the second's.
  await lock();
  await unlock();
  assert.deepEqual(await work(), unsent);
  await page.click('nav.tabs [data-view="order"]');
  await page.click('[data-cart-remove="0"]');
  await page.fill('#panel-phone', '');
  await page.click('nav.tabs [data-view="invoice"]');
  await page.click('[data-invoice-remove="0"]');
  await settle();
});

test('offline the mobile is optional and an empty product tree asks to go online', async () => {
  await page.click('nav.tabs [data-view="order"]');
  const read = () => page.evaluate(() => ({
    phone: document.querySelector('#panel-phone')?.closest('label')?.firstChild?.textContent,
    tree: document.querySelector('.menu-tree > .empty')?.textContent ?? null,
  }));
  const menu = (await panelFields(page, ['menu.items']))['menu.items'];
  // [online, tree note]
  const cases = [[false, 'برای دریافت منو آنلاین شوید.'], [true, 'منویی برای نمایش نیست.']];
  try {
    for (const [online, tree] of cases) {
      await inPage((m, on) => {
        m.uiState.panel.online = on;
        m.currentPanel().menu.items = [];
        m.renderApp();
      }, online);
      assert.deepEqual(await read(), {
        phone: 'شمارهٔ موبایل مشتری' + (online ? ' (اجباری)' : ' (اختیاری در آفلاین)'), tree,
      }, String(online));
    }
  } finally {
    await inPage((m, items) => {
      m.uiState.panel.online = true;
      m.currentPanel().menu.items = items;
      m.renderApp();
    }, menu);
  }
});
