// The quick invoice's one flow without a browser, as the local tab and the panel's tab both use
// it: a line read from the line form's texts (one table: what is read, what is refused and with
// which text), the line list, the total, the payment method and the empty form.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  INVOICE_PAYMENTS,
  emptyLineForm,
  invoicePayment,
  invoiceTotal,
  lineAmount,
  readInvoiceLine,
  withLine,
  withoutLine,
} from '../../ui/src/invoice/lines.js';
import { menuPricedRows } from '../../ui/src/invoice/record.js';

const LINE_INCOMPLETE = 'نام، تعداد و قیمت قلم را کامل کنید.';
const WHOLE_ONLY = 'مبلغ باید عدد صحیح و بدون ممیز باشد.';
const QTY_UNREADABLE = 'تعداد باید عدد باشد؛ ممیز را با «/» یا «.» بنویسید.';
const DIGITS_ONLY =
  'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.';
const NAME_TOO_LONG = 'نام قلم نباید بیش از ۲۰۰ نویسه باشد.';
const NAME_CONTROL =
  'نام قلم نویسه\u200cای دارد که ذخیره نمی\u200cشود؛ آن را پاک کنید و دوباره بنویسید.';
const inactive = (name) => `«${name}» غیرفعال است.`;

const MENU = [
  { name: 'اسپرسو', price: 60000, is_active: true },
  { name: 'Latte', price: 75000.5 },
  { name: 'چای', price: 30000, is_active: false },
  { name: 'آب', price: '15000' },
  { name: 'ناقص', price: 'بدون قیمت' },
];

const line = (name, qty, unitPrice, discount = 0) => ({
  line: { name, qty, unit_price: unitPrice, discount },
});
const refused = (text) => ({ refusal: text });

test('a quick invoice line: what is read, what is refused', () => {
  const cases = [
    // [name, qty, unit price, discount, outcome]
    // Quantities: decimals with either point, Persian and Arabic-Indic digits, a unit after them.
    [' دفتر ', '۱٫۵', '10,000', '', line('دفتر', 1.5, 10000)],
    ['قهوه', '۲.۵', '۴۰۰۰۰', undefined, line('قهوه', 2.5, 40000)],
    ['کیک', '٣', '15000', '٥٠٠٠', line('کیک', 3, 15000, 5000)],
    ['نان', '۲ عدد', '100', '0', line('نان', 2, 100)],
    // An empty quantity is one.
    ['نان', '', '100', '0', line('نان', 1, 100)],
    ['نان', '   ', '100', '0', line('نان', 1, 100)],
    ['نان', undefined, '100', undefined, line('نان', 1, 100)],
    // The Persian keyboard's point.
    ['نان', '2/5', '100', '0', line('نان', 2.5, 100)],
    // A typed quantity that is no number, zero or negative is refused rather than guessed.
    ['نان', '0', '100', '0', refused(LINE_INCOMPLETE)],
    ['نان', '۰', '100', '0', refused(LINE_INCOMPLETE)],
    ['نان', '-2', '100', '0', refused(LINE_INCOMPLETE)],
    ['نان', '1.2.3', '100', '0', refused(QTY_UNREADABLE)],
    ['نان', '۱٫۲٫۳', '100', '0', refused(QTY_UNREADABLE)],
    ['نان', '1,5', '100', '0', refused(QTY_UNREADABLE)],
    ['نان', '1e3', '100', '0', refused(QTY_UNREADABLE)],
    ['نان', 'abc', '100', '0', refused(QTY_UNREADABLE)],
    ['نان', '.', '100', '0', refused(QTY_UNREADABLE)],
    // An empty or zero price is the price of the menu item of exactly that name, made whole.
    ['اسپرسو', '', '', '۵۰۰', line('اسپرسو', 1, 60000, 500)],
    ['اسپرسو ', '2', '', '0', line('اسپرسو', 2, 60000)],
    ['Latte', '1', '0', '0', line('Latte', 1, 75001)],
    ['آب', '1', '', '0', line('آب', 1, 15000)],
    // An inactive item is not sold, at its menu price or at a typed one.
    ['چای', '1', '', '0', refused(inactive('چای'))],
    ['چای', '1', '30000', '0', refused(inactive('چای'))],
    [' چای ', '2', '۳۰,۰۰۰', '', refused(inactive('چای'))],
    ['latte', '1', '', '0', refused(LINE_INCOMPLETE)],
    ['ناشناس', '1', '', '0', refused(LINE_INCOMPLETE)],
    ['ناقص', '1', '', '0', refused(LINE_INCOMPLETE)],
    // A typed price wins over the menu's.
    ['اسپرسو', '1', '55000', '0', line('اسپرسو', 1, 55000)],
    // A name the register would refuse: past 200 characters (counted after the trim, an emoji
    // being one), or holding a line break.
    [` ${'ن'.repeat(200)} `, '1', '1000', '0', line('ن'.repeat(200), 1, 1000)],
    ['ن'.repeat(199) + '\u{1F375}', '1', '1000', '0', line('ن'.repeat(199) + '\u{1F375}', 1, 1000)],
    ['ن'.repeat(201), '1', '1000', '0', refused(NAME_TOO_LONG)],
    ['نان\nتازه', '1', '1000', '0', refused(NAME_CONTROL)],
    // No name, no line.
    ['   ', '1', '1000', '0', refused(LINE_INCOMPLETE)],
    ['', '1', '', '0', refused(LINE_INCOMPLETE)],
    // An amount with a decimal point is refused before anything else, never read tenfold.
    ['آب', '', '12.5', '0', refused(WHOLE_ONLY)],
    ['آب', '1', '12000', '۱٫۵', refused(WHOLE_ONLY)],
    ['', '0', '12.5', '', refused(WHOLE_ONLY)],
    ['آب', '1', '12/5', '0', refused(WHOLE_ONLY)],
    // So is any other amount that is no plain whole number, never read as another number.
    ['آب', '1', '۵۰ هزار', '0', refused(DIGITS_ONLY)],
    ['آب', '1', '-7000', '0', refused(DIGITS_ONLY)],
    ['آب', '1', '5e3', '0', refused(DIGITS_ONLY)],
    ['آب', '1', '12000', '10%', refused(DIGITS_ONLY)],
    ['آب', '1', '12000', '-500', refused(DIGITS_ONLY)],
    // A quantity that speaks of a number in words is no quantity.
    ['آب', '۲ و نیم', '12000', '0', refused(QTY_UNREADABLE)],
    // Group separators stay separators.
    ['کیک', '1', '۱۲٬۵۰۰', '1,000', line('کیک', 1, 12500, 1000)],
  ];
  for (const [name, qty, unitPrice, discount, outcome] of cases) {
    const values = { name, qty, unit_price: unitPrice, discount };
    assert.deepEqual(readInvoiceLine(values, MENU), outcome, JSON.stringify(values));
  }
  // Without a menu (none loaded yet) an empty price is refused.
  assert.deepEqual(readInvoiceLine({ name: 'اسپرسو', qty: '1', unit_price: '' }, null),
                   refused(LINE_INCOMPLETE));
  assert.deepEqual(readInvoiceLine(null, MENU), refused(LINE_INCOMPLETE));
});

test('the line list, its total and the payment method', () => {
  const a = { name: 'a', qty: 1.5, unit_price: 10000, discount: 0 };
  const b = { name: 'b', qty: 1, unit_price: 1000, discount: 5000 };
  const c = { name: 'c', qty: 0.5, unit_price: 3, discount: 1 };
  const lines = withLine(withLine(withLine([], a), b), c);
  assert.deepEqual(lines, [a, b, c]);
  assert.deepEqual(withLine(null, a), [a]);
  assert.deepEqual(lines.map(lineAmount), [15000, 0, 1]);
  assert.equal(invoiceTotal(lines), 15001);
  assert.equal(invoiceTotal(null), 0);

  const cases = [
    [1, [a, c]],
    [0, [b, c]],
    [2, [a, b]],
    [3, [a, b, c]],
    [-1, [a, b, c]],
    [1.5, [a, b, c]],
    [NaN, [a, b, c]],
  ];
  for (const [index, left] of cases) assert.deepEqual(withoutLine(lines, index), left, String(index));
  assert.deepEqual(lines, [a, b, c], 'the list itself is left as it was');

  assert.deepEqual(INVOICE_PAYMENTS, [['cash', 'نقدی'], ['card', 'کارت'], ['transfer', 'انتقال']]);
  const payments = [['card', 'card'], ['transfer', 'transfer'], ['cash', 'cash'],
                    ['cheque', 'cash'], ['', 'cash'], [null, 'cash'], [undefined, 'cash']];
  for (const [chosen, recorded] of payments) assert.equal(invoicePayment(chosen), recorded);

  assert.deepEqual(emptyLineForm(), { name: '', qty: '۱', unit_price: '', discount: '۰' });
  assert.notEqual(emptyLineForm(), emptyLineForm(), 'a new form each time');
});

test('the rows priced from the menu go with the record for the register to check', () => {
  const typed = { name: 'آب', qty: 1, unit_price: 15000, discount: 0 };
  const fromMenu = { ...typed, menu_price: true };
  assert.deepEqual(menuPricedRows([typed, fromMenu, typed, fromMenu]), [1, 3]);
  assert.deepEqual(menuPricedRows([typed]), []);
  assert.deepEqual(menuPricedRows(null), []);
});
