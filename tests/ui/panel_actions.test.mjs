// The order actions' own checks: the customer mobile (typed in any digits) and the order form's
// required fields, the refund card, the pager number, the discount value and the draft taken
// from an existing discount, the removal's required fields, and the server warnings after a toast.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  cardDigits, pagerNumberOf, discountRefusal, discountDraftOf, trashRefusal,
} from '../../ui/src/panel/features/orders/checks.js';
import {
  validMobile, normalizedPhone, orderFormRefusal,
} from '../../ui/src/panel/features/order/checks.js';
import { PHONE_INVALID, REQUIRED_HEAD, REQUIRED_TAIL } from '../../ui/src/core/texts/panel_actions.js';
import { WORD_TABLE } from '../../ui/src/core/texts/panel.js';
import { OrdersFeature } from '../../ui/src/panel/features/orders/index.js';
import { withWarnings } from '../../ui/src/panel/shared/busy.js';

const PERCENT_RANGE = 'درصد تخفیف باید بین ۱ تا ۱۰۰ باشد.';
const AMOUNT_POSITIVE = 'مقدار تخفیف باید بیشتر از صفر باشد.';
const ORDER_REASON = 'دلیل حذف الزامی است.';
const LINE_REASON = 'ثبت دلیل حذف قلم الزامی است.';
const CARD = 'شمارهٔ کارت باید ۱۶ رقم باشد.';
const HOLDER = 'نام و نام خانوادگی صاحب کارت الزامی است.';
const STAFF_REQUIRED = 'لطفاً یک کارمند انتخاب کنید.';
const MIXED_OFFLINE = 'تسویهٔ ترکیبی در آفلاین پشتیبانی نمی\u200cشود.';

test('mobile: "09" and nine digits, Persian and Arabic-Indic digits read as ASCII', () => {
  const cases = [
    ['09123456789', true, '09123456789'],
    ['۰۹۱۲۳۴۵۶۷۸۹', true, '09123456789'],
    ['٠٩١٢٣٤٥٦٧٨٩', true, '09123456789'],
    ['۰۹12345678۹', true, '09123456789'],
    ['0912345678', false, '0912345678'],
    ['091234567890', false, '091234567890'],
    ['۰۹۱۲۳۴۵۶۷۸', false, '0912345678'],
    ['19123456789', false, '19123456789'],
    ['0912 345 678', false, '0912 345 678'],
    [' 09123456789', false, ' 09123456789'],
    ['+989123456789', false, '+989123456789'],
    ['', false, ''],
    [null, false, ''],
  ];
  for (const [typed, valid, sent] of cases) {
    assert.equal(validMobile(typed), valid, String(typed));
    assert.equal(normalizedPhone(typed), sent, String(typed));
  }
});

test('the order form: online the mobile, with tables on the table; offline the mobile is optional', () => {
  const TABLE_REQUIRED = REQUIRED_HEAD + WORD_TABLE + REQUIRED_TAIL;
  // [online, tables on, phone, table, refusal]
  const cases = [
    [true, false, '09123456789', '', null],
    [true, false, '۰۹۱۲۳۴۵۶۷۸۹', '', null],
    [true, false, '', '', PHONE_INVALID],
    [true, false, '0912', '4', PHONE_INVALID],
    [true, true, '', '', PHONE_INVALID],
    [true, true, '09123456789', '', TABLE_REQUIRED],
    [true, true, '09123456789', null, TABLE_REQUIRED],
    [true, true, '09123456789', '۵', null],
    [false, false, '', '', null],
    [false, false, '0912', '', null],
    [false, true, '', '', TABLE_REQUIRED],
    [false, true, '', '7', null],
  ];
  for (const [online, tablesEnabled, phone, table, refusal] of cases) {
    assert.equal(orderFormRefusal({ online, tablesEnabled, phone, table, tableWord: WORD_TABLE }), refusal,
                 JSON.stringify([online, tablesEnabled, phone, table]));
  }
});

test('card digits and pager numbers from typed text', () => {
  const cards = [
    ['6037 9912 3456 7890', '6037991234567890'],
    ['۶۰۳۷-۹۹۱۲-۳۴۵۶-۷۸۹۰', '6037991234567890'],
    ['٦٠٣٧٩٩١٢٣٤٥٦٧٨٩٠', '6037991234567890'],
    ['abc', ''],
    [undefined, ''],
  ];
  for (const [typed, digits] of cards) assert.equal(cardDigits(typed), digits, String(typed));
  const pagers = [
    ['', null], ['   ', null], [null, null], ['7', 7], ['۱۲', 12], ['1.5', 15], ['99', 99],
    ['0', undefined], ['100', undefined], ['abc', undefined], [' 5 ', 5],
  ];
  for (const [typed, number] of pagers) assert.equal(pagerNumberOf(typed), number, String(typed));
});

test('discount values: a percent above 0 up to 100, an amount above 0', () => {
  const DIGITS_ONLY =
    'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.';
  const cases = [
    ['percent', '0.5', null], ['percent', '100', null], ['percent', '۱۰', null],
    ['percent', '0', PERCENT_RANGE], ['percent', '101', PERCENT_RANGE], ['percent', '', PERCENT_RANGE],
    ['amount', '5000', null], ['amount', '۵۰۰۰', null], ['amount', '0', AMOUNT_POSITIVE],
    // An amount typed as anything but a plain whole number is refused, never read as another.
    ['amount', 'x', DIGITS_ONLY], ['amount', '-5000', DIGITS_ONLY], ['amount', '10%', DIGITS_ONLY],
  ];
  for (const [type, value, refusal] of cases) {
    assert.equal(discountRefusal(type, value), refusal, `${type} ${value}`);
  }
});

test('the discount draft takes the existing discount of the order or of the line', () => {
  const order = {
    discount: { type: 'amount', value: 3, amount: 12000 },
    item_discounts: [{ item_index: 1, type: 'percent', value: 15, amount: 6750 },
                     { item_index: '2', amount: 500 }],
  };
  // Shown as every figure reads: an amount grouped in Persian digits, a percent in Persian digits.
  const cases = [
    [order, -1, 'amount', '۱۲,۰۰۰'],
    [{ discount: { type: 'amount', value: 800 } }, -1, 'amount', '۸۰۰'],
    [{ discount: { type: 'percent', value: 10, amount: 9000 } }, -1, 'percent', '۱۰'],
    [{ discount: { type: 'percent', value: 2.5 } }, -1, 'percent', '۲٫۵'],
    [{ discount: { type: 'permanent', value: 10 } }, -1, 'percent', ''],
    [{ discount: { type: 'percent', value: 0 } }, -1, 'percent', ''],
    [order, 1, 'percent', '۱۵'],
    [order, 2, 'percent', ''],
    [order, 0, 'percent', ''],
    [{}, -1, 'percent', ''],
  ];
  for (const [given, index, type, value] of cases) {
    const draft = discountDraftOf(given, index);
    assert.deepEqual([draft.type, draft.value, draft.itemIndex], [type, value, index],
                     `${JSON.stringify(given)} ${index}`);
  }
});

test('removal: the reason, the refund card and its holder as the order and the line need', () => {
  const card = { cardNumber: '۶۰۳۷ ۹۹۱۲ ۳۴۵۶ ۷۸۹۰', cardFirst: 'سارا', cardLast: 'کریمی' };
  const cases = [
    // [draft, settled, prepared, refusal]
    [{ itemIndex: -1, reason: '' }, false, false, ORDER_REASON],
    [{ itemIndex: -1, reason: '  ' }, false, false, ORDER_REASON],
    [{ itemIndex: -1, reason: 'اشتباه' }, false, false, null],
    [{ itemIndex: 0, reason: '' }, false, false, null],
    [{ itemIndex: 0, reason: '' }, false, true, LINE_REASON],
    [{ itemIndex: 0, reason: 'سوخت' }, false, true, null],
    [{ itemIndex: 0, reason: '' }, true, false, LINE_REASON],
    [{ itemIndex: -1, reason: 'مرجوعی' }, true, false, CARD],
    [{ itemIndex: -1, reason: 'مرجوعی', ...card, cardNumber: '603799123456789' }, true, false, CARD],
    [{ itemIndex: -1, reason: 'مرجوعی', ...card, cardLast: ' ' }, true, false, HOLDER],
    [{ itemIndex: -1, reason: 'مرجوعی', ...card, cardFirst: '' }, true, false, HOLDER],
    [{ itemIndex: -1, reason: 'مرجوعی', ...card }, true, false, null],
    [{ itemIndex: 1, reason: 'مرجوعی', ...card }, true, true, null],
  ];
  for (const [draft, settled, prepared, refusal] of cases) {
    assert.equal(trashRefusal(draft, settled, prepared), refusal,
                 `${JSON.stringify(draft)} ${settled} ${prepared}`);
  }
});

test('warnings follow the toast, one per line', () => {
  const cases = [
    [{ warnings: ['موجودی کیک کم است', 'چای تمام شد'] }, 'سفارش ثبت شد.\nموجودی کیک کم است\nچای تمام شد'],
    [{ warnings: [] }, 'سفارش ثبت شد.'],
    [{ warnings: 'x' }, 'سفارش ثبت شد.'],
    [null, 'سفارش ثبت شد.'],
    [[], 'سفارش ثبت شد.'],
  ];
  for (const [answer, text] of cases) {
    assert.equal(withWarnings('سفارش ثبت شد.', answer), text, JSON.stringify(answer));
  }
});

// The page never leads here (the dialog chooses the first staff member, the offline settlement
// offers no mixed payment), but the actions refuse on their own, sending nothing.
test('refused by the action itself: no staff member chosen, a mixed payment offline', async () => {
  const cases = [
    ['submitAssign', { online: true }, { assignDraft: { order: { id: 1 }, staff: [], selected: null } },
     STAFF_REQUIRED],
    ['submitSettle', { online: false }, { settleDraft: { order: { id: 1, total_price: 1000 }, method: 'mixed',
                                                         cash: '1000', card: '0', transfer: '0', credit: 0 } },
     MIXED_OFFLINE],
  ];
  for (const [method, panelFields, fields, text] of cases) {
    const shown = [];
    const sent = [];
    const panel = {
      busy: false, ...panelFields,
      host: { toast: (message, kind) => shown.push([message, kind]) },
    };
    const orders = Object.assign(new OrdersFeature(panel), fields);
    orders.requests = {
      postAssign: (...args) => sent.push(args),
      postSettle: (...args) => sent.push(args),
    };
    assert.equal(await orders[method](), false, method);
    assert.deepEqual([shown, sent], [[[text, 'error']], []], method);
  }
});
