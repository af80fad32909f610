// The expense form's checks and categories and the drawer's money reading: typed counts become
// whole amounts by money channel (Persian and Arabic-Indic digits read as digits, separators
// dropped, never below 0), and the invoice-cancellation rule finds a digit in any of the three
// digit sets.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { receiverOf } from '../../ui/src/panel/features/drawer/drafts.js';
import { paymentAmounts, paymentRefusal } from '../../ui/src/panel/shared/amounts.js';
import {
  expenseCategories, expenseRefusal, namesInvoiceNumber,
} from '../../ui/src/panel/features/expenses/checks.js';

const AMOUNT_INVALID = 'مبلغ هزینه باید بیشتر از صفر باشد.';
const CANCELLATION = 'کنسلی فاکتور';
const CANCELLATION_REFUSED = 'برای کنسلی فاکتور، شمارهٔ فاکتور و دلیل در توضیح الزامی است.';

test('paymentAmounts: whole amounts by channel from typed texts', () => {
  const cases = [
    [{ cash: '۱۲۰٬۰۰۰', card: '', transfer: ' ' }, { cash: 120000, card: 0, transfer: 0 }],
    [{ cash: '١٢٠٬٠٠٠', card: '۵۰۰', transfer: '7,500' }, { cash: 120000, card: 500, transfer: 7500 }],
    [{ cash: '5', card: '', transfer: '  ۳ ' }, { cash: 5, card: 0, transfer: 3 }],
    [{ cash: -5, card: 2.6, transfer: Number.NaN }, { cash: 0, card: 3, transfer: 0 }],
    [{}, { cash: 0, card: 0, transfer: 0 }],
    [null, { cash: 0, card: 0, transfer: 0 }],
    ['۱۰۰', { cash: 0, card: 0, transfer: 0 }],
    [{ cash: null, card: undefined, transfer: '۰۰۷' }, { cash: 0, card: 0, transfer: 7 }],
  ];
  for (const [texts, expected] of cases) {
    assert.deepEqual(paymentRefusal(texts), '', JSON.stringify(texts));
    assert.deepEqual(paymentAmounts(texts), expected, JSON.stringify(texts));
  }
});

test('a typed channel amount that is no plain whole number is refused, never read as another', () => {
  const WHOLE_ONLY = 'مبلغ باید عدد صحیح و بدون ممیز باشد.';
  const DIGITS_ONLY =
    'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.';
  const cases = [
    [{ cash: '12.5' }, WHOLE_ONLY],
    [{ card: '۱۲٫۵' }, WHOLE_ONLY],
    [{ cash: '100', transfer: '7.' }, WHOLE_ONLY],
    [{ cash: '-5' }, DIGITS_ONLY],
    [{ card: 'منفی' }, DIGITS_ONLY],
    [{ transfer: 'abc' }, DIGITS_ONLY],
    [{ cash: '۵۰ هزار' }, DIGITS_ONLY],
  ];
  for (const [texts, refusal] of cases) {
    assert.equal(paymentRefusal(texts), refusal, JSON.stringify(texts));
    assert.throws(() => paymentAmounts(texts), { message: refusal, code: 'validation' });
  }
});

test('the close form\'s receiver: a number, none when empty or not a number', () => {
  const cases = [['8', 8], [8, 8], ['', 0], [' ', 0], ['x', 0], [null, 0], [undefined, 0], ['0', 0]];
  for (const [receiverId, expected] of cases) {
    assert.equal(receiverOf({ receiverId }), expected, String(receiverId));
  }
});

test('the invoice-cancellation description: the words, then a digit later in any digit set', () => {
  const cases = [
    ['شماره فاکتور 125 مشتری انصراف داد', true],
    ['شماره فاکتور ۱۲۵ مشتری انصراف داد', true],
    ['شماره فاکتور ١٢٥', true],
    ['دلیل: انصراف، شماره فاکتور: ۷', true],
    ['مشتری انصراف داد؛ شماره فاکتور بعداً اعلام می\u200cشود، ساعت ۱۵', true],
    ['فاکتور ۱۲۵ مشتری انصراف داد', false],
    ['۱۲۵ شماره فاکتور', false],
    ['شماره فاکتور نامعلوم', false],
    ['شمارهٔ فاکتور ۱۲۵', true],
    ['شمارهٔ فاکتور', false],
    ['', false],
  ];
  for (const [description, expected] of cases) {
    assert.equal(namesInvoiceNumber(description), expected, description);
  }
});

test('the expense form\'s refusals: the amount first, then the cancellation rule', () => {
  const cases = [
    ['', 'سایر', '', AMOUNT_INVALID],
    ['0', 'سایر', '', AMOUNT_INVALID],
    ['۰', CANCELLATION, '', AMOUNT_INVALID],
    ['abc', 'سایر', '', 'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.'],
    ['-1000', 'سایر', '', 'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.'],
    ['12.5', 'سایر', '', 'مبلغ باید عدد صحیح و بدون ممیز باشد.'],
    ['۵۰٬۰۰۰', 'سایر', '', null],
    ['۵۰,۰۰۰', 'سایر', '', null],
    ['٥٠٠', 'حقوق', 'ماه قبل', null],
    ['1000', CANCELLATION, 'مشتری انصراف داد', CANCELLATION_REFUSED],
    ['1000', CANCELLATION, '  شماره فاکتور ۴۲ مشتری انصراف داد  ', null],
    ['1000', CANCELLATION, 'شماره فاکتور 125', null],
    ['1000', 'سایر', 'مشتری انصراف داد', null],
  ];
  for (const [amount, category, description, expected] of cases) {
    assert.equal(expenseRefusal(amount, category, description), expected,
                 JSON.stringify([amount, category, description]));
  }
});

test('the expense categories: the ingredients category only under the business\'s own word', () => {
  const fixed = ['حقوق', 'آب/برق/گاز', 'تعمیرات', 'کنسلی فاکتور', 'سایر'].map((c) => [c, c]);
  assert.deepEqual(expenseCategories({}), fixed);
  assert.deepEqual(expenseCategories(null), fixed);
  assert.deepEqual(expenseCategories({ ingredient: '' }), fixed);
  assert.deepEqual(expenseCategories({ ingredient: 'مواد خام' }), [['مواد اولیه', 'مواد خام'], ...fixed]);
});
