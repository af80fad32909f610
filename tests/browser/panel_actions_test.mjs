// The panel's order actions in Chromium against the browser host, as the cashier runs them:
// online against the test server's panel fixture (what the server received and what its orders
// now hold), offline on the register's own commands (what today's ledger now holds). Every step
// clicks, types and chooses in the page and reads what the page then shows: the toast, the order
// form, the open dialog and the order cards. Orders another device records are added on the
// server and reach the page as they reach the cashier: by the open orders' ten-second refresh, or
// when the panel is opened again.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fa, money, inPage, quiet, holdAnswer, reveal } from './support/harness.mjs';
import { openPanelSession, lastSequence, requestsSince } from './support/panel_session.mjs';

// The writes a step sent: a write reads its order again (open or settled) just before it goes.
const written = (sent) => sent.filter(([path]) => path !== '/orders' && path !== '/settled-orders');

const OK = 'ok';
const ERROR = 'error';
const WORD = 'سفارش';
const PHONE_INVALID = 'شمارهٔ موبایل مشتری معتبر نیست.';
const TABLE_REQUIRED = 'شمارهٔ میز الزامی است.';
const CREATED = 'سفارش ثبت شد.';
const EDITED = 'سفارش ویرایش شد.';
const ITEMS_ADDED = 'اقلام جدید به سفارش اضافه شدند.';
const PERCENT_RANGE = 'درصد تخفیف باید بین ۱ تا ۱۰۰ باشد.';
const AMOUNT_POSITIVE = 'مقدار تخفیف باید بیشتر از صفر باشد.';
const DISCOUNT_APPLIED = 'تخفیف اعمال شد.';
const DISCOUNT_REMOVED = 'تخفیف حذف شد.';
const SETTLED = 'تسویه ثبت شد.';
const MIXED_SUM = 'مجموع مبالغ باید برابر مبلغ قابل پرداخت باشد.';
const CARD = 'شمارهٔ کارت باید ۱۶ رقم باشد.';
const HOLDER = 'نام و نام خانوادگی صاحب کارت الزامی است.';
const LINE_REASON = 'ثبت دلیل حذف قلم الزامی است.';
const ORDER_REASON = 'دلیل حذف الزامی است.';
const LINE_REMOVED = 'قلم از فاکتور حذف شد.';
const ORDER_REMOVED = 'سند حذف شد.';
const AUTO_ASSIGNED = 'سفارش به\u200cصورت خودکار ارسال شد.';
const ASSIGNED = 'سفارش به آماده\u200cسازی ارسال شد.';
const STATUS_UPDATED = 'وضعیت سفارش به\u200cروزرسانی شد.';
const NEW_ITEMS_SENT = 'موارد جدید ارسال شد.';
const PAGER_SET = 'پیجر ثبت شد.';
const PAGER_REMOVED = 'پیجر حذف شد.';
const PAGER_RANGE = 'شمارهٔ پیجر باید بین ۱ تا ۹۹ باشد.';
const LOCAL_CREATED = ' محلی ثبت شد و در صف سینک است.';
const LOCAL_EDITED = 'سفارش محلی ویرایش شد.';
const LINES_CHANGED =
  'اقلام این سفارش پس از باز شدن ویرایش تغییر کرده است؛ سفارش تازه را ببینید و تغییر خود را دوباره ثبت کنید.';
const LOCAL_MISSING = 'سند محلی پیدا نشد.';
const CUSTOM_OFFLINE =
  'در آفلاین فقط اقلام منوی آفلاین ثبت می\u200cشوند؛ آیتم دلخواه را پس از اتصال به سرور اضافه کنید.';
const LOCAL_SETTLED = 'تسویهٔ محلی ثبت شد و در انتظار تأیید سرور است.';

// What the order form, the dialogs and the cards show.
const NEW_TITLE = 'ثبت سفارش';
const EDIT_TITLE = 'ویرایش سفارش';
const ADD_ITEMS_TITLE = 'افزودن قلم به سفارش';
const SAVE_EDIT = 'ذخیرهٔ ویرایش';
const ADD_ITEMS = 'افزودن اقلام';
const PHONE_ONLINE = 'شمارهٔ موبایل مشتری (اجباری)';
const PHONE_OFFLINE = 'شمارهٔ موبایل مشتری (اختیاری در آفلاین)';
const DISCOUNT_ORDER_TITLE = 'اعمال تخفیف کلی';
const DISCOUNT_LINE = (name, amount) => `تخفیف «${name}» (${amount})`;
const SETTLE_TITLE = 'تسویه سفارش';
const SETTLE_AMOUNT = 'مبلغ فاکتور: ';
const CREDIT_LINE = (credit, payable) =>
  `بستانکاری مشتری: ${credit} (خودکار کسر می\u200cشود). مبلغ قابل پرداخت: ${payable}`;
const TRASH_LINE_TITLE = (name) => `حذف قلم «${name}»`;
const TRASH_ORDER_TITLE = 'حذف سفارش';
const ASSIGN_TITLE = 'ارسال به آماده\u200cسازی';
const PAGER_TITLE = 'شمارهٔ پیجر';
const COMPLETE_TITLE = 'تکمیل مستقیم سفارش';
const COMPLETE_MESSAGE =
  'آیا این سفارش مستقیماً تکمیل شود؟ این عملیات از مسیر آماده\u200cسازی عبور نمی\u200cکند.';
const COMPLETE_LABEL = 'تکمیل سفارش';

const TEA = { name: 'چای', price: 45000 };
const CAKE = { name: 'کیک', price: 120000 };

const line = (name, price, qty, extra = {}) =>
  ({ line_id: `L${name}`, name, price, qty, discount: null, sent: false, ...extra });

// An attribute selector's value, quoted.
const q = (value) => JSON.stringify(String(value));

// The cashier at one session's page: presses, typing and choices, each followed by the page's
// quiet; what the page shows; the server's side (its orders, the requests it received, orders
// other devices add) and the panel opened again.
function cashier(session) {
  const { page, server } = session;
  const c = {
    async press(selector) {
      // A card past the list's first page is drawn as the cashier scrolls down to it.
      if (selector.includes('[data-order-card')) await reveal(page, selector);
      await page.click(selector);
      await quiet(page);
    },
    // Typing writes the dialog's or the form's draft as the cashier types, without a redraw.
    type: (selector, text) => page.fill(selector, text),
    async choose(selector, value) {
      await page.selectOption(selector, value);
      await quiet(page);
    },
    async check(selector) {
      await page.check(selector);
      await quiet(page);
    },
    value: (selector) => page.inputValue(selector),
    count: (selector) => page.locator(selector).count(),
    toast: () => page.evaluate(() => {
      const node = document.querySelector('.toast');
      return node ? [node.textContent, node.className.replace('toast', '').trim()] : null;
    }),
    // The clock stands still, so a toast never expires on its own: an earlier step's toast is
    // taken away as its expiry would, and the toast after a step is that step's.
    dismissToast: () => inPage(page, (m) => {
      m.uiState.toast = null;
      for (const node of document.querySelectorAll('.toast')) node.remove();
    }),
    // Runs `action` from a clean toast; gives the toast it left and the requests it sent, as
    // [path, body].
    async step(action) {
      await c.dismissToast();
      const since = await lastSequence(server);
      await action();
      await quiet(page);
      const sent = (await requestsSince(server, since)).map((r) => [r.path, r.json]);
      return { toast: await c.toast(), sent };
    },
    // The open dialog: its title, the text of its content, its buttons as [label, class,
    // disabled], and its selects and fields by id; null while none is open.
    dialog: () => page.evaluate(() => {
      const card = document.querySelector('.modal-card');
      if (!card) return null;
      const fields = {};
      for (const field of card.querySelectorAll('input[id], select[id], textarea[id]')) {
        fields[field.id] = field.value;
      }
      return {
        title: card.getAttribute('aria-label'),
        text: [...card.querySelectorAll('p')].map((p) => p.textContent),
        buttons: [...card.querySelectorAll('.modal-actions button')].map(
          (b) => [b.textContent.trim(), b.className, b.disabled]),
        options: Object.fromEntries([...card.querySelectorAll('select[id]')].map(
          (s) => [s.id, [...s.options].map((o) => o.value)])),
        staff: [...card.querySelectorAll('input[name="panel-staff"]')].map(
          (r) => [r.value, r.parentElement.textContent, r.checked]),
        fields,
      };
    }),
    // The order form: its head, the customer fields, the cart as [name, qty] and the submit
    // button as [label, disabled].
    form: () => page.evaluate(() => {
      const one = (s) => document.querySelector(s);
      const submit = one('#panel-submit-order');
      return {
        title: one('.order-form .card-head h2')?.textContent ?? null,
        phoneLabel: one('#panel-phone')?.parentElement.firstChild.textContent ?? null,
        phone: one('#panel-phone')?.value ?? null,
        table: one('#panel-table')?.value ?? null,
        cart: [...document.querySelectorAll('.order-cart-card .cart-row')].map((row) => [
          row.querySelector('span').firstChild.textContent.trim(),
          row.querySelector('.cart-qty').textContent]),
        submit: submit ? [submit.textContent.trim(), submit.disabled] : null,
        cancel: one('#panel-cancel-edit') !== null,
      };
    }),
    // The order cards the current view shows, by key.
    cards: () => page.$$eval('[data-order-card]', (cards) => cards.map(
      (card) => card.getAttribute('data-order-card'))),
    cardTotal: (key) => page.textContent(`[data-order-card=${q(key)}] .order-total strong`),
    // Adds a menu product to the cart as many times as given.
    async add(name, times = 1) {
      for (let i = 0; i < times; i += 1) await c.press(`[data-add=${q(name)}]`);
    },
    async serverOrder(id) {
      return (await server.control('panel/state')).orders.find((order) => order.id === id);
    },
    // New orders on the server, as other devices record them; gives them as recorded.
    async newOrders(...orders) {
      const state = await server.control('panel/append', {
        orders: orders.map((fields) => ({
          status: 'pending', customer_phone: '', table: '', is_takeaway: false, discount: null,
          pager_number: null, settled: false, payment: null, ...fields,
        })),
      });
      return state.orders.slice(-orders.length);
    },
    // The open orders' refresh runs every ten seconds on the page's clock.
    async refreshTick() {
      await page.clock.runFor(10_000);
      await quiet(page);
    },
    // The panel opened again: the page loads anew on the register's session and fetches the
    // panel description and every list.
    async reopen() {
      await page.reload();
      await page.waitForSelector('main.content .panel-shell');
      await quiet(page);
    },
    // The description as the register received it, without what the register adds to it.
    async description() {
      const { online, cached, controls, ...description } = await session.command('panel_bootstrap');
      return description;
    },
    serve: (description) => server.control('settings', { panel_description: description }),
    refuseNext: (path, message, status = 422) =>
      server.control('script', { endpoint: 'panel', path: `/panel/cafe${path}`, action: 'refuse',
                                 status, message }),
  };
  return c;
}

// Submits the order form once per case from a form holding one tea (added when the cart is
// empty), with the case's mobile and, when the description has tables on, its table: a refusal
// keeps the form as typed and sends nothing; a recorded order empties the form.
// A number field shows its digits in Persian, whichever digits were typed.
const shownDigits = (typed) => fa(String(typed ?? '').replace(/[\u0660-\u0669]/g,
  (d) => String(d.charCodeAt(0) - 0x0660)));

async function orderFormCases(c, tables, cases) {
  for (const k of cases) {
    const label = JSON.stringify(k);
    if ((await c.form()).cart.length === 0) await c.add(TEA.name);
    await c.type('#panel-phone', k.phone);
    if (tables) await c.type('#panel-table', k.table);
    const step = await c.step(() => c.press('#panel-submit-order'));
    const form = await c.form();
    if (k.refusal) {
      assert.deepEqual([step.toast, step.sent], [[k.refusal, ERROR], []], label);
      assert.deepEqual([form.cart, form.phone, form.table, form.submit],
                       [[[TEA.name, fa(1)]], shownDigits(k.shown ?? k.phone),
                        tables ? shownDigits(k.table) : null,
                        [NEW_TITLE, false]], label);
      continue;
    }
    assert.deepEqual(step.toast, [CREATED, OK], label);
    const [, body] = step.sent.find(([path]) => path === '/staff-order');
    assert.deepEqual([body.phone, body.table, body.is_takeaway], [k.sent, k.sentTable ?? k.table ?? '', false],
                     label);
    assert.deepEqual(JSON.parse(body.items), [{ name: TEA.name, price: TEA.price, qty: 1 }], label);
    assert.deepEqual([form.cart, form.phone, form.table], [[], '', tables ? '' : null], label);
  }
}

describe('online, against the panel fixture', () => {
  let session;
  let c;

  before(async () => {
    session = await openPanelSession('all_active');
    c = cashier(session);
  });

  after(async () => {
    await session?.stop();
  });

  test('order form: the mobile checks; Persian digits sent as ASCII', async () => {
    // `shown` is what the field holds after the typing: it takes eleven characters.
    await orderFormCases(c, false, [
      { phone: '09123456789', sent: '09123456789' },
      { phone: '۰۹۱۲۳۴۵۶۷۸۹', sent: '09123456789' },
      { phone: '٠٩١٢٣٤٥٦٧٨٩', sent: '09123456789' },
      { phone: '0912345678', refusal: PHONE_INVALID },
      { phone: '۰۹۱۲۳۴۵۶۷۸', refusal: PHONE_INVALID },
      { phone: '', refusal: PHONE_INVALID },
      { phone: '091234567890', shown: '09123456789', sent: '09123456789' },
    ]);
  });

  test('create, edit a pending order, add items to a sent one; warnings; a failure keeps the form', async () => {
    // A menu price with a fraction enters the cart, and the request, as a whole amount; the
    // menu reaches the page by its thirty-second refresh.
    await session.server.control('panel/append', {
      menu: [{ id: 901, name: 'نان', price: 12000.6, category: 'نان', subcategory: '',
               description: '', unit: '', is_active: true, available: true }],
    });
    await session.page.clock.runFor(30_000);
    await quiet(session.page);

    await c.add(TEA.name, 2);
    await c.add('نان');
    await c.type('#panel-custom-name', 'نان ویژه');
    await c.type('#panel-custom-price', '۸٬۰۰۰');
    await c.press('#panel-custom-add');
    await c.type('#panel-phone', '09121111111');
    await c.check('#panel-takeaway');
    assert.deepEqual((await c.form()).cart, [[TEA.name, fa(2)], ['نان', fa(1)], ['نان ویژه', fa(1)]]);
    let step = await c.step(() => c.press('#panel-submit-order'));
    assert.deepEqual(step.toast, [CREATED, OK]);
    const [, body] = step.sent.find(([path]) => path === '/staff-order');
    assert.deepEqual(JSON.parse(body.items), [
      { name: TEA.name, price: 45000, qty: 2 }, { name: 'نان', price: 12001, qty: 1 },
      { name: 'نان ویژه', price: 8000, qty: 1, custom: true }]);
    const created = (await session.server.control('panel/state')).orders.at(-1);
    assert.deepEqual(created.items.map((l) => [l.name, l.price, l.qty, l.custom === true]),
                     [[TEA.name, 45000, 2, false], ['نان', 12001, 1, false], ['نان ویژه', 8000, 1, true]]);
    assert.deepEqual([created.customer_phone, created.is_takeaway, created.total_price],
                     ['09121111111', true, 110001]);
    assert.ok((await c.cards()).includes(String(created.id)), 'the open orders were reloaded');

    // A pending order is changed as a whole; a sent one takes new items.
    const [sent] = await c.newOrders({ status: 'preparing', customer_phone: '09121111111',
                                       items: [line('tea', 45000, 1, { sent: true }),
                                               line('cake', 120000, 1, { sent: true })] });
    await c.refreshTick();
    await session.server.control('panel/state',
                                 { order_warnings: ['موجودی کیک کم است', 'چای رو به اتمام است'] });
    const edits = [
      { order: created, title: EDIT_TITLE, submit: SAVE_EDIT, toast: EDITED,
        loaded: [[TEA.name, fa(2)], ['نان', fa(1)], ['نان ویژه', fa(1)]],
        change: async () => {
          await c.press('[data-cart-dec="0"]');
          await c.press('[data-cart-remove="1"]');
          await c.press('[data-cart-remove="1"]');
          await c.add(CAKE.name);
        },
        items: [{ name: TEA.name, price: 45000, qty: 1 }, { name: CAKE.name, price: 120000, qty: 1 }] },
      { order: sent, title: ADD_ITEMS_TITLE, submit: ADD_ITEMS, toast: ITEMS_ADDED, loaded: [],
        change: () => c.add(CAKE.name),
        items: [{ name: CAKE.name, price: 120000, qty: 1 }] },
    ];
    for (const e of edits) {
      const label = e.order.status;
      await c.press(`[data-order-card=${q(e.order.id)}] [data-edit]`);
      let form = await c.form();
      // The order's phone comes in as the server keeps it and shows in Persian digits.
      assert.deepEqual([form.title, form.phone, form.cart, form.submit, form.cancel],
                       [e.title, fa('09121111111'), e.loaded, [e.submit, e.loaded.length === 0],
                        true],
                       label);
      await e.change();
      step = await c.step(() => c.press('#panel-submit-order'));
      assert.deepEqual(step.toast, [`${e.toast}\nموجودی کیک کم است\nچای رو به اتمام است`, OK], label);
      // A pending order is read again first (another device may have sent it on meanwhile).
      const at = step.sent.findIndex(([p]) => p.startsWith('/orders/'));
      const reads = step.sent.slice(0, at).filter(([p]) => p === '/orders').length;
      assert.equal(reads > 0, label === 'pending', label);
      const [path, request] = step.sent[at];
      assert.deepEqual([path, JSON.parse(request.items)], [`/orders/${e.order.id}/items`, e.items],
                       label);
      form = await c.form();
      assert.deepEqual([form.title, form.cart, form.phone, form.cancel], [NEW_TITLE, [], '', false],
                       label);
    }
    assert.deepEqual((await c.serverOrder(created.id)).items.map((l) => [l.name, l.qty]),
                     [[TEA.name, 1], [CAKE.name, 1]]);
    // The sent order keeps the kitchen's lines and takes the new one beside them.
    assert.deepEqual((await c.serverOrder(sent.id)).items.map((l) => [l.name, l.qty]),
                     [['tea', 1], ['cake', 1], [CAKE.name, 1]]);
    await session.server.control('panel/state', { order_warnings: null });

    await c.refuseNext('/staff-order', 'منو تغییر کرده است');
    await c.add(TEA.name);
    await c.type('#panel-phone', '09121111111');
    step = await c.step(() => c.press('#panel-submit-order'));
    assert.deepEqual(step.toast, ['منو تغییر کرده است', ERROR]);
    const kept = await c.form();
    assert.deepEqual([kept.cart, kept.phone, kept.submit],
                     [[[TEA.name, fa(1)]], fa('09121111111'), [NEW_TITLE, false]]);
    // The cashier gives the order up.
    await c.press('[data-cart-remove="0"]');
    await c.type('#panel-phone', '');
  });

  test('discounts of the order and of a line: the checks, the totals, the draft from an existing one', async () => {
    const writesOf = (sent) => sent.filter(([path]) => path !== '/orders');
    const [order] = await c.newOrders({ items: [line('tea', 45000, 2), line('cake', 120000, 1)] });
    await c.refreshTick();
    const id = order.id;
    const forOrder = `[data-order-card=${q(id)}] [data-discount]`;
    const forLine = `[data-order-card=${q(id)}] li:nth-child(1) [data-item-discount]`;
    // `open` presses the card's button; without it the cashier corrects the open dialog.
    const cases = [
      { open: forOrder, title: DISCOUNT_ORDER_TITLE, type: 'percent', value: '0', toast: [PERCENT_RANGE, ERROR] },
      { type: 'percent', value: '101', toast: [PERCENT_RANGE, ERROR] },
      { type: 'percent', value: '۱۰', toast: [DISCOUNT_APPLIED, OK], path: 'discount', total: 189000 },
      { open: forOrder, title: DISCOUNT_ORDER_TITLE, type: 'percent', value: '0.5',
        toast: [DISCOUNT_APPLIED, OK], path: 'discount', total: 208950 },
      { open: forLine, title: DISCOUNT_LINE('tea', money('90,000')), type: 'amount', value: '0',
        toast: [AMOUNT_POSITIVE, ERROR] },
      { type: 'amount', value: '۵٬۰۰۰', toast: [DISCOUNT_APPLIED, OK], path: 'items/0/discount',
        total: 203975 },
    ];
    for (const k of cases) {
      const label = JSON.stringify(k);
      if (k.open) {
        await c.press(k.open);
        assert.equal((await c.dialog()).title, k.title, label);
      }
      await c.choose('#panel-discount-type', k.type);
      await c.type('#panel-discount-value', k.value);
      const step = await c.step(() => c.press('#panel-apply-discount'));
      assert.deepEqual(step.toast, k.toast, label);
      const dialog = await c.dialog();
      if (k.total === undefined) {
        assert.deepEqual([step.sent, dialog?.fields['panel-discount-value']], [[], shownDigits(k.value)],
                         label);
        continue;
      }
      // A line's discount reads the open orders first (its line must still stand there).
      assert.equal(writesOf(step.sent)[0][0], `/orders/${id}/${k.path}`, label);
      assert.equal(dialog, null, label);
      assert.equal((await c.serverOrder(id)).total_price, k.total, label);
    }
    // With a line discounted, the order's own discount is no longer offered; the line's dialog,
    // opened from the reloaded card, shows the discount it has.
    assert.equal(await c.count(forOrder), 0);
    await c.press(forLine);
    const dialog = await c.dialog();
    assert.deepEqual([dialog.fields['panel-discount-type'], dialog.fields['panel-discount-value']],
                     ['amount', '۵,۰۰۰']);
    const step = await c.step(() => c.press('#panel-remove-discount'));
    assert.deepEqual([step.toast, writesOf(step.sent)[0][0]],
                     [[DISCOUNT_REMOVED, OK], `/orders/${id}/items/0/discount/remove`]);
    assert.equal((await c.serverOrder(id)).total_price, 210000 - 1050);
    assert.equal(await c.dialog(), null);
  });

  test('settlement by each method, with the customer\'s credit, and a mixed sum', async () => {
    // 100,000 for a customer with 30,000 of credit: the parts must make exactly 70,000.
    await session.server.control('panel/state', { credits: { '09125555555': 30000 } });
    const cake = { items: [line('cake', 120000, 1)] };
    const [cash, card, transfer, credited, refused] = await c.newOrders(
      cake, cake, cake, { customer_phone: '09125555555', items: [line('x', 50000, 2)] }, cake);
    await c.refreshTick();

    for (const [method, order] of [['cash', cash], ['card', card], ['transfer', transfer]]) {
      await c.press(`[data-order-card=${q(order.id)}] [data-settle]`);
      const dialog = await c.dialog();
      assert.deepEqual([dialog.title, dialog.text, dialog.options['panel-settle-method']],
                       [SETTLE_TITLE, [SETTLE_AMOUNT + money('120,000')], ['cash', 'card', 'transfer', 'mixed']],
                       method);
      await c.choose('#panel-settle-method', method);
      const step = await c.step(() => c.press('#panel-submit-settle'));
      assert.deepEqual(step.toast, [SETTLED, OK], method);
      const settled = await c.serverOrder(order.id);
      assert.deepEqual([settled.settled, settled.payment.method, settled.payment[method]],
                       [true, method, 120000], method);
      assert.equal(await c.dialog(), null, method);
      assert.ok(!(await c.cards()).includes(String(order.id)), method);
    }
    await c.press('[data-view="settled"]');
    if ((await c.count('[data-card="settled"][aria-expanded="false"]')) > 0) {
      await c.press('[data-card="settled"]');
    }
    const settledCards = await c.cards();
    for (const order of [cash, card, transfer]) {
      assert.ok(settledCards.includes(String(order.id)), 'the settled list was reloaded');
    }
    await c.press('[data-view="order"]');

    await c.press(`[data-order-card=${q(credited.id)}] [data-settle]`);
    assert.deepEqual((await c.dialog()).text,
                     [SETTLE_AMOUNT + money('100,000'), CREDIT_LINE(money('30,000'), money('70,000'))]);
    await c.choose('#panel-settle-method', 'mixed');
    const mixed = [
      { cash: '40000', card: '29999', transfer: '0', toast: [MIXED_SUM, ERROR] },
      { cash: '40000', card: '30001', transfer: '', toast: [MIXED_SUM, ERROR] },
      { cash: '۴۰٬۰۰۰', card: '۲۰٬۰۰۰', transfer: '10000', toast: [SETTLED, OK] },
    ];
    for (const k of mixed) {
      await c.type('#panel-settle-cash', k.cash);
      await c.type('#panel-settle-card', k.card);
      await c.type('#panel-settle-transfer', k.transfer);
      const step = await c.step(() => c.press('#panel-submit-settle'));
      assert.deepEqual(step.toast, k.toast, JSON.stringify(k));
      if (k.toast[1] === ERROR) {
        assert.deepEqual(step.sent, [], JSON.stringify(k));
        assert.deepEqual((await c.dialog()).fields,
                         { 'panel-settle-method': 'mixed', 'panel-settle-cash': shownDigits(k.cash),
                           'panel-settle-card': shownDigits(k.card),
                           'panel-settle-transfer': shownDigits(k.transfer) },
                         JSON.stringify(k));
      }
    }
    assert.deepEqual((await c.serverOrder(credited.id)).payment,
                     { method: 'mixed', cash: 40000, card: 20000, transfer: 10000, credit: 30000 });

    // A refused settlement keeps the dialog and what was chosen in it.
    await c.refuseNext(`/orders/${refused.id}/settle`, 'صندوق بسته است', 409);
    await c.press(`[data-order-card=${q(refused.id)}] [data-settle]`);
    await c.choose('#panel-settle-method', 'card');
    const step = await c.step(() => c.press('#panel-submit-settle'));
    assert.deepEqual(step.toast, ['صندوق بسته است', ERROR]);
    const kept = await c.dialog();
    assert.deepEqual([kept.title, kept.text, kept.fields['panel-settle-method'], kept.buttons[0][2]],
                     [SETTLE_TITLE, [SETTLE_AMOUNT + money('120,000')], 'card', false]);
    await c.press('.modal-actions [data-modal-close]');
  });

  test('a credit answer for a settlement dialog closed and reopened for another order is dropped', async () => {
    await session.server.control('panel/state', { credits: { '09126666666': 8000 } });
    const [first, second] = await c.newOrders(
      { customer_phone: '09126666666', items: [line('x', 50000, 1)] },
      { customer_phone: '', items: [line('y', 20000, 1)] });
    await c.refreshTick();
    await reveal(session.page, `[data-order-card=${q(first.id)}]`);
    await reveal(session.page, `[data-order-card=${q(second.id)}]`);
    const since = await lastSequence(session.server);
    // The first lookup is still on its way when the dialog is closed and opened again.
    const held = await holdAnswer(session.page, 'panel_request');
    await session.page.click(`[data-order-card=${q(first.id)}] [data-settle]`);
    await held.answered;
    await session.page.click('.modal-actions [data-modal-close]');
    await session.page.click(`[data-order-card=${q(second.id)}] [data-settle]`);
    held.release();
    await quiet(session.page);
    const lookups = (await requestsSince(session.server, since))
      .filter((r) => r.path === '/credits/lookup');
    assert.deepEqual(lookups.map((r) => r.json.phone), ['09126666666']);
    assert.deepEqual((await c.dialog()).text, [SETTLE_AMOUNT + money('20,000')]);
    await c.press('.modal-actions [data-modal-close]');
  });

  test('removal of lines and orders; the refund card of a settled order', async () => {
    const [order, settled] = await c.newOrders(
      { items: [line('tea', 45000, 3), line('cake', 120000, 1, { prepared: true })] },
      { settled: true, status: 'completed', items: [line('cake', 120000, 2)] });
    // The open one shows at the next refresh; the settled one once the settled list is loaded
    // again, which every removal below does.
    await c.refreshTick();
    const card = ['۶۰۳۷ ۹۹۱۲ ۳۴۵۶ ۷۸۹۰', ' سارا ', 'کریمی'];
    const lineOf = (o, index) => `[data-order-card=${q(o.id)}] li:nth-child(${index + 1}) [data-item-trash]`;
    // `view` is the tab the card is on; `open` presses its button (a dialog still open is
    // cancelled first), without it the cashier corrects the open dialog; `less` presses the
    // quantity's minus that many times.
    const cases = [
      { open: lineOf(order, 1), title: TRASH_LINE_TITLE('cake'), reason: ' ', toast: [LINE_REASON, ERROR] },
      { reason: 'سوخت', toast: [LINE_REMOVED, OK], order, lines: [['tea', 3]], lineId: 'Lcake', qty: 1 },
      { open: lineOf(order, 0), title: TRASH_LINE_TITLE('tea'), less: 1, reason: '',
        toast: [LINE_REMOVED, OK], order, lines: [['tea', 1]], lineId: 'Ltea', qty: 2 },
      { open: `[data-order-card=${q(order.id)}] [data-trash]`, title: TRASH_ORDER_TITLE, reason: '', toast: [ORDER_REASON, ERROR] },
      { reason: 'اشتباه', toast: [ORDER_REMOVED, OK], order, status: 'trashed' },
      { view: 'settled', open: lineOf(settled, 0), title: TRASH_LINE_TITLE('cake'), reason: '',
        toast: [LINE_REASON, ERROR] },
      { reason: 'مرجوعی', card: ['۶۰۳۷۹۹۱۲۳۴۵۶۷۸۹', ' سارا ', 'کریمی'], toast: [CARD, ERROR] },
      { open: `[data-order-card=${q(settled.id)}] [data-trash]`, title: TRASH_ORDER_TITLE, reason: 'مرجوعی',
        card: [card[0], card[1], ''], toast: [HOLDER, ERROR] },
      { card, toast: [ORDER_REMOVED, OK], order: settled, status: 'trashed', refund: true },
    ];
    let title = null;
    for (const k of cases) {
      const label = JSON.stringify(k);
      if (k.view) await c.press(`[data-view="${k.view}"]`);
      if (k.view === 'settled' && (await c.count('[data-card="settled"][aria-expanded="false"]')) > 0) {
        await c.press('[data-card="settled"]');
      }
      if (k.open) {
        if (await c.dialog()) await c.press('.modal-actions [data-modal-close]');
        await c.press(k.open);
        title = k.title;
        assert.equal((await c.dialog()).title, title, label);
      }
      for (let i = 0; i < (k.less ?? 0); i += 1) await c.press('[data-trash-qty="-1"]');
      if (k.reason !== undefined) await c.type('#panel-trash-reason', k.reason);
      if (k.card) {
        await c.type('#panel-trash-card', k.card[0]);
        await c.type('#panel-trash-first', k.card[1]);
        await c.type('#panel-trash-last', k.card[2]);
      }
      const step = await c.step(() => c.press('#panel-submit-trash'));
      assert.deepEqual(step.toast, k.toast, label);
      if (k.toast[1] === ERROR) {
        assert.deepEqual([step.sent, (await c.dialog())?.title], [[], title], label);
        continue;
      }
      assert.equal(await c.dialog(), null, label);
      const after = await c.serverOrder(k.order.id);
      if (k.lines) assert.deepEqual(after.items.map((l) => [l.name, l.qty]), k.lines, label);
      if (k.status) assert.equal(after.status, k.status, label);
      const [, body] = written(step.sent)[0];
      if (k.refund) {
        assert.deepEqual([body.card_number, body.card_holder_first_name, body.card_holder_last_name],
                         ['6037991234567890', 'سارا', 'کریمی'], label);
      } else {
        assert.equal(body.card_number, undefined, label);
      }
      if (k.lineId) assert.deepEqual([body.line_id, body.qty], [k.lineId, k.qty], label);
    }
    await c.press('[data-view="order"]');
  });

  test('sending to preparation: automatic by routing, else a chosen staff member', async () => {
    const routings = [
      { routing: { mode: 'auto' }, auto: true },
      { routing: { mode: 'manual' }, auto: false, tried: true },
      { routing: {}, auto: false, tried: false },
    ];
    for (const r of routings) {
      const label = JSON.stringify(r.routing);
      await session.server.control('panel/state', { cashier_settings: { order_routing: null } });
      await session.server.control('panel/state', { cashier_settings: { order_routing: r.routing } });
      const [order, next] = await c.newOrders({ items: [line('tea', 45000, 1)] },
                                              { items: [line('cake', 120000, 1)] });
      // The settings are not in the description: a panel opened anew fetches them once.
      await c.reopen();
      const step = await c.step(() => c.press(`[data-order-card=${q(order.id)}] [data-send]`));
      const paths = step.sent.map(([p]) => p);
      assert.equal(paths[0], '/cashier-settings', label);
      if (r.auto) {
        assert.deepEqual(step.toast, [AUTO_ASSIGNED, OK], label);
        assert.equal(await c.dialog(), null, label);
        assert.equal((await c.serverOrder(order.id)).assigned_staff_id, 11, label);
        // The settings fetched once are kept for the next order.
        const again = await c.step(() => c.press(`[data-order-card=${q(next.id)}] [data-send]`));
        // The open orders are read again just before the routing goes.
        assert.deepEqual([again.toast, again.sent.map(([p]) => p)],
                         [[AUTO_ASSIGNED, OK], ['/orders', `/orders/${next.id}/auto-assign`, '/orders']], label);
        continue;
      }
      assert.equal(paths.includes(`/orders/${order.id}/auto-assign`), r.tried, label);
      assert.equal(step.toast, null, 'a failed automatic assignment is silent');
      const dialog = await c.dialog();
      assert.deepEqual([dialog.title, dialog.staff, dialog.buttons[0]],
                       [ASSIGN_TITLE, [['11', 'Kitchen Staff (kitchen)', true]],
                        ['ارسال', 'primary', false]], label);
      const chosen = await c.step(() => c.press('#panel-submit-assign'));
      assert.deepEqual(chosen.toast, [ASSIGNED, OK], label);
      assert.deepEqual(chosen.sent.slice(0, 2).map(([p]) => p), ['/orders', `/orders/${order.id}/assign`], label);
      assert.deepEqual(chosen.sent[1], [`/orders/${order.id}/assign`, { order_id: order.id, staff_id: 11 }],
                       label);
      const after = await c.serverOrder(order.id);
      assert.deepEqual([after.status, after.assigned_staff_id], ['preparing', 11], label);
      assert.equal(await c.dialog(), null, label);
    }
  });

  test('statuses, direct completion, new items sent, pagers', async () => {
    const { page, server } = session;
    const [preparing, pending, fresh] = await c.newOrders(
      { status: 'preparing', items: [line('tea', 45000, 1)] },
      { status: 'pending', items: [line('tea', 45000, 1)] },
      { status: 'preparing', items: [line('tea', 45000, 1), line('cake', 120000, 1)] });
    await c.refreshTick();

    // A second press while the first change is on its way sends nothing more.
    const ready = `[data-order-card=${q(preparing.id)}] [data-prepare="ready"]`;
    await c.dismissToast();
    const since = await lastSequence(server);
    await reveal(page, ready);
    const held = await holdAnswer(page, 'panel_request');
    await page.click(ready);
    await held.answered;
    await page.click(ready);
    held.release();
    await quiet(page);
    const statusSent = (await requestsSince(server, since)).filter((r) => r.path.endsWith('/status'));
    assert.deepEqual(statusSent.map((r) => [r.path, r.json.status]),
                     [[`/orders/${preparing.id}/status`, 'ready']]);
    assert.deepEqual(await c.toast(), [STATUS_UPDATED, OK]);
    assert.equal((await c.serverOrder(preparing.id)).status, 'ready');

    await c.press(`[data-order-card=${q(pending.id)}] [data-complete]`);
    const confirm = await c.dialog();
    assert.deepEqual([confirm.title, confirm.text, confirm.buttons[0]],
                     [COMPLETE_TITLE, [COMPLETE_MESSAGE], [COMPLETE_LABEL, 'primary', false]]);
    let step = await c.step(() => c.press('#panel-confirm-run'));
    assert.deepEqual(step.toast, [STATUS_UPDATED, OK]);
    assert.equal((await c.serverOrder(pending.id)).status, 'completed');
    assert.equal(await c.dialog(), null);

    step = await c.step(() => c.press(`[data-order-card=${q(fresh.id)}] [data-send-new]`));
    assert.deepEqual(step.toast, [NEW_ITEMS_SENT, OK]);
    assert.deepEqual((await c.serverOrder(fresh.id)).items.map((l) => l.sent), [true, true]);

    // The field takes two characters; without an open dialog the card's button opens it.
    const pagers = [
      { value: '۱۵', toast: [PAGER_SET, OK], number: 15 },
      { value: '0', toast: [PAGER_RANGE, ERROR] },
      { value: '100', shown: '10', toast: [PAGER_SET, OK], number: 10 },
      { value: '۷', toast: [PAGER_SET, OK], number: 7 },
      { value: '  ', toast: [PAGER_REMOVED, OK], number: null },
    ];
    for (const p of pagers) {
      if (!(await c.dialog())) await c.press(`[data-order-card=${q(fresh.id)}] [data-pager]`);
      assert.equal((await c.dialog()).title, PAGER_TITLE, p.value);
      await c.type('#panel-pager-value', p.value);
      assert.equal(await c.value('#panel-pager-value'), shownDigits(p.shown ?? p.value), p.value);
      step = await c.step(() => c.press('#panel-submit-pager'));
      assert.deepEqual(step.toast, p.toast, p.value);
      if (p.toast[1] === ERROR) {
        assert.deepEqual(step.sent, [], p.value);
        assert.ok(await c.dialog(), p.value);
        continue;
      }
      assert.deepEqual(written(step.sent)[0][1], { order_id: fresh.id, pager_number: p.number }, p.value);
      assert.equal((await c.serverOrder(fresh.id)).pager_number, p.number, p.value);
      assert.equal(await c.dialog(), null, p.value);
    }
  });
});

describe('Enter in a dialog\'s field', () => {
  let session;
  let c;
  before(async () => {
    session = await openPanelSession();
    c = cashier(session);
  });
  after(async () => {
    await session?.stop();
  });

  test('does what the dialog\'s main button does, in every order dialog with a field', async () => {
    const { page } = session;
    const [order] = await c.newOrders({ items: [line('tea', 45000, 2)] });
    await c.refreshTick();
    const card = `[data-order-card=${q(order.id)}]`;
    // Each row opens a dialog from the order's card (unless the last one is still open), sets
    // its choices, types into one field and presses Enter there: what its main button shows.
    const cases = [
      { open: `${card} [data-discount]`, field: '#panel-discount-value', value: '0',
        toast: [PERCENT_RANGE, ERROR] },
      { open: `${card} li:nth-child(1) [data-item-discount]`, choose: ['#panel-discount-type', 'amount'],
        field: '#panel-discount-value', value: '0', toast: [AMOUNT_POSITIVE, ERROR] },
      { open: `${card} [data-pager]`, field: '#panel-pager-value', value: '0',
        toast: [PAGER_RANGE, ERROR] },
      { open: `${card} [data-settle]`, choose: ['#panel-settle-method', 'mixed'],
        field: '#panel-settle-cash', value: '1', toast: [MIXED_SUM, ERROR] },
      { open: `${card} [data-discount]`, field: '#panel-discount-value', value: '۱۰',
        toast: [DISCOUNT_APPLIED, OK], sent: `/orders/${order.id}/discount` },
      { open: `${card} [data-pager]`, field: '#panel-pager-value', value: '۷',
        toast: [PAGER_SET, OK], sent: `/orders/${order.id}/pager` },
    ];
    for (const k of cases) {
      const label = JSON.stringify(k);
      if (await c.dialog()) await c.press('.modal-actions [data-modal-close]');
      await c.press(k.open);
      if (k.choose) await c.choose(...k.choose);
      await c.type(k.field, k.value);
      const step = await c.step(async () => {
        await page.focus(k.field);
        await page.keyboard.press('Enter');
      });
      assert.deepEqual(step.toast, k.toast, label);
      if (k.sent === undefined) {
        assert.deepEqual(step.sent, [], label);
        assert.equal((await c.dialog())?.fields[k.field.slice(1)], shownDigits(k.value), label);
      } else {
        assert.equal(written(step.sent)[0]?.[0], k.sent, label);
        assert.equal(await c.dialog(), null, label);
      }
    }
    assert.equal((await c.serverOrder(order.id)).pager_number, 7);
  });
});

describe('tables on: online, then offline on the register\'s own commands', () => {
  let session;
  let c;

  before(async () => {
    // The description served now has tables on; the register keeps it as its stored copy, which
    // it serves once the server no longer gives one.
    session = await openPanelSession('stored_copy');
    c = cashier(session);
    const base = await c.description();
    await c.serve({ ...base, flags: { ...base.flags, tables_enabled: true } });
    await c.reopen();
  });

  after(async () => {
    await session?.stop();
  });

  test('online, the table is needed and sent in ASCII digits', async () => {
    await orderFormCases(c, true, [
      { phone: '09123456789', table: '', refusal: TABLE_REQUIRED },
      { phone: '', table: '3', refusal: PHONE_INVALID },
      { phone: '09123456789', table: '۵', sentTable: '5', sent: '09123456789' },
    ]);
  });

  const todayOrders = async () =>
    (await session.command('today')).documents.filter((doc) => doc.kind === 'order');

  test('a new order needs no phone but a table when tables are on; edit; settle without mixed', async () => {
    // A server order being changed when the server goes away: the retry offline is not recorded
    // as a second, new order.
    await c.press('[data-order-card="3001"] [data-edit]');
    await c.refuseNext('/orders/3001/items', 'منو تغییر کرده است', 409);
    await c.serve(null);
    let step = await c.step(() => c.press('#panel-submit-order'));
    assert.deepEqual(step.toast, ['منو تغییر کرده است', ERROR]);
    let form = await c.form();
    assert.deepEqual([form.phoneLabel, form.title, form.table, form.cart],
                     [PHONE_OFFLINE, EDIT_TITLE, fa(4), [[TEA.name, fa(2)], [CAKE.name, fa(1)]]],
                     'the panel is offline now, the form as it was');
    step = await c.step(() => c.press('#panel-submit-order'));
    assert.deepEqual([step.toast, step.sent], [[LOCAL_MISSING, ERROR], []]);
    assert.equal((await todayOrders()).length, 0);
    await c.press('#panel-cancel-edit');
    form = await c.form();
    assert.deepEqual([form.title, form.cart, form.phone, form.table], [NEW_TITLE, [], '', '']);

    await c.add(TEA.name, 2);
    step = await c.step(() => c.press('#panel-submit-order'));
    assert.deepEqual(step.toast, [TABLE_REQUIRED, ERROR]);
    assert.equal((await todayOrders()).length, 0);

    await c.type('#panel-table', '۹');
    step = await c.step(() => c.press('#panel-submit-order'));
    let [doc] = await todayOrders();
    assert.deepEqual(step.toast, [`${WORD} \u2066${doc.local_number}\u2069${LOCAL_CREATED}`, OK]);
    assert.deepEqual(doc.lines.map((l) => [l.name, l.qty]), [[TEA.name, 2]]);
    assert.deepEqual(step.sent, [], 'the server hears nothing');
    assert.deepEqual((await c.form()).cart, []);

    // Offline the custom item card has no fields: it says the register's own menu is all it can
    // record, before anything is put in the cart.
    assert.equal(await session.page.locator('#panel-custom-name').count(), 0);
    assert.equal(await session.page.textContent('#panel-custom-offline'), CUSTOM_OFFLINE);
    assert.equal((await todayOrders()).length, 1);

    await c.press(`[data-order-card=${q(doc.client_uuid)}] [data-edit]`);
    form = await c.form();
    assert.deepEqual([form.title, form.cart, form.table], [EDIT_TITLE, [[TEA.name, fa(2)]], fa(9)]);
    await c.press('[data-cart-remove="0"]');
    await c.add(CAKE.name);
    step = await c.step(() => c.press('#panel-submit-order'));
    assert.deepEqual(step.toast, [LOCAL_EDITED, OK]);
    [doc] = await todayOrders();
    assert.deepEqual(doc.lines.map((l) => [l.name, l.qty]), [[CAKE.name, 1]]);
    assert.equal(await c.cardTotal(doc.client_uuid), money('120,000'),
                 'the card is drawn again from the ledger');

    // Offline the settlement offers no mixed payment.
    await c.press(`[data-order-card=${q(doc.client_uuid)}] [data-settle]`);
    assert.deepEqual((await c.dialog()).options['panel-settle-method'], ['cash', 'card', 'transfer']);
    await c.choose('#panel-settle-method', 'card');
    step = await c.step(() => c.press('#panel-submit-settle'));
    assert.deepEqual(step.toast, [LOCAL_SETTLED, OK]);
    [doc] = await todayOrders();
    assert.equal(doc.settled || doc.pending_settlement, true);
    assert.equal(await c.dialog(), null);
    assert.deepEqual(step.sent, [], 'the server hears nothing');
  });

  test('a register order changed since the form took it in is not saved over; the form moves on to it', async () => {
    // Offline, a new local order, taken into the form again.
    await c.add(TEA.name);
    await c.type('#panel-table', '۳');
    await c.step(() => c.press('#panel-submit-order'));
    const doc = (await todayOrders()).find((d) => d.settled !== true && d.table_number === '3');
    assert.ok(doc);
    await c.press(`[data-order-card=${q(doc.client_uuid)}] [data-edit]`);
    await c.add(CAKE.name);

    // Another writer on this register changes the order meanwhile (another cashier's save in the
    // orders tab, through the same command): three teas.
    await session.command('update_order', { clientUuid: doc.client_uuid, openedRevision: doc.revision,
      items: [{ name: TEA.name, qty: 3, unit_price: TEA.price, discount: 0 }] });

    // The form's save is refused, naming the change; the ledger and the card keep the other
    // writer's order and the form its cart.
    let step = await c.step(() => c.press('#panel-submit-order'));
    assert.deepEqual(step.toast, [LINES_CHANGED, ERROR]);
    const now = async () => (await todayOrders()).find((d) => d.client_uuid === doc.client_uuid);
    assert.deepEqual((await now()).lines.map((l) => [l.name, l.qty]), [[TEA.name, 3]]);
    assert.equal(await c.cardTotal(doc.client_uuid), money('135,000'));
    assert.deepEqual((await c.form()).cart, [[TEA.name, fa(1)], [CAKE.name, fa(1)]]);

    // The form stands on the newer order now: the next save is the cashier's knowing choice.
    step = await c.step(() => c.press('#panel-submit-order'));
    assert.deepEqual(step.toast, [LOCAL_EDITED, OK]);
    assert.deepEqual((await now()).lines.map((l) => [l.name, l.qty]), [[TEA.name, 1], [CAKE.name, 1]]);
    assert.deepEqual(step.sent, [], 'the server hears nothing');
  });
});
