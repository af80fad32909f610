// The accounting section's purchase invoices and recipe pricing in Chromium against the test
// server's panel fixture: the invoice list with its status chips, a new invoice whose lines are
// matched to stock items by name (and let go of an item once renamed), checked, refused with the
// draft kept and saved; its detail, two payments and a payment deleted, the invoice deleted; the
// recipe list, the recipe dialog's preview redrawn in place while the user types, the recipe
// refused and saved; the buttons each capability offers and hostile server values drawn as text.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, fa, money } from './support/harness.mjs';
import { panelSuite, REFUSED } from './support/panel_session.mjs';

const COUNT_MIDDLE = ' فاکتور · جمع: ';
const PAID_MIDDLE = ' · پرداختی: ';
const REMAINING_MIDDLE = ' · مانده: ';
const STATUS_PAID = 'تسویه شده';
const STATUS_UNPAID = 'پرداخت نشده';
const STATUS_PARTIAL = 'پرداخت جزئی';
const NONE_IN_STATUS = 'فاکتوری در این وضعیت ثبت نشده است.';
const INVOICE_TITLE = 'ثبت فاکتور خرید';
const DEFAULT_SUFFIX = ' (پیش\u200cفرض)';
const NO_SUPPLIER = 'بدون فروشنده (نقدی)';
const SUMMARY_SUM = 'جمع اقلام: ';
const SUMMARY_FINAL = ' — نهایی: ';
const LINES_REQUIRED = 'حداقل یک قلم با مقدار برای فاکتور وارد کنید.';
const DISCOUNT_TOO_LARGE = 'تخفیف نمی\u200cتواند از جمع فاکتور بیشتر باشد.';
const INVOICE_SAVED = 'فاکتور ثبت و به انبار وارد شد.';
const LINE_PRICE_MISSING = 'قیمت واحد قلم «';
const LINE_PRICE_MISSING_END = '» وارد نشده است؛ فاکتور ثبت نشد.';
const DETAIL_TITLE = 'فاکتور خرید';
const NO_PAYMENTS = 'پرداختی ثبت نشده است.';
const PAYMENT_TITLE = 'پرداخت فاکتور';
const PAYMENT_POSITIVE = 'مبلغ پرداختی باید بیشتر از صفر باشد.';
const PAYMENT_SAVED = 'پرداخت ثبت شد.';
const PAYMENT_ABOVE_REMAINING = 'مبلغ پرداخت نمی\u200cتواند از باقی\u200cماندهٔ فاکتور بیشتر باشد؛ باقی\u200cمانده: ';
const PAYMENT_DELETE_MESSAGE = 'این پرداخت حذف شود؟';
const PAYMENT_DELETED = 'پرداخت حذف شد.';
const INVOICE_DELETED = 'فاکتور حذف شد.';
const INVOICE_DELETE_SUFFIX = ' حذف شود؟ موجودی انبار برگشت داده می\u200cشود.';
const REMAINING_LABEL = 'باقی\u200cمانده';
const PRICING_SAVED = 'قیمت\u200cگذاری ذخیره شد.';
const MODE_AUTO_OK = 'قیمت خودکار';
const MODE_AUTO_INCOMPLETE = 'تنظیم ناقص';
const MODE_MANUAL_OK = 'دستی · دستور پخت دارد';
const MODE_MANUAL_NONE = 'بدون دستور پخت';
const INACTIVE = 'غیرفعال';
const RECIPE_TITLE_PREFIX = 'تنظیم دستور پخت: ';
const PREVIEW_COST = 'بهای مواد: ';
const PREVIEW_PROFIT_MIDDLE = ' — با سود ';
const PREVIEW_PRICE_MIDDLE = '٪ قیمت پیشنهادی: ';
const PREVIEW_STEP_MIDDLE = ' (گرد به بالا به ';
const PREVIEW_INCOMPLETE = 'دستور پخت ناقص است؛ برای «Paper cups» وزن هر واحد یا بهای خرید ثبت نشده است (در بخش انبار تکمیل کنید).';

const suggestion = (cost, profit, price) =>
  `${PREVIEW_COST}${money(cost)}${PREVIEW_PROFIT_MIDDLE}${fa(profit)}${PREVIEW_PRICE_MIDDLE}${money(price)}` +
  `${PREVIEW_STEP_MIDDLE}${money('1,000')}).`;

describe('accounting purchases and pricing', () => {
  let session;
  let page;
  let server;
  let allPermissions = [];
  const flow = panelSuite(async (opened) => {
    session = opened;
    ({ page, server } = session);
    allPermissions = await inPage(page, (m) => [...m.currentPanel().bootstrap.permissions]);
  });
  const { settled, click, text, value, count, modal, toast, sent, refuseNext } = flow;


  const lineField = (index, name) => `[data-acc-inv-field="${name}"][data-index="${index}"]`;
  // Types a line's name and leaves the field, as choosing a suggestion does.
  async function typeName(index, name) {
    await page.fill(lineField(index, 'name'), name);
    await page.dispatchEvent(lineField(index, 'name'), 'change');
    await settled();
  }
  const lines = () => inPage(page, (m) => m.currentPanel().accounting.purchases.draft.lines.map(
    (l) => [l.inventoryItemId, l.name, l.unit, l.grams]));

  // A fresh fixture, no dialog, no filter, the given permissions (else all); then the sub-tab.
  const openSub = (key, permissions = null) => flow.openSub(key, {
    permissions: permissions ?? allPermissions,
    fields: {
      'accounting.purchases.status': '', 'accounting.purchases.items': [], 'accounting.purchases.detail': null,
      'accounting.suppliers.answer': null,
    },
  });

  test('the invoice list: totals, cards and the status chips', async () => {
    await openSub('purchases');
    assert.equal(await text('.acc-count-line'),
                 `۲${COUNT_MIDDLE}${money('445,000')}${PAID_MIDDLE}${money('300,000')}${REMAINING_MIDDLE}${money('145,000')}`);
    const cash = await text('[data-acc-invoice="7502"]');
    for (const part of ['شماره: # 7502', 'تاریخ: ۱۴۰۴/۱۰/۰۴', '۱ قلم', 'انبار: Bar', 'market',
                        `جمع: ${money('145,000')}${PAID_MIDDLE}${money('0')}${REMAINING_MIDDLE}${money('145,000')}`]) {
      assert.ok(cash.includes(part), `${part} in ${cash}`);
    }
    assert.equal(await text('[data-acc-invoice="7502"] .acc-badge.unpaid'), STATUS_UNPAID);
    assert.equal(await text('[data-acc-invoice="7501"] .acc-badge.paid'), STATUS_PAID);
    assert.ok((await text('[data-acc-invoice="7501"]')).includes('شماره: F-100'));
    // Only what still owes something can be paid from the list.
    assert.equal(await count('[data-acc-invoice="7502"] [data-acc-invoice-pay]'), 1);
    assert.equal(await count('[data-acc-invoice="7501"] [data-acc-invoice-pay]'), 0);
    await session.screenshots('panel-accounting-purchases');

    await click('[data-acc-inv-status="paid"]');
    assert.deepEqual(await sent(), [['/accounting/invoices/list', { status: 'paid' }]]);
    assert.equal(await count('[data-acc-invoice]'), 1);
    assert.equal(await count('.acc-chip.active[data-acc-inv-status="paid"]'), 1);
    await click('[data-acc-inv-status="partial"]');
    assert.equal(await text('.acc-body .acc-empty'), NONE_IN_STATUS);
    await click('[data-acc-inv-status=""]');
    assert.equal(await count('[data-acc-invoice]'), 2);
  });

  // The fixture's cash purchase 7502 (no supplier) owes 145,000.
  test('a cash purchase is headed as one; a payment above what remains is refused before sending', async () => {
    await openSub('purchases');
    assert.equal(await text('[data-acc-invoice="7502"] .acc-purchase-head strong'), NO_SUPPLIER);
    await session.screenshots('panel-accounting-purchases-cash');
    await click('[data-acc-invoice-detail="7502"]');
    assert.equal(await text('.modal-card .acc-details-item:first-child'), `فروشنده${NO_SUPPLIER} ${STATUS_UNPAID}`);
    await click('.modal-card [data-acc-invoice-pay="7502"]');
    assert.equal(await text('.modal-card .acc-note'),
                 `فاکتور # ۷۵۰۲ (${NO_SUPPLIER}) — ${REMAINING_LABEL}: ${money('145,000')}`);
    await sent();

    // Above the remainder, however typed: refused in the dialog, nothing sent, the draft kept.
    for (const typed of ['145001', '۱,۴۴۵,۰۰۰', '1٬445٬000']) {
      await page.fill('#acc-pay-amount', typed);
      await page.fill('#acc-pay-note', 'too much');
      await click('#acc-payment-save');
      assert.deepEqual([await toast(), await modal(), await value('#acc-pay-amount'), await value('#acc-pay-note')],
                       [[`${PAYMENT_ABOVE_REMAINING}${money('145,000')}`, 'error'], 'acc-payment', fa(typed), 'too much'],
                       typed);
      assert.deepEqual(await sent(), [], typed);
    }
    await session.screenshots('panel-accounting-payment-above-remaining');

    // The whole remainder settles it, at 0 and never below.
    await page.fill('#acc-pay-amount', '۱۴۵,۰۰۰');
    await click('#acc-payment-save');
    assert.deepEqual((await sent()).find(([path]) => path === '/accounting/invoices/pay')[1].amount, 145000);
    assert.deepEqual([await toast(), await modal()], [[PAYMENT_SAVED, 'ok'], 'acc-invoice-detail']);
    assert.equal(await text('.modal-card .acc-badge.paid'), STATUS_PAID);
    assert.ok((await text('[data-acc-invoice="7502"]')).endsWith(`${REMAINING_MIDDLE}${money('0')}جزئیات فاکتور`));

    // Nothing left: any amount is refused, the remainder named as 0.
    await inPage(page, (m) => m.currentPanel().accounting.purchases.openPayment(7502));
    await settled();
    await page.fill('#acc-pay-amount', '1000');
    await click('#acc-payment-save');
    assert.deepEqual([await toast(), await sent()], [[`${PAYMENT_ABOVE_REMAINING}${money('0')}`, 'error'], []]);
    await click('.modal-card .ghost[data-modal-close]');

    // Its deletion names it the same way.
    await click('[data-acc-invoice-detail="7502"]');
    await click('[data-acc-invoice-delete="7502"]');
    assert.equal(await text('.modal-card p'), `فاکتور # ۷۵۰۲ از ${NO_SUPPLIER}${INVOICE_DELETE_SUFFIX}`);
    await click('.modal-card .ghost[data-modal-close]');
  });

  test('a new invoice: lines matched and renamed, checked, refused, saved, paid twice, deleted', async () => {
    await openSub('purchases');
    await click('[data-acc-invoice-new]');
    assert.equal(await modal(), 'acc-invoice');
    assert.equal(await text('.modal-card h2'), INVOICE_TITLE);
    // The suppliers and the stock item names load together, in either order.
    assert.deepEqual((await sent()).sort(), [['/accounting/inventory/list', { search: '', category: '' }],
                                             ['/accounting/suppliers/list', { search: '' }]]);
    assert.deepEqual(await page.locator('#acc-inv-supplier option').allTextContents(),
                     [NO_SUPPLIER, 'Dairy Farm (Dairy Co)', 'Bean Roasters']);
    assert.equal(await value('#acc-inv-supplier'), '0');
    assert.equal(await value('#acc-inv-warehouse'), '7201');
    assert.deepEqual(await page.locator('#acc-inv-warehouse option').allTextContents(),
                     [`Main${DEFAULT_SUFFIX}`, 'Bar']);
    assert.equal(await page.locator('#acc-inv-names option').count(), 3);
    assert.equal(await page.isDisabled('[data-acc-inv-remove="0"]'), true);
    await click('#acc-invoice-save');
    assert.deepEqual(await toast(), [LINES_REQUIRED, 'error']);

    // Three lines: a stock item chosen by name; a stock item whose unit was typed first (kept)
    // and which is then renamed to a new name (its stock item goes); a new name.
    await click('[data-acc-inv-add]');
    await click('[data-acc-inv-add]');
    await typeName(0, 'Coffee beans');
    assert.deepEqual([await value(lineField(0, 'unit')), await value(lineField(0, 'grams'))], ['kg', '۱۰۰۰']);
    await page.fill(lineField(1, 'unit'), 'box');
    await typeName(1, ' Milk ');
    assert.deepEqual([await value(lineField(1, 'unit')), await value(lineField(1, 'grams'))], ['box', '۱۰۰۰']);
    assert.deepEqual((await lines())[1], [7001, ' Milk ', 'box', '۱۰۰۰']);
    await page.fill(lineField(1, 'name'), 'Oat milk');
    assert.deepEqual((await lines())[1], [0, 'Oat milk', 'box', '۱۰۰۰'], 'renamed: no stock item');
    await typeName(1, 'Oat milk');
    assert.equal((await lines())[1][0], 0);
    await typeName(2, 'Sugar');
    await page.fill(lineField(2, 'unit'), 'kg');
    await page.fill(lineField(2, 'grams'), '1500');

    // The summary follows each typed quantity, price and discount in place.
    await page.focus(lineField(0, 'quantity'));
    await page.evaluate(() => { document.activeElement.__kept = true; });
    await page.keyboard.type('2');
    await page.fill(lineField(0, 'unitPrice'), '2,400,000');
    await page.fill(lineField(1, 'quantity'), '۳');
    await page.fill(lineField(1, 'unitPrice'), '55000');
    await page.fill(lineField(2, 'quantity'), '1.5');
    await page.focus(lineField(2, 'unitPrice'));
    await page.evaluate(() => { document.activeElement.__kept = true; });
    for (const key of ['4', '0', '0', '0', '0']) await page.keyboard.press(key);
    await settled();
    assert.deepEqual(await page.evaluate(() => [document.activeElement.dataset.index, document.activeElement.value,
                                                document.activeElement.__kept === true]), ['2', '40000', true]);
    assert.equal(await text('#acc-inv-summary'), `${SUMMARY_SUM}${money('5,025,000')}${SUMMARY_FINAL}${money('5,025,000')}`);
    await page.fill('#acc-inv-discount', '6000000');
    assert.equal(await text('#acc-inv-summary'), `${SUMMARY_SUM}${money('5,025,000')}${SUMMARY_FINAL}${money('0')}`);
    await click('#acc-invoice-save');
    assert.deepEqual(await toast(), [DISCOUNT_TOO_LARGE, 'error']);
    assert.deepEqual(await sent(), []);
    await page.fill('#acc-inv-discount', '25000');
    assert.equal(await text('#acc-inv-summary'), `${SUMMARY_SUM}${money('5,025,000')}${SUMMARY_FINAL}${money('5,000,000')}`);
    await page.selectOption('#acc-inv-supplier', '7102');
    await page.fill('#acc-inv-no', 'B-7');
    await page.fill('#acc-inv-note', 'weekly');
    await session.screenshots('panel-accounting-invoice-dialog');

    await refuseNext('/accounting/invoices/save');
    await click('#acc-invoice-save');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await modal(), 'acc-invoice');
    assert.deepEqual([await value('#acc-inv-supplier'), await value('#acc-inv-no'), await value(lineField(1, 'name')),
                      await value(lineField(2, 'grams'))], ['7102', 'B-7', 'Oat milk', '1500']);
    await sent();

    const today = await inPage(page, (m) => m.currentPanel().accounting.purchases.draft.date);
    await click('#acc-invoice-save');
    const [save] = await sent();
    assert.deepEqual(save, ['/accounting/invoices/save', {
      invoice_no: 'B-7', supplier_id: 7102, warehouse_id: 7201, invoice_date: today, discount_amount: 25000,
      note: 'weekly',
      items: [
        { inventory_item_id: 7002, name: 'Coffee beans', unit: 'kg', grams_per_unit: 1000, quantity: 2, unit_price: 2400000 },
        { inventory_item_id: 0, name: 'Oat milk', unit: 'box', grams_per_unit: 1000, quantity: 3, unit_price: 55000 },
        { inventory_item_id: 0, name: 'Sugar', unit: 'kg', grams_per_unit: 1500, quantity: 1.5, unit_price: 40000 },
      ],
    }]);
    assert.deepEqual(await toast(), [INVOICE_SAVED, 'ok']);
    assert.equal(await modal(), null);
    assert.equal(await inPage(page, (m) => m.currentPanel().accounting.loaded.has('inventory')), false);
    const state = (await server.control('panel/state')).accounting;
    const invoice = state.invoices.find((i) => i.invoice_no === 'B-7');
    assert.equal(state.inventory.find((i) => i.id === 7002).stock, 5.5);
    assert.ok(state.inventory.some((i) => i.name === 'Oat milk') && state.inventory.some((i) => i.name === 'Sugar'));
    assert.ok((await text(`[data-acc-invoice="${invoice.id}"]`)).startsWith('Bean Roasters'));

    // The detail, then two payments through the payment dialog.
    await click(`[data-acc-invoice-detail="${invoice.id}"]`);
    assert.equal(await modal(), 'acc-invoice-detail');
    assert.equal(await text('.modal-card h2'), DETAIL_TITLE);
    const detail = await text('.modal-card');
    for (const part of ['B-7', `جمع اقلام${money('5,025,000')}`, `تخفیف− ${money('25,000')}`,
                        `مبلغ نهایی${money('5,000,000')}`, `${REMAINING_LABEL}${money('5,000,000')}`,
                        'توضیحاتweekly', `kg · هر واحد ۱,۰۰۰ گرم، ۲ × ${money('2,400,000')}`, NO_PAYMENTS]) {
      assert.ok(detail.includes(part), `${part} in ${detail}`);
    }
    assert.equal(await count('.modal-card .acc-list .acc-line'), 3);
    assert.equal(await text('.modal-card .acc-badge.unpaid'), STATUS_UNPAID);
    await session.screenshots('panel-accounting-invoice-detail');

    await click(`.modal-card [data-acc-invoice-pay="${invoice.id}"]`);
    assert.equal(await modal(), 'acc-payment');
    assert.equal(await text('.modal-card h2'), PAYMENT_TITLE);
    assert.equal(await text('.modal-card .acc-note'), `فاکتور B-7 (Bean Roasters) — ${REMAINING_LABEL}: ${money('5,000,000')}`);
    assert.equal(await value('#acc-pay-amount'), fa('5,000,000'));
    assert.deepEqual(await page.locator('#acc-pay-method option').allTextContents(), ['Card', 'Cash', 'Transfer']);
    assert.equal(await value('#acc-pay-method'), 'card', 'the first method of the server');
    await page.fill('#acc-pay-amount', '0');
    await click('#acc-payment-save');
    assert.deepEqual(await toast(), [PAYMENT_POSITIVE, 'error']);
    await page.fill('#acc-pay-amount', '۲,۰۰۰,۰۰۰');
    await page.selectOption('#acc-pay-method', 'transfer');
    await page.selectOption('#acc-pay-method', 'card');
    await page.fill('#acc-pay-note', 'first half');
    await refuseNext('/accounting/invoices/pay');
    await click('#acc-payment-save');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await modal(), 'acc-payment');
    assert.equal(await value('#acc-pay-note'), 'first half');
    await sent();
    await click('#acc-payment-save');
    const payDate = (await sent()).find(([path]) => path === '/accounting/invoices/pay');
    assert.deepEqual(payDate[1], { invoice_id: invoice.id, amount: 2000000, method: 'card', date: today, note: 'first half' });
    assert.deepEqual(await toast(), [PAYMENT_SAVED, 'ok']);
    assert.equal(await modal(), 'acc-invoice-detail');
    assert.equal(await text('.modal-card .acc-badge.partial'), STATUS_PARTIAL);
    assert.ok((await text('.modal-card [data-acc-payment]')).includes(`Card${fa(today)} — first half`));
    assert.ok((await text(`[data-acc-invoice="${invoice.id}"]`)).includes(`${REMAINING_MIDDLE}${money('3,000,000')}`));

    await click(`.modal-card [data-acc-invoice-pay="${invoice.id}"]`);
    assert.equal(await value('#acc-pay-amount'), fa('3,000,000'));
    await click('#acc-payment-save');
    assert.equal(await modal(), 'acc-invoice-detail');
    assert.equal(await text('.modal-card .acc-badge.paid'), STATUS_PAID);
    assert.equal(await count('.modal-card [data-acc-payment]'), 2);
    assert.equal(await page.isDisabled(`.modal-card [data-acc-invoice-pay="${invoice.id}"]`), true);
    assert.equal(await count(`[data-acc-invoice="${invoice.id}"] .acc-inv-actions [data-acc-invoice-pay]`), 0);
    // Opened anyway on an invoice with nothing left, the payment starts with no amount.
    await inPage(page, (m, id) => m.currentPanel().accounting.purchases.openPayment(id), invoice.id);
    await settled();
    assert.equal(await value('#acc-pay-amount'), '');
    await click('.modal-card .ghost[data-modal-close]');
    await click(`[data-acc-invoice-detail="${invoice.id}"]`);
    await sent();

    // A payment deleted: back in the detail, with what it paid owed again.
    const first = await page.getAttribute('.modal-card [data-acc-payment-delete]', 'data-acc-payment-delete');
    await click(`[data-acc-payment-delete="${first}"]`);
    assert.equal(await text('.modal-card p'), PAYMENT_DELETE_MESSAGE);
    await click('#panel-confirm-run');
    // The invoice is read again just before, then the payment deleted.
    assert.deepEqual((await sent()).slice(0, 3), [
      ['/accounting/invoices/list', { status: '' }],
      ['/accounting/invoices/get', { id: invoice.id }],
      ['/accounting/invoices/payment-delete', { payment_id: Number(first) }],
    ]);
    assert.deepEqual(await toast(), [PAYMENT_DELETED, 'ok']);
    assert.equal(await modal(), 'acc-invoice-detail');
    assert.equal(await count('.modal-card [data-acc-payment]'), 1);
    assert.equal(await text('.modal-card .acc-badge.partial'), STATUS_PARTIAL);

    // The invoice deleted: its stock goes back.
    await click(`[data-acc-invoice-delete="${invoice.id}"]`);
    assert.equal(await text('.modal-card p'), `فاکتور B-7 از Bean Roasters${INVOICE_DELETE_SUFFIX}`);
    await click('#panel-confirm-run');
    assert.deepEqual(await toast(), [INVOICE_DELETED, 'ok']);
    assert.equal(await modal(), null);
    assert.equal(await count(`[data-acc-invoice="${invoice.id}"]`), 0);
    assert.equal((await server.control('panel/state')).accounting.inventory.find((i) => i.id === 7002).stock, 3.5);
  });

  test('Enter in a line field moves on and never records the invoice; a line without its unit price is refused', async () => {
    await openSub('purchases');
    await click('[data-acc-invoice-new]');
    await sent();
    await typeName(0, 'Milk');
    await page.fill(lineField(0, 'quantity'), '۳');
    const focused = () => page.evaluate(() => {
      const active = document.activeElement;
      return active.getAttribute('data-acc-inv-field') ?? `#${active.id}`;
    });
    // Each field of the line, then the last one: Enter goes on to the next field, past the lines
    // to the note; nothing is sent and the dialog stays.
    const steps = [['name', 'unit'], ['unit', 'grams'], ['grams', 'quantity'], ['quantity', 'unitPrice'],
                   ['unitPrice', '#acc-inv-note']];
    for (const [from, to] of steps) {
      await page.focus(lineField(0, from));
      await page.keyboard.press('Enter');
      await settled();
      assert.equal(await focused(), to, from);
    }
    assert.deepEqual(await sent(), []);
    assert.equal(await modal(), 'acc-invoice');
    assert.equal(await toast(), null);

    // Enter outside the lines sends the form: the line without its unit price is refused plainly.
    await page.keyboard.press('Enter');
    await settled();
    assert.deepEqual(await toast(), [`${LINE_PRICE_MISSING}Milk${LINE_PRICE_MISSING_END}`, 'error']);
    assert.deepEqual(await sent(), []);
    assert.equal(await modal(), 'acc-invoice');

    await page.fill(lineField(0, 'unitPrice'), '55000');
    await page.focus('#acc-inv-note');
    await page.keyboard.press('Enter');
    await settled();
    assert.deepEqual(await toast(), [INVOICE_SAVED, 'ok']);
    const [save] = await sent();
    assert.equal(save[0], '/accounting/invoices/save');
    assert.deepEqual(save[1].items.map((line) => [line.name, line.quantity, line.unit_price]), [['Milk', 3, 55000]]);
  });

  test('the invoice and payment dates are picked from the calendar, back in their dialog', async () => {
    await openSub('purchases');
    await click('[data-acc-invoice-new]');
    const today = await inPage(page, (m) => m.currentPanel().accounting.purchases.draft.date);
    const firstOfMonth = `${today.slice(0, 8)}01`;
    await page.fill('#acc-inv-no', 'D-1');
    await click('[data-acc-date="purchases.draft.date"]');
    assert.equal(await modal(), 'acc-calendar');
    await click('[data-acc-cal-day="1"]');
    assert.deepEqual([await modal(), await value('[data-acc-date="purchases.draft.date"]'), await value('#acc-inv-no')],
                     ['acc-invoice', fa(firstOfMonth), 'D-1']);
    await click('.modal-card .ghost[data-modal-close]');

    await click('[data-acc-invoice-detail="7502"]');
    await click('.modal-card [data-acc-invoice-pay="7502"]');
    assert.equal(await value('[data-acc-date="purchases.paymentDraft.date"]'), fa(today));
    await click('[data-acc-date="purchases.paymentDraft.date"]');
    await click('[data-acc-cal-day="1"]');
    assert.deepEqual([await modal(), await value('[data-acc-date="purchases.paymentDraft.date"]')],
                     ['acc-payment', fa(firstOfMonth)]);
    await sent();
    await click('#acc-payment-save');
    const pay = (await sent()).find(([path]) => path === '/accounting/invoices/pay');
    assert.equal(pay[1].date, firstOfMonth);
    assert.equal(await modal(), 'acc-invoice-detail');
    await click('.modal-card .ghost[data-modal-close]');
  });

  test('removing a line renumbers the lines after it', async () => {
    await openSub('purchases');
    await click('[data-acc-invoice-new]');
    await click('[data-acc-inv-add]');
    await click('[data-acc-inv-add]');
    for (const [index, name] of [[0, 'A'], [1, 'B'], [2, 'C']]) await page.fill(lineField(index, 'name'), name);
    await click('[data-acc-inv-remove="1"]');
    assert.deepEqual(await page.locator('[data-acc-inv-line]').evaluateAll(
      (rows) => rows.map((row) => [row.dataset.accInvLine, row.querySelector('[data-acc-inv-field="name"]').value])),
      [['0', 'A'], ['1', 'C']]);
    await click('[data-acc-inv-remove="1"]');
    assert.equal(await page.isDisabled('[data-acc-inv-remove="0"]'), true);
    await click('.modal-card .ghost[data-modal-close]');
  });

  test('recipe pricing: the list, the preview while typing, refused and saved', async () => {
    await openSub('pricing');
    const row = (id) => text(`[data-acc-pricing-row="${id}"]`);
    const coffee = await row(102);
    assert.ok(coffee.includes(MODE_AUTO_OK), coffee);
    assert.ok(coffee.includes('اقلام: Coffee beans ۱۸ گرم، Milk ۱۵۰ گرم'), coffee);
    assert.ok(coffee.includes(`قیمت منو: ${money('90,000')} · بهای مواد: ${money('54,000')} · هزینهٔ محاسبه\u200cشده: ${money('71,000')}`), coffee);
    assert.ok((await row(201)).includes(MODE_MANUAL_OK));
    assert.ok(!(await row(201)).includes('هزینهٔ محاسبه'));
    assert.ok((await row(301)).includes(MODE_AUTO_INCOMPLETE) && (await row(301)).includes(INACTIVE));
    assert.ok((await row(101)).includes(MODE_MANUAL_NONE));
    assert.equal(await text('[data-acc-pricing-row="201"] .acc-badge.partial'), MODE_MANUAL_OK);
    assert.equal(await text('[data-acc-pricing-row="101"] .acc-badge.unpaid'), MODE_MANUAL_NONE);
    await session.screenshots('panel-accounting-pricing');

    await click('[data-acc-pricing="102"]');
    assert.equal(await text('.modal-card h2'), `${RECIPE_TITLE_PREFIX}قهوه`);
    assert.equal(await text('#acc-pricing-preview'), suggestion('54,000', '30', '71,000'));
    assert.equal(await count('[data-acc-pricing-auto="1"].active'), 1);
    // The recipe's figures start in Persian digits, like the figures around them.
    assert.deepEqual([await value('#acc-pricing-profit'), await value('[data-acc-pricing-grams="0"]'),
                      await value('[data-acc-pricing-grams="1"]')], [fa('30'), fa('18'), fa('150')]);

    // 100 g of beans at 2,500,000 per 1000 g: 250,000, with 30% 325,000. Each key keeps the
    // field focused, with its caret, while the preview follows.
    await click('[data-acc-pricing-remove="1"]');
    await page.focus('[data-acc-pricing-grams="0"]');
    await page.evaluate(() => { document.activeElement.__kept = true; document.activeElement.select(); });
    const steps = [['1', '1', suggestion('2,500', '30', '4,000')], ['0', '10', suggestion('25,000', '30', '33,000')],
                   ['0', '100', suggestion('250,000', '30', '325,000')]];
    for (const [key, typed, preview] of steps) {
      await page.keyboard.press(key);
      await settled();
      assert.deepEqual(await page.evaluate(() => {
        const input = document.activeElement;
        return [input.dataset.accPricingGrams, input.value, input.selectionStart, input.__kept === true];
      }), ['0', fa(typed), typed.length, true]);
      assert.equal(await text('#acc-pricing-preview'), preview, typed);
    }
    await page.focus('#acc-pricing-profit');
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    await settled();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'acc-pricing-profit');
    assert.equal(await text('#acc-pricing-preview'), suggestion('250,000', '3', '258,000'));
    await page.keyboard.press('0');
    await settled();

    // A stock item without grams per unit makes the recipe incomplete, named.
    await click('[data-acc-pricing-add]');
    await page.selectOption('[data-acc-pricing-item="1"]', '7003');
    await page.fill('[data-acc-pricing-grams="1"]', '2');
    await settled();
    assert.equal(await text('#acc-pricing-preview'), `${PREVIEW_INCOMPLETE}\nبهای موادِ ثبت\u200cشده: ${money('250,000')}`);
    assert.equal(await count('#acc-pricing-preview.bad'), 1);
    await session.screenshots('panel-accounting-recipe');
    await click('[data-acc-pricing-remove="1"]');
    assert.equal(await text('#acc-pricing-preview'), suggestion('250,000', '30', '325,000'));

    await refuseNext('/accounting/pricing/save');
    await click('#acc-pricing-save');
    assert.deepEqual(await toast(), [REFUSED, 'error']);
    assert.equal(await modal(), 'acc-pricing');
    assert.equal(await value('[data-acc-pricing-grams="0"]'), fa('100'));
    await sent();
    await click('#acc-pricing-save');
    // The recipe is read again just before its save, which goes over that fresh copy.
    assert.deepEqual((await sent()).find(([path]) => path === '/accounting/pricing/save'),
      ['/accounting/pricing/save',
      { menu_item_id: 102, auto_price: 1, profit_percent: 30, ingredients: [{ inventory_item_id: 7002, grams: 100 }] }]);
    assert.deepEqual(await toast(), [PRICING_SAVED, 'ok']);
    assert.equal(await modal(), null);
    assert.ok((await row(102)).includes(`· هزینهٔ محاسبه\u200cشده: ${money('325,000')}`));
  });

  test('buttons by capability; manual pricing only with pricing_manage', async () => {
    const BUTTONS = ['[data-acc-invoice-new]', '[data-acc-invoice-detail]', '[data-acc-invoice-pay]', '[data-acc-pricing]'];
    const cases = [
      [['invoice_manage'], ['[data-acc-invoice-new]', '[data-acc-invoice-detail]']],
      [['payment_manage'], ['[data-acc-invoice-detail]', '[data-acc-invoice-pay]']],
      [['recipe_manage'], ['[data-acc-invoice-detail]', '[data-acc-pricing]']],
      [['report_view'], ['[data-acc-invoice-detail]']],
    ];
    for (const [permissions, shown] of cases) {
      const found = [];
      for (const sub of ['purchases', 'pricing']) {
        await openSub(sub, permissions);
        for (const selector of BUTTONS) if ((await count(selector)) > 0) found.push(selector);
      }
      assert.deepEqual(found.sort(), [...shown].sort(), permissions.join());
    }
    // Without pricing_manage the manual mode cannot be chosen, yet a manual item shows it active.
    await openSub('pricing', ['recipe_manage']);
    await click('[data-acc-pricing="102"]');
    assert.equal(await page.isDisabled('[data-acc-pricing-auto="0"]'), true);
    await inPage(page, (m) => m.currentPanel().accounting.pricing.setMode(false));
    assert.equal(await inPage(page, (m) => m.currentPanel().accounting.pricing.draft.autoPrice), true);
    await click('.modal-card .ghost[data-modal-close]');
    await click('[data-acc-pricing="201"]');
    assert.equal(await count('[data-acc-pricing-auto="0"].active[disabled]'), 1);
    await click('.modal-card .ghost[data-modal-close]');
    await openSub('pricing', ['recipe_manage', 'pricing_manage']);
    await click('[data-acc-pricing="102"]');
    await click('[data-acc-pricing-auto="0"]');
    assert.equal(await count('[data-acc-pricing-auto="0"].active'), 1);
    assert.ok((await text('#acc-pricing-preview')).startsWith('بهای تخمینی مواد (برای اطلاع): '));
    await click('.modal-card .ghost[data-modal-close]');
  });

  test('hostile server values, statuses and payment method keys are drawn as text', async () => {
    await openSub('summary');
    const evil = '"><img src=x onerror="window.__hit=1">';
    const hostile = {
      id: 9901, invoice_no: evil, supplier_id: 0, supplier_name: `<script>window.__hit=2</script>`,
      warehouse_name: evil, date: evil, note: evil, status: `x" onmouseover="window.__hit=3`, discount_amount: 0,
      items: [{ name: evil, unit: evil, grams_per_unit: 5, quantity: 1, unit_price: 1, amount: 1 }],
      payments: [{ id: `1" autofocus onfocus="window.__hit=4`, method_label: evil, date: evil, note: evil, amount: 1 }],
      total_amount: 2, paid_amount: 1, remaining: 1,
    };
    await server.control('panel/state', { accounting: {
      invoices: [hostile],
      warehouses: [{ id: `1" data-x="1`, name: evil, is_default: true }],
      suppliers: [{ id: `2" data-x="2`, name: evil, company: evil }],
      payment_methods: { [`k" data-x="3`]: `<b>${evil}</b>` },
      inventory: [{ id: 1, name: evil, unit: evil, grams_per_unit: 1000, unit_cost: 1, stock: 1 }],
      pricing: { round_step: 1000, items: [{ id: 9902, name: evil, category: evil, subcategory: evil, price: 1,
                                             is_active: false, auto_price: 1, profit_percent: 1,
                                             ingredients: [{ id: 1, grams: 1 }] }] },
    } });
    const check = async (where) => {
      const found = await page.evaluate(() => {
        const root = document.querySelector('.panel-shell');
        const bad = [...root.querySelectorAll('*')].filter((el) => [...el.attributes].some(
          (a) => a.name.startsWith('on') || a.name === 'autofocus' || a.name === 'data-x'));
        return { bad: bad.length, tags: root.querySelectorAll('img, script, b').length, hit: window.__hit ?? null };
      });
      assert.deepEqual(found, { bad: 0, tags: 0, hit: null }, where);
      assert.ok((await page.textContent('.panel-shell')).includes('<img src=x'), where);
    };
    await click('[data-acc-sub="purchases"]');
    await check('list');
    await click('[data-acc-invoice-new]');
    await check('invoice dialog');
    await click('.modal-card .ghost[data-modal-close]');
    await click('[data-acc-invoice-detail="9901"]');
    await check('detail');
    await click('.modal-card [data-acc-invoice-pay="9901"]');
    await check('payment dialog');
    // The patch adds the hostile key to the fixture's methods.
    assert.deepEqual(await page.locator('#acc-pay-method option').evaluateAll((o) => o.map((x) => x.value)),
                     ['card', 'cash', 'k" data-x="3', 'transfer']);
    await click('.modal-card .ghost[data-modal-close]');
    await click('[data-acc-sub="pricing"]');
    await check('pricing');
    await click('[data-acc-pricing="9902"]');
    await check('recipe dialog');
    await click('.modal-card .ghost[data-modal-close]');
  });

  test('no console errors', () => {
    const unexpected = session.consoleErrors.filter((e) => !/status of (4|5)\d\d/.test(e));
    assert.deepEqual(unexpected, []);
  });
});
