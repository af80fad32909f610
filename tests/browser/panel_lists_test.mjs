// The panel's order lists in Chromium, against the browser host and the test server's panel
// fixture: the open orders tab and the settled documents tab draw one card per order with the
// labels, lines, charges and buttons the controls allow; the card buttons and the order
// dialogs reach the controller's actions and, through them, the server; offline the list comes
// from today's ledger. A hostile order (keys, statuses, names, stations and staff made of
// markup) travels through every list and dialog without adding an element or an attribute.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, settle, quiet, fa, money } from './support/harness.mjs';
import { openPanelSession, callPanel, panelFields, lastSequence, requestsSince } from './support/panel_session.mjs';

let session;
let page;
let server;

// Open orders as the panel's server sends them.
const TEA = { name: 'چای', qty: 2, price: 30000, unit: '', sent: false };
const CAKE = { name: 'کیک', qty: 1, price: 50000, prepared: true, sent: true };
const WATER = { name: 'آب', qty: 24, price: 1000, unit: 'بطری', sell_qty: 1, sell_unit: 'carton', sent: true };
const ORDER_A = {
  id: 501, status: 'pending', date_label: '10:05', customer_phone: '09120000001', table_number: '4',
  items: [TEA, CAKE], item_discounts: [{ item_index: 0, amount: 10000 }], pager_number: 7,
  delivery_code: 'AB12', subtotal_amount: 110000, item_discount_amount: 10000,
  service_fee_percent: 10, service_fee_amount: 10000, tax_percent: 9, tax_amount: 9000,
  total_price: 119000,
};
const ORDER_B = {
  id: 502, client_uuid: 'b5f1c2d3-0000-4000-8000-000000000502', status: 'confirmed', source: 'showcase_qr',
  distance_m: 301, is_takeaway: true, date_label: '10:20',
  stations: { bar: { id: 3, started: 1, done: 0 }, kitchen: { id: 4, started: 1, done: 1 }, none: { id: 0 } },
  discount: { type: 'percent', value: 10 },
  items: [{ name: 'قهوه', qty: 1.5, price: 30000, unit: 'لیوان', sent: true }, WATER], total_price: 62100,
};
const ORDER_C = {
  id: 503, status: 'awaiting_settlement', paid_online: true, source: 'tirsola', distance_m: 300,
  items: [{ name: 'ساندویچ', qty: 1, price: 90000, sent: true }], total_price: 90000,
  discount: { type: 'permanent', percent: 5 }, pending_settlement: true,
};
const ORDER_D = {
  id: 504, status: 'ready', source: 'showcase_qr', items: [{ name: 'کیک', qty: 1, price: 50000, sent: true }],
  total_price: 50000, discount: { type: 'amount', amount: 5000 },
};

// Settled documents.
const SETTLED_MIXED = {
  id: 601, settled: true, status: 'completed', date_label: '09:00', customer_phone: '09120000002',
  table_number: '2', items: [{ ...CAKE }, { ...TEA }], total_price: 110000, payment_info: 'پرداخت در صندوق ۱',
  settlement: { method: 'mixed', details: { cash: 60000, card: 50000, transfer: 0 } },
};
const SETTLED_CASH = {
  id: 602, settled: true, status: 'completed', items: [{ name: 'آب', qty: 1, price: 10000 }], total_price: 10000,
  settlement: { method: 'mixed', details: { cash: 10000, card: 0, transfer: 0 } },
};

before(async () => {
  session = await openPanelSession('all_active');
  page = session.page;
  server = session.server;
});

after(async () => {
  await session?.stop();
});

// Puts `orders` in the fixture, reloads the panel's lists and shows `view`.
async function showOrders(orders, view = 'orders') {
  await server.control('panel/state', { orders: [] });
  await server.control('panel/append', { orders });
  await inPage(page, async (m, v) => {
    const panel = m.currentPanel();
    panel.closeModal();
    await Promise.all([panel.orders.load(), panel.settled.load()]);
    panel.view = v;
    m.renderApp();
  }, view);
  await settle(page);
}

// Sets control states in the panel's description (`{key: state}`) and redraws; null puts back
// every control as the description had it.
async function setControls(states) {
  // A new description, as the server sends one.
  await inPage(page, (m, s) => {
    const panel = m.currentPanel();
    panel.savedControls ??= JSON.parse(JSON.stringify(panel.bootstrap.controls));
    const controls = JSON.parse(JSON.stringify(panel.savedControls));
    for (const control of controls) {
      if (s && Object.hasOwn(s, control.key)) control.state = s[control.key];
    }
    m.uiState.panel = { ...m.uiState.panel, controls };
    m.renderApp();
  }, states);
  await settle(page);
}

// What a card shows, read from the page.
function readCards() {
  return page.$$eval('.panel-view .order-row', (rows) => rows.map((row) => {
    const own = (selector) => [...row.querySelectorAll(`:scope > ${selector}`)].map((n) => n.textContent);
    const pill = row.querySelector(':scope > header .pill');
    return {
      key: row.getAttribute('data-order-card'),
      head: row.querySelector(':scope > header strong').textContent,
      pill: [pill.className, pill.textContent],
      muted: own('.muted'),
      customer: own('.customer-badges').concat(
        [...row.querySelectorAll('.customer-distance')].map((n) => n.className)),
      stations: [...row.querySelectorAll('.station-badge')].map((n) => [n.className, n.textContent]),
      lines: [...row.querySelectorAll('.order-lines li')].map((li) => [
        li.firstElementChild.firstChild.textContent.trim(),
        li.querySelector('.item-prep-badge')?.textContent ?? null,
        [...li.querySelectorAll('button')].map((b) => b.title),
        li.querySelector(':scope > b').textContent,
      ]),
      charges: [...row.querySelectorAll('.order-charges > p, .order-total, .order-grand-total')]
        .map((n) => [n.firstChild, n.lastChild].map((c) => c.textContent).join(' | ')),
      discount: own('.discount-info'),
      pending: own('.settlement-pending'),
      buttons: [...row.querySelectorAll(':scope > footer button')].map((b) => b.textContent),
      locked: [...row.querySelectorAll('.control-disabled')].map((n) => n.textContent),
    };
  }));
}

test('the open orders tab draws one card per order with its labels, lines, charges and buttons', async () => {
  await showOrders([ORDER_A, ORDER_B, ORDER_C, ORDER_D]);
  const head = await page.$eval('.panel-view .card-head', (n) => n.textContent);
  assert.equal(head, `سفارش\u200cهای در انتظار${fa(4)} فعال`);
  const [a, b, c, d] = await readCards();

  assert.equal(a.key, '501');
  assert.deepEqual([a.head, a.pill], [fa('#501'), ['pill warn', 'در انتظار ارسال']]);
  // Phone, table and pager in Persian digits like the amounts, parted by a comma: a middle dot
  // beside a Persian digit reads as a zero.
  assert.deepEqual(a.muted, [`${fa('10:05')}، ${fa('09120000001')}، میز ${fa(4)}`, `کد تحویل: AB12، پیجر: ${fa(7)}`]);
  assert.deepEqual(a.lines, [
    [`چای (${fa(2)} عدد)`, null, ['تخفیف قلم', 'حذف قلم'], `${money('60,000')}${money('50,000')}`],
    [`کیک (${fa(1)} عدد)`, 'آماده\u200cشده', ['تخفیف قلم', 'حذف قلم'], money('50,000')],
  ]);
  assert.deepEqual(a.charges, [
    `جمع اقلام | ${money('110,000')}`, `تخفیف اقلام | ${money('10,000')}`,
    `حق سرویس (${fa(10)}٪) | ${money('10,000')}`, `ارزش افزوده (${fa(9)}٪) | ${money('9,000')}`,
    `جمع کل | ${money('119,000')}`,
  ]);
  // An item discount leaves the order's own discount button out, not the lines' tools.
  assert.deepEqual(a.buttons, ['تسویه', 'ارسال', 'تکمیل مستقیم', 'ارسال موارد جدید', 'ویرایش', 'پیجر',
                               'حذف', 'چاپ']);

  assert.equal(b.key, ORDER_B.client_uuid);
  assert.deepEqual([b.head, b.pill], [fa('#502'), ['pill info', 'ارسال\u200cشده به آماده\u200cسازی']]);
  assert.deepEqual(b.muted, [`${fa('10:20')}، بیرون\u200cبر`]);
  assert.deepEqual(b.customer, [`مشتری${fa(301)} متر`, 'customer-distance far']);
  assert.deepEqual(b.stations, [['station-badge started', 'bar: در حال آماده\u200cسازی'],
                                ['station-badge done', 'kitchen: آماده']]);
  assert.deepEqual(b.lines.map((line) => [line[0], line[3]]), [
    [`قهوه (${fa(1)}٫${fa(5)} لیوان)`, money('45,000')],
    [`آب (${fa(1)} کارتن (${fa(24)} بطری))`, money('24,000')],
  ]);
  assert.deepEqual([b.charges, b.discount], [[`جمع | ${money('62,100')}`], [`تخفیف کلی (${fa(10)}٪)`]]);
  assert.deepEqual(b.buttons, ['تسویه', 'شروع آماده\u200cسازی', 'آماده شد', 'ویرایش', '٪ تخفیف', 'پیجر',
                               'حذف', 'چاپ']);

  // Paid online: nothing to settle or change, only removal and printing.
  assert.deepEqual([c.head, c.pill], [fa('#503'), ['pill synced', 'پرداخت آنلاین']]);
  assert.deepEqual(c.customer, [`مشتری${fa(300)} متر`, 'customer-distance']);
  assert.deepEqual([c.discount, c.pending], [[`تخفیف دائمی (${fa(5)}٪)`], ['تسویه در انتظار تأیید سرور است.']]);
  assert.deepEqual(c.buttons, ['حذف', 'چاپ']);

  assert.deepEqual([d.pill, d.customer], [['pill', 'آماده تحویل'], ['مشتریفاصله نامعلوم',
                                                                    'customer-distance unknown']]);
  assert.deepEqual(d.discount, [`تخفیف کلی (${money('5,000')})`]);
  assert.deepEqual(d.buttons, ['تسویه', 'ویرایش', '٪ تخفیف', 'پیجر', 'حذف', 'چاپ']);
});

test('the controls decide the tools and buttons of a card', async () => {
  await showOrders([ORDER_A, ORDER_B]);
  const cases = [
    // Without the delete control an unsettled line keeps its removal tool until it is prepared.
    { controls: { 'order.delete': 'disabled' }, order: 0,
      lines: [['تخفیف قلم', 'حذف قلم'], ['تخفیف قلم']],
      buttons: ['تسویه', 'ارسال', 'تکمیل مستقیم', 'ارسال موارد جدید', 'ویرایش', 'پیجر', 'چاپ'] },
    { controls: { 'order.discount': 'hidden', 'order.assign': 'disabled' }, order: 0,
      lines: [['حذف قلم'], ['حذف قلم']], buttons: ['تسویه', 'ویرایش', 'پیجر', 'حذف', 'چاپ'] },
    { controls: { 'order.status': 'disabled', 'order.settle': 'hidden', 'order.update': 'hidden',
                  'order.pager': 'disabled' }, order: 1,
      lines: [['تخفیف قلم', 'حذف قلم'], ['تخفیف قلم', 'حذف قلم']], buttons: ['٪ تخفیف', 'حذف', 'چاپ'] },
  ];
  for (const { controls, order, lines, buttons } of cases) {
    await setControls(controls);
    const card = (await readCards())[order];
    assert.deepEqual(card.lines.map((line) => line[2]), lines, JSON.stringify(controls));
    assert.deepEqual(card.buttons, buttons, JSON.stringify(controls));
  }
  await setControls(null);
});

test('the settled tab draws each document with its settlement and the gated removal', async () => {
  await showOrders([SETTLED_MIXED, SETTLED_CASH], 'settled');
  await page.click('[data-card="settled"]');
  await settle(page);
  const subtitle = await page.$eval('[data-card="settled"] .muted', (n) => n.textContent);
  assert.equal(subtitle, `${fa(2)} فاکتور`);
  let [mixed, cash] = await readCards();
  assert.deepEqual([mixed.key, mixed.head, mixed.pill], ['601', fa('#601'), ['pill synced', 'تسویه\u200cشده']]);
  // Tables are off for this business: the muted line leaves the table out.
  assert.deepEqual(mixed.muted, [`${fa('09:00')}، ${fa('09120000002')}`, 'پرداخت در صندوق ۱']);
  // Prepared or not, every line has its removal tool while the delete control is active.
  assert.deepEqual(mixed.lines.map((line) => [line[1], line[2], line[3]]), [
    ['آماده\u200cشده', ['حذف قلم'], money('50,000')], [null, ['حذف قلم'], money('60,000')],
  ]);
  assert.deepEqual([mixed.charges, mixed.buttons], [[`مبلغ | ${money('110,000')}`], ['چاپ', 'حذف']]);
  assert.deepEqual(cash.charges, [`مبلغ | ${money('10,000')}`]);

  await setControls({ 'order.delete': 'disabled' });
  [mixed] = await readCards();
  assert.deepEqual([mixed.lines.map((line) => line[2]), mixed.buttons], [[[], []], ['چاپ']]);
  assert.equal(mixed.locked.length, 1);
  assert.match(mixed.locked[0], /^حذف/);
  await setControls(null);
});

test('the settlement line of a settled order names its method and its non-zero parts', async () => {
  const ordersWith = (settlement) => [{ ...ORDER_D, id: 700, settled: true, settlement, total_price: 110000 }];
  const cases = [
    [{ method: 'mixed', details: { cash: 60000, card: 30000, transfer: 20000 } },
     `ترکیبی (نقدی: ${money('60,000')} + کارت\u200cخوان: ${money('30,000')} + کارت\u200cبه\u200cکارت: ${money('20,000')})`],
    [{ method: 'mixed', details: { cash: 110000, card: 0, transfer: 0 } }, `ترکیبی (نقدی: ${money('110,000')})`],
    [{ method: 'card' }, `کارت\u200cخوان - ${money('110,000')}`],
    [{ method: 'transfer' }, `کارت به کارت - ${money('110,000')}`],
  ];
  for (const [settlement, line] of cases) {
    // Settled documents come from the settled list; the open list shows the same order once the
    // server sends it among the open ones, so the card is drawn from the controller's list.
    await inPage(page, (m, list) => {
      const panel = m.currentPanel();
      panel.orders.pending = list;
      panel.view = 'orders';
      m.renderApp();
    }, ordersWith(settlement));
    await settle(page);
    const [card] = await readCards();
    assert.equal(card.muted.at(-1), line);
  }
});

// The open dialog as the cashier sees it.
function readDialog() {
  return page.evaluate(() => {
    const card = document.querySelector('.modal-card');
    if (!card) return null;
    return {
      title: card.querySelector('h2').textContent,
      labels: [...card.querySelectorAll('label')].map((n) => n.textContent),
      notes: [...card.querySelectorAll(':scope > p, .credit-line')].map((n) => n.textContent),
      fields: [...card.querySelectorAll('input, select, textarea')].map((n) => [
        n.id || n.name, n.value, n.getAttribute('placeholder'), n.getAttribute('maxlength'),
        n.getAttribute('inputmode')]),
      options: [...card.querySelectorAll('option')].map((n) => [n.value, n.textContent]),
      actions: [...card.querySelectorAll('.modal-actions button')].map((n) => [n.id, n.textContent, n.disabled]),
    };
  });
}

async function press(selector) {
  await page.click(selector);
  await settle(page);
}

// The cashier's cancel: the dialog's "انصراف" button.
async function closeDialog() {
  await page.click('.modal-card .modal-actions [data-modal-close]');
  await settle(page);
  assert.equal(await page.$('.modal-backdrop'), null, 'the cancel closed the dialog');
}

// After a successful submit the dialog goes by itself, with no further click, once the page has
// its answers.
async function closedByItself() {
  await quiet(page);
  assert.equal(await page.$('.modal-backdrop'), null, 'the dialog went after its success');
  assert.equal((await panelFields(page, ['busy'])).busy, false);
}

// The relayed requests after `since` as [path, body]. A press returns before its answers, and
// the request travels over a real socket: wait (up to 60 s of real time) until one has arrived,
// or until one to `path` has when a path is named.
// The reads a write makes of its record just before it goes; left out unless `reads`.
const RECORD_READS = new Set(['/orders', '/settled-orders', '/credits/lookup']);

async function requested(since, path = null, { reads = false } = {}) {
  const end = Date.now() + 60_000;
  for (;;) {
    const list = (await requestsSince(server, since))
      .map((r) => [r.path.split('?')[0], r.json])
      .filter(([sent]) => reads || !RECORD_READS.has(sent));
    const ready = path === null ? list.length > 0 : list.some(([sent]) => sent === path);
    if (ready || Date.now() > end) return list;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('the discount dialog: an order and a line, the type switch, apply and remove', async () => {
  await showOrders([ORDER_A, ORDER_B]);
  await press(`[data-order-card="${ORDER_B.client_uuid}"] [data-discount]`);
  let dialog = await readDialog();
  assert.equal(dialog.title, 'اعمال تخفیف کلی');
  assert.deepEqual(dialog.options, [['percent', 'درصدی'], ['amount', 'مبلغ ثابت (تومان)']]);
  assert.deepEqual(dialog.fields, [['panel-discount-type', 'percent', null, null, null],
                                   ['panel-discount-value', '۱۰', 'درصد (۰ تا ۱۰۰)', null, 'decimal']]);
  assert.deepEqual(dialog.actions, [['panel-apply-discount', 'اعمال', false],
                                    ['panel-remove-discount', 'حذف تخفیف', false], ['', 'انصراف', false]]);
  await page.selectOption('#panel-discount-type', 'amount');
  assert.equal(await page.getAttribute('#panel-discount-value', 'placeholder'), 'مبلغ (تومان)');
  await page.fill('#panel-discount-value', '5000');
  assert.deepEqual(await inPage(page, (m) => {
    const { type, value, itemIndex } = m.currentPanel().orders.discountDraft;
    return [type, value, itemIndex];
  }), ['amount', fa('5000'), -1]);
  let since = await lastSequence(server);
  await press('#panel-apply-discount');
  assert.deepEqual((await requested(since))[0],
                   ['/orders/502/discount', { order_id: 502, discount_type: 'amount', discount_value: 5000 }]);
  assert.equal(await readDialog(), null);

  // A line: its name and amount in the title; its own discount is the one removed.
  await showOrders([ORDER_A]);
  await press('[data-order-card="501"] li:nth-child(1) [data-item-discount]');
  dialog = await readDialog();
  assert.equal(dialog.title, `تخفیف «چای» (${money('60,000')})`);
  assert.deepEqual(dialog.actions.map((a) => a[0]), ['panel-apply-discount', 'panel-remove-discount', '']);
  since = await lastSequence(server);
  await press('#panel-remove-discount');
  // The open orders are read again first: the line must still stand where it was chosen.
  const removal = '/orders/501/items/0/discount/remove';
  const sentNow = await requested(since, removal, { reads: true });
  const at = sentNow.findIndex(([path]) => path === removal);
  assert.deepEqual([sentNow[0][0], sentNow.filter(([path]) => path === removal).length], ['/orders', 1]);
  assert.deepEqual(sentNow[at], [removal, { order_id: 501, item_index: 0 }]);
  await closedByItself();
  await press('[data-order-card="501"] li:nth-child(2) [data-item-discount]');
  assert.deepEqual((await readDialog()).actions.map((a) => a[0]), ['panel-apply-discount', '']);
  await closeDialog();
});

test('the settlement dialog: charges, the customer credit, the methods and a mixed sum', async () => {
  await showOrders([ORDER_A]);
  await press('[data-order-card="501"] [data-settle]');
  await page.waitForSelector('.modal-card .credit-line');
  let dialog = await readDialog();
  assert.equal(dialog.title, 'تسویه سفارش');
  const rows = await page.$$eval('.modal-card .order-charges > p, .modal-card .order-grand-total',
                                 (nodes) => nodes.map((n) => n.textContent));
  assert.deepEqual(rows.at(-1), `مبلغ فاکتور${money('119,000')}`);
  assert.equal(rows.length, 5);
  assert.deepEqual(dialog.notes, [
    `بستانکاری مشتری: ${money('25,000')} (خودکار کسر می\u200cشود). مبلغ قابل پرداخت: ${money('94,000')}`,
  ]);
  assert.deepEqual(dialog.options, [['cash', 'نقدی'], ['card', 'کارت\u200cخوان'], ['transfer', 'کارت به کارت'],
                                    ['mixed', 'ترکیبی']]);
  await page.selectOption('#panel-settle-method', 'mixed');
  await settle(page);
  dialog = await readDialog();
  assert.deepEqual(dialog.labels.slice(1), ['نقدی', 'کارت\u200cخوان', 'کارت به کارت']);
  await page.fill('#panel-settle-cash', '50000');
  await page.fill('#panel-settle-card', '44000');
  const since = await lastSequence(server);
  await press('#panel-submit-settle');
  const [settleRequest] = (await requested(since, '/orders/501/settle')).filter(([path]) => path === '/orders/501/settle');
  assert.deepEqual(settleRequest[1], { order_id: 501, method: 'mixed', cash: 50000, card: 44000, transfer: 0,
                                       shown_total: 119000 });
  // The fixture reckons this order's payable without the charges shown here and refuses the
  // sum: the dialog stays with the amounts typed and its submit ready, and the cashier cancels.
  await quiet(page);
  assert.equal((await inPage(page, (m) => m.uiState.toast)).kind, 'error');
  dialog = await readDialog();
  assert.deepEqual([dialog.fields.find((f) => f[0] === 'panel-settle-cash')[1], dialog.actions[0]],
                   [fa('50000'), ['panel-submit-settle', 'ثبت تسویه', false]]);
  await closeDialog();

  // Without charges the amount is one muted line.
  await showOrders([ORDER_D]);
  await press('[data-order-card="504"] [data-settle]');
  assert.deepEqual((await readDialog()).notes, [`مبلغ فاکتور: ${money('50,000')}`]);
  await closeDialog();
});

test('the removal dialog: line quantity bounds, the reason rule and the refund card', async () => {
  await showOrders([ORDER_A, SETTLED_MIXED]);
  await press('[data-order-card="501"] li:nth-child(1) [data-item-trash]');
  let dialog = await readDialog();
  assert.deepEqual([dialog.title, dialog.labels], ['حذف قلم «چای»', ['دلیل حذف (اختیاری)']]);
  const shownQty = () => page.$eval('.modal-card .trash-qty', (n) => n.textContent);
  assert.equal(await shownQty(), `−${fa(2)}از ${fa(2)}+`);
  for (const [button, times, qty] of [['-1', 3, 1], ['1', 5, 2], ['-1', 1, 1]]) {
    for (let i = 0; i < times; i += 1) await press(`[data-trash-qty="${button}"]`);
    assert.equal((await panelFields(page, ['orders.trashDraft']))['orders.trashDraft'].qty, qty);
    assert.equal(await shownQty(), `−${fa(qty)}از ${fa(2)}+`);
  }
  await page.fill('#panel-trash-reason', 'اشتباه ثبت شد');
  let since = await lastSequence(server);
  await press('#panel-submit-trash');
  const [lineRequest] = await requested(since);
  assert.equal(lineRequest[0], '/orders/501/items/delete');
  assert.deepEqual([lineRequest[1].item_index, lineRequest[1].qty, lineRequest[1].reason], [0, 1, 'اشتباه ثبت شد']);
  await closedByItself();

  const cases = [
    ['[data-order-card="501"] li:nth-child(2) [data-item-trash]', 'حذف قلم «کیک»', ['دلیل حذف (اجباری)']],
    ['[data-order-card="501"] [data-trash]', 'حذف سفارش', ['دلیل حذف (اجباری)']],
  ];
  for (const [selector, title, labels] of cases) {
    await press(selector);
    dialog = await readDialog();
    assert.deepEqual([dialog.title, dialog.labels], [title, labels]);
    assert.deepEqual(dialog.fields, [['panel-trash-reason', '', null, '300', null]]);
    await closeDialog();
  }

  // A settled document: the refund note and the card fields.
  await inPage(page, (m) => {
    m.currentPanel().view = 'settled';
    m.currentPanel().openCards.add('settled');
    m.renderApp();
  });
  await press('[data-order-card="601"] [data-trash]');
  dialog = await readDialog();
  assert.equal(dialog.title, 'حذف سفارش');
  assert.deepEqual(dialog.notes, ['این فاکتور تسویه شده است؛ مبلغ به بستانکاری مشتری تبدیل می\u200cشود و اطلاعات کارت برای بازپرداخت الزامی است.']);
  assert.deepEqual(dialog.labels, ['دلیل حذف (اجباری)', 'شمارهٔ کارت (۱۶ رقم)', 'نام صاحب کارت', 'نام خانوادگی']);
  assert.deepEqual(dialog.fields.map((f) => [f[0], f[3]]), [['panel-trash-reason', '300'], ['panel-trash-card', '19'],
                                                           ['panel-trash-first', '80'], ['panel-trash-last', '80']]);
  assert.deepEqual(dialog.actions[0], ['panel-submit-trash', 'ثبت حذف', false]);
  await page.fill('#panel-trash-reason', 'مرجوعی');
  await page.fill('#panel-trash-card', '۶۰۳۷ ۹۹۷۵ ۱۲۳۴ ۵۶۷۸');
  await page.fill('#panel-trash-first', 'سارا');
  await page.fill('#panel-trash-last', 'رضایی');
  since = await lastSequence(server);
  await press('#panel-submit-trash');
  const [orderRequest] = await requested(since);
  assert.deepEqual(orderRequest, ['/orders/601/trash', {
    order_id: 601, reason: 'مرجوعی', card_number: '6037997512345678', card_holder_first_name: 'سارا',
    card_holder_last_name: 'رضایی' }]);
  await closedByItself();
});

test('the assignment and pager dialogs send what was chosen', async () => {
  await showOrders([ORDER_A]);
  let since = await lastSequence(server);
  await press('[data-order-card="501"] [data-send]');
  await page.waitForSelector('.modal-card input[name="panel-staff"]');
  // The business routes by hand: the automatic assignment is refused, the staff list follows.
  const paths = (await requested(since)).map(([path]) => path).filter((path) => path !== '/cashier-settings');
  assert.deepEqual(paths.slice(0, 2), ['/orders/501/auto-assign', '/active-staff']);
  let dialog = await readDialog();
  assert.deepEqual([dialog.title, dialog.labels], ['ارسال به آماده\u200cسازی', ['Kitchen Staff (kitchen)']]);
  assert.deepEqual(dialog.fields, [['panel-staff', '11', null, null, null]]);
  assert.equal(await page.isChecked('input[name="panel-staff"]'), true);
  since = await lastSequence(server);
  await press('#panel-submit-assign');
  assert.deepEqual((await requested(since))[0], ['/orders/501/assign', { order_id: 501, staff_id: 11 }]);
  await closedByItself();

  // No active staff: the note, and nothing to send.
  const { staff } = await server.control('panel/state');
  await server.control('panel/state', { staff: [] });
  await showOrders([ORDER_A]);
  await press('[data-order-card="501"] [data-send]');
  // The staff list's loading line is a muted note too: wait until it has been replaced.
  await page.waitForFunction(() => [...document.querySelectorAll('.modal-card p.muted')]
    .some((note) => !note.textContent.startsWith('در حال بارگذاری')));
  dialog = await readDialog();
  assert.deepEqual(dialog.notes, ['هیچ کارمند آماده\u200cسازی مناسبی برای ایستگاه\u200cهای این سفارش در شیفت فعال نیست.']);
  assert.deepEqual(dialog.actions[0], ['panel-submit-assign', 'ارسال', true]);
  await closeDialog();
  await server.control('panel/state', { staff });

  await press('[data-order-card="501"] [data-pager]');
  dialog = await readDialog();
  assert.deepEqual([dialog.title, dialog.notes], ['شمارهٔ پیجر',
    ['شمارهٔ پیجر را بین ۱ تا ۹۹ وارد کنید. برای حذف پیجر، فیلد را خالی بگذارید.']]);
  assert.deepEqual(dialog.fields, [['panel-pager-value', '۷', '۱ تا ۹۹', '2', 'numeric']]);
  await page.fill('#panel-pager-value', '12');
  since = await lastSequence(server);
  await press('#panel-submit-pager');
  assert.deepEqual((await requested(since))[0], ['/orders/501/pager', { order_id: 501, pager_number: 12 }]);
  await closedByItself();
});

test('the card buttons run their order actions', async () => {
  await showOrders([ORDER_A, ORDER_B]);
  const cases = [
    ['[data-order-card="501"] [data-send-new]', '/orders/501/send-new-items', null],
    [`[data-order-card="${ORDER_B.client_uuid}"] [data-prepare="preparing"]`, '/orders/502/status', 'preparing'],
    [`[data-order-card="${ORDER_B.client_uuid}"] [data-prepare="ready"]`, '/orders/502/status', 'ready'],
  ];
  for (const [selector, path, status] of cases) {
    await showOrders([ORDER_A, ORDER_B]);
    const since = await lastSequence(server);
    await press(selector);
    const [sent] = await requested(since);
    assert.equal(sent[0], path, selector);
    if (status) assert.equal(sent[1].status, status);
  }

  await press('[data-order-card="501"] [data-complete]');
  assert.deepEqual(await readDialog().then((d) => [d.title, d.actions.map((a) => a[1])]),
                   ['تکمیل مستقیم سفارش', ['تکمیل سفارش', 'انصراف']]);
  await closeDialog();

  // Editing: a pending order's lines fill the cart with the discounts the server holds; a sent
  // order starts with an empty cart.
  const editCases = [
    ['[data-order-card="501"] [data-edit]', { 'order.editingOrderId': 501, 'order.editingUuid': null, 'order.editingStatus': 'pending',
      'order.phone': fa('09120000001'), 'order.table': fa(4), 'order.takeaway': false, view: 'order',
      'order.cart': [{ name: 'چای', price: 30000, qty: 2, unit: '', discount: { type: 'amount', value: 10000 } },
                     { name: 'کیک', price: 50000, qty: 1, unit: '' }] }],
    [`[data-order-card="${ORDER_B.client_uuid}"] [data-edit]`, { 'order.editingOrderId': 502, 'order.editingUuid': ORDER_B.client_uuid,
      'order.editingStatus': 'confirmed', 'order.phone': '', 'order.table': '', 'order.takeaway': true, view: 'order',
      'order.cart': [] }],
  ];
  for (const [selector, fields] of editCases) {
    await showOrders([ORDER_A, ORDER_B]);
    await press(selector);
    assert.deepEqual(await panelFields(page, Object.keys(fields)), fields);
    await inPage(page, (m) => m.currentPanel().order.reset());
  }
});

test('offline: the list comes from today\'s ledger; the locked order controls; no mixed settlement', async () => {
  const offline = await openPanelSession('stored_copy');
  try {
    const p = offline.page;
    await inPage(p, (m) => m.currentPanel().host.refreshStatus());
    await settle(p);
    const show = () => inPage(p, (m) => { m.currentPanel().view = 'orders'; m.renderApp(); }).then(() => settle(p));
    await show();
    const state = await inPage(p, (m) => {
      const panel = m.currentPanel();
      return { online: panel.online,
               disabled: ['order.assign', 'order.deliver', 'order.pager', 'order.discount', 'order.delete']
                 .map((key) => panel.stateOf(key) === 'disabled') };
    });
    assert.equal(state.online, false);
    const labels = ['ارسال به آماده\u200cسازی', 'تکمیل مستقیم سفارش', 'پیجر', 'تخفیف', 'حذف سفارش'];
    const view = () => p.evaluate(() => ({
      head: document.querySelector('.panel-view .card-head').textContent,
      empty: document.querySelector('.panel-view .empty')?.textContent ?? null,
      cards: [...document.querySelectorAll('.panel-view .order-row')].map((row) => [
        row.querySelector('strong').textContent, row.querySelector('.pill').textContent,
        [...row.querySelectorAll('.order-lines li')].map((li) => li.firstElementChild.firstChild.textContent.trim())]),
      notices: [...document.querySelectorAll('.order-offline-notices .control-disabled-head')]
        .map((n) => n.textContent),
    }));
    let shown = await view();
    assert.deepEqual(shown, {
      head: 'سفارش\u200cهای در انتظارنمایش نسخهٔ محلی',
      empty: 'سفارش آفلاینی برای امروز ثبت نشده است. پس از اتصال، سفارش\u200cهای سرور هم نمایش داده می\u200cشوند.',
      cards: [],
      notices: labels.filter((_, i) => state.disabled[i]),
    });
    assert.ok(shown.notices.length > 0, 'the server-only order controls are locked offline');

    const [item] = (await offline.command('menu')).filter((entry) => entry.is_active !== false);
    await inPage(p, (m, line) => Object.assign(m.currentPanel().order, { cart: [line], table: '3' }),
                 { name: item.name, price: item.price, qty: 2, unit: '' });
    assert.equal((await callPanel(p, 'order.submitLocal')).value, true);
    await show();
    const [doc] = (await offline.command('today')).documents.filter((entry) => entry.kind === 'order');
    shown = await view();
    assert.equal(shown.empty, null);
    // The local number reads as the register's ledger and the receipt write it: as written,
    // isolated left to right.
    assert.deepEqual(shown.cards, [[`\u2066${doc.local_number}\u2069`, 'در انتظار ارسال', [`${item.name} (${fa(2)} عدد)`]]]);

    await p.click('.panel-view [data-settle]');
    await settle(p);
    const options = await p.$$eval('#panel-settle-method option', (nodes) => nodes.map((n) => n.value));
    assert.deepEqual(options, ['cash', 'card', 'transfer']);
    await p.selectOption('#panel-settle-method', 'card');
    await settle(p);
    await p.click('#panel-submit-settle');
    await settle(p);
    await inPage(p, async (m) => { await m.currentPanel().loadToday(); });
    const [settled] = (await offline.command('today')).documents.filter((entry) => entry.kind === 'order');
    assert.ok(settled.settled === true || settled.pending_settlement === true, 'settled locally');
  } finally {
    await offline.stop();
  }
});

// Markup in every value the server controls: a double and a single quote to leave an attribute,
// an attribute of its own, and a tag.
const HOSTILE = `x" data-pwned="1' data-pwned='2 onmouseover="alert(1)"><img src=x onerror="alert(1)" class="pwned"><b class=pwned>`;

// Elements or attributes the hostile values would have added, anywhere in the page.
function injected() {
  return page.evaluate(() => {
    const found = [...document.querySelectorAll('[data-pwned], .pwned, img:not([src^="/assets/"]), script:not([src])')]
      .map((n) => n.outerHTML.slice(0, 80));
    for (const element of document.querySelectorAll('#app *')) {
      for (const attribute of element.attributes) {
        if (attribute.name.startsWith('on')) found.push(`${element.tagName} ${attribute.name}`);
      }
    }
    return found;
  });
}

// Clicks the button with `attribute` (inside the `within` part of the card, when given) on the
// card whose key holds exactly `value` (the key reached the card whole, neither cut nor escaped
// twice).
async function pressWith(attribute, value, within = '') {
  const pressed = await page.evaluate(([name, wanted, part]) => {
    const card = [...document.querySelectorAll('[data-order-card]')]
      .find((element) => element.getAttribute('data-order-card') === wanted);
    const button = card?.querySelector(`${part} [${name}]`);
    button?.click();
    return button !== undefined && button !== null;
  }, [attribute, value, within]);
  assert.ok(pressed, `a button with ${attribute} on the card holding the order's key`);
  await settle(page);
}

test('a hostile order passes through the lists and every order dialog as plain text', async () => {
  const line = { name: HOSTILE, qty: 1, price: 1000, unit: HOSTILE, sell_qty: 1, sell_unit: HOSTILE, sent: false };
  const order = {
    id: 801, client_uuid: HOSTILE, status: 'pending', status_label: HOSTILE, sync_state: HOSTILE,
    date_label: HOSTILE, customer_phone: HOSTILE, table_number: HOSTILE, source: 'showcase_qr',
    distance_m: HOSTILE, distance_alert_m: HOSTILE, delivery_code: HOSTILE, pager_number: HOSTILE,
    stations: { [HOSTILE]: { id: 1, started: 1 } }, items: [line, { ...line, prepared: true }],
    item_discounts: [{ item_index: 0, amount: HOSTILE }], discount: { type: 'amount', amount: HOSTILE },
    subtotal_amount: HOSTILE, total_price: HOSTILE,
  };
  const document = {
    id: HOSTILE, settled: true, status: HOSTILE, date_label: HOSTILE, customer_phone: HOSTILE,
    items: [line], total_price: HOSTILE, payment_info: HOSTILE,
    settlement: { method: HOSTILE, details: { cash: HOSTILE } },
  };
  const { staff, cashier_settings: settings } = await server.control('panel/state');
  await server.control('panel/state', {
    staff: [{ user_id: 12, display_name: HOSTILE, role_name: HOSTILE, active: true }],
    cashier_settings: { order_routing: { mode: 'manual' }, routing_stations: [{ value: HOSTILE, label: HOSTILE }] },
  });
  try {
    await showOrders([order, document]);
    // The server lists only the open statuses: an order in a status of its own is added to the
    // list as loaded, so that the raw status is what its pill shows.
    await inPage(page, async (m, status) => {
      const panel = m.currentPanel();
      const own = { ...panel.orders.pending[0], id: 802, client_uuid: `${status}2`, status };
      delete own.status_label;
      delete own.sync_state;
      panel.orders.pending.push(own);
      panel.bootstrap.cashier_settings = await panel.orders.requests.fetchCashierSettings();
      panel.openCards.add('settled');
      m.renderApp();
    }, HOSTILE);
    await settle(page);
    const pills = await page.$$eval('.panel-view .order-row .pill', (nodes) => nodes.map((n) => n.textContent));
    assert.deepEqual(pills, ['در انتظار ارسال', HOSTILE]);
    const card = await page.$eval('.panel-view .order-row', (n) => n.textContent);
    assert.ok(card.includes(HOSTILE), 'the values are shown as text');
    assert.deepEqual(await injected(), []);

    const dialogs = [
      ['data-item-discount', HOSTILE, 'li:nth-child(1)', 'discount'],
      ['data-settle', HOSTILE, '', 'settle'],
      ['data-item-trash', HOSTILE, 'li:nth-child(2)', 'trash'],
      ['data-trash', HOSTILE, '', 'trash'],
      ['data-pager', HOSTILE, '', 'pager'],
    ];
    for (const [attribute, key, extra, modal] of dialogs) {
      await pressWith(attribute, key, extra);
      assert.equal((await panelFields(page, ['modal'])).modal, modal, attribute);
      if (modal === 'settle') await page.selectOption('#panel-settle-method', 'mixed');
      await settle(page);
      assert.deepEqual(await injected(), [], attribute);
      await closeDialog();
    }
    await inPage(page, async (m) => {
      const panel = m.currentPanel();
      await panel.orders.openAssign(panel.orders.pending.find((entry) => entry.id === 801));
    });
    await page.waitForSelector('.modal-card input[name="panel-staff"]');
    assert.equal(await page.$eval('.staff-option', (n) => n.textContent), `${HOSTILE} (${HOSTILE})`);
    assert.deepEqual(await injected(), []);
    await closeDialog();

    // The settled document under its hostile id.
    await inPage(page, (m) => { m.currentPanel().view = 'settled'; m.renderApp(); });
    await settle(page);
    assert.ok((await page.$eval('.panel-view .order-row', (n) => n.textContent)).includes(HOSTILE));
    assert.deepEqual(await injected(), []);
    await pressWith('data-trash', HOSTILE);
    assert.equal((await panelFields(page, ['modal'])).modal, 'trash');
    assert.deepEqual(await injected(), []);
    await closeDialog();
  } finally {
    await server.control('panel/state', { staff, cashier_settings: settings });
    await inPage(page, (m) => { delete m.currentPanel().bootstrap.cashier_settings; });
  }
});

test('a takeaway order without a fee names the fee only under an internal fee scope', async () => {
  const takeaway = { id: 901, status: 'ready', is_takeaway: true, subtotal_amount: 50000, total_price: 50000,
                     items: [{ name: 'کیک', qty: 1, price: 50000, sent: true }] };
  const cases = [
    [{ service_fee_enabled: true, service_fee_percent: 10, service_fee_scope: 'internal' }, true,
     [`جمع اقلام | ${money('50,000')}`, 'حق سرویس | برای بیرون\u200cبر اعمال نمی\u200cشود', `جمع کل | ${money('50,000')}`]],
    [{ service_fee_enabled: true, service_fee_percent: 10, service_fee_scope: 'all' }, true,
     [`جمع اقلام | ${money('50,000')}`, `جمع کل | ${money('50,000')}`]],
    [{ service_fee_enabled: false, service_fee_scope: 'internal' }, true,
     [`جمع اقلام | ${money('50,000')}`, `جمع کل | ${money('50,000')}`]],
    [{ service_fee_enabled: true, service_fee_percent: 10, service_fee_scope: 'internal' }, false,
     [`جمع اقلام | ${money('50,000')}`, `جمع کل | ${money('50,000')}`]],
  ];
  for (const [finance, isTakeaway, charges] of cases) {
    await inPage(page, (m, [f, order]) => {
      const panel = m.currentPanel();
      panel.bootstrap.finance = f;
      panel.orders.pending = [order];
      panel.view = 'orders';
      m.renderApp();
    }, [finance, { ...takeaway, is_takeaway: isTakeaway }]);
    await settle(page);
    assert.deepEqual((await readCards())[0].charges, charges, JSON.stringify([finance, isTakeaway]));
  }
});
