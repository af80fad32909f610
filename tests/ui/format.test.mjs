// Labels and typed-number reading as the cashier sees and types them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as Labels from '../../ui/src/core/format.js';
import * as Reading from '../../ui/src/core/reading.js';
import * as Errors from '../../ui/src/core/errors.js';
import * as Digits from '../../ui/src/core/digits.js';
import * as Dates from '../../ui/src/core/dates.js';
import * as Defaults from '../../ui/src/core/defaults.js';
import * as PanelData from '../../ui/src/core/panel_data.js';

const F = { ...Labels, ...Reading, ...Errors, ...Digits, ...Dates, ...Defaults, ...PanelData };

// ASCII digits written as the page shows them.
const fa = (text) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
const TOMAN = " تومان";
const SEP = '\u066b';

test('money and amounts: rounded halves upward, grouped by thousands, Persian digits', () => {
  const cases = [
    [-1234.5, '-1,234'],
    [1234567, '1,234,567'],
    [999, '999'],
    [1000, '1,000'],
    [0, '0'],
    [-0.4, '0'],
    [2.5, '3'],
    [-2.5, '-2'],
    [-999.5, '-999'],
    [-1000.5, '-1,000'],
    [Number.MAX_SAFE_INTEGER, '9,007,199,254,740,991'],
    [1e21, '1,000,000,000,000,000,000,000'],
    ['2500', '2,500'],
    ['abc', '0'],
    [null, '0'],
    [undefined, '0'],
    [NaN, '0'],
    [Infinity, '0'],
  ];
  for (const [value, digits] of cases) {
    assert.equal(F.formatAmount(value), fa(digits), `amount ${value}`);
    assert.equal(F.formatMoney(value), fa(digits) + TOMAN, `money ${value}`);
  }
});

test('decimals: three places at most, shortest form, the Persian decimal separator', () => {
  const cases = [
    [1.23456, `1${SEP}235`],
    [2, '2'],
    ['abc', '0'],
    [0.0004, '0'],
    [0.0005, `0${SEP}001`],
    [1.0005, `1${SEP}001`],
    [-1.5, `-1${SEP}5`],
    [-0.0004, '0'],
    [2.5, `2${SEP}5`],
    [1234567.125, `1234567${SEP}125`],
    [1e-9, '0'],
    [1e21, '1000000000000000000000'],
    ['0.75', `0${SEP}75`],
  ];
  for (const [value, text] of cases) assert.equal(F.formatDecimal(value), fa(text), `${value}`);
  // Receipt numbers: anything but a finite number reads zero, even a numeric text.
  for (const value of [NaN, Infinity, '3', null, undefined, {}]) {
    assert.equal(F.formatReceiptNumber(value), fa('0'));
  }
  assert.equal(F.formatReceiptNumber(1.5), fa(`1${SEP}5`));
  assert.equal(F.formatReceiptNumber(3), fa('3'));
  // Only ASCII digits change; the point and other characters stay.
  assert.equal(F.persianDigits(12.5), fa('12') + '.' + fa('5'));
  assert.equal(F.persianDigits('INV-0012'), 'INV-' + fa('0012'));
});

test('digits typed into a number field show in Persian, one character for one, and read back', () => {
  // [typed, shown]
  const cases = [
    ['09121234567', fa('09121234567')],
    ['\u0660\u0669\u0661\u0662', fa('0912')],
    [fa('12') + '\u066b' + fa('5'), fa('12') + '\u066b' + fa('5')],
    ['1,200 abc', fa('1') + ',' + fa('200') + ' abc'],
    ['2/5', fa('2') + '/' + fa('5')],
    ['', ''],
    [null, ''],
  ];
  for (const [typed, shown] of cases) {
    const text = F.persianTypedDigits(typed);
    assert.equal(text, shown, `${typed}`);
    assert.equal(text.length, String(typed ?? '').length, `${typed}`);
    assert.equal(F.asciiDigits(text), F.asciiDigits(typed), `${typed}`);
  }
  assert.equal(F.parseInteger(F.persianTypedDigits('135,000')), 135000);
  assert.equal(F.readQuantity(F.persianTypedDigits('2/5')), 2.5);
  assert.equal(F.parseDecimal(F.persianTypedDigits('12.5')), 12.5);
});

test('typed whole numbers: any digit script, everything else dropped', () => {
  const cases = [
    ['', 0],
    [null, 0],
    [undefined, 0],
    ['abc', 0],
    ['-5', 5],
    ['1,200', 1200],
    ['12.5', 125],
    ['\u06f1\u06f2\u06f3', 123],
    ['\u0661\u0662\u0663', 123],
    ['\u06f1\u0662' + '3', 123],
    ['\u06f4\u06f5\u06f0 \u062a\u0648\u0645\u0627\u0646', 450],
    [' 007 ', 7],
    [42, 42],
  ];
  for (const [text, n] of cases) assert.equal(F.parseInteger(text), n, JSON.stringify(text));
});

test('typed whole amounts: only a plain whole number reads, anything else is refused', () => {
  const WHOLE_ONLY = 'مبلغ باید عدد صحیح و بدون ممیز باشد.';
  const DIGITS_ONLY =
    'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.';
  const cases = [
    // A decimal point, "." or "٫", or "/" as a Persian keyboard types it: never 125 or 55.
    ['12.5', WHOLE_ONLY],
    ['120000.0', WHOLE_ONLY],
    ['\u06f1\u06f2\u066b\u06f5', WHOLE_ONLY], // ۱۲٫۵: the Persian decimal separator
    ['7.', WHOLE_ONLY],
    ['.5', WHOLE_ONLY],
    ['1.200.000', WHOLE_ONLY],
    ['12/5', WHOLE_ONLY],
    ['\u06f5/\u06f5', WHOLE_ONLY],
    // Words, signs, percents and exponents: never 50, 7000, 10 or 53.
    ['\u06f5\u06f0 \u0647\u0632\u0627\u0631', DIGITS_ONLY], // ۵۰ هزار
    ['-7000', DIGITS_ONLY],
    ['\u22127000', DIGITS_ONLY],
    ['+7000', DIGITS_ONLY],
    ['5e3', DIGITS_ONLY],
    ['10%', DIGITS_ONLY],
    ['\u06f1\u06f0\u066a', DIGITS_ONLY], // ۱۰٪
    ['\u06f4\u06f5\u06f0 \u062a\u0648\u0645\u0627\u0646', DIGITS_ONLY], // ۴۵۰ تومان
    ['1 200', DIGITS_ONLY],
    // Groups of other than three digits are no grouping: "1,5" may be one and a half.
    ['1,5', DIGITS_ONLY],
    ['12,50', DIGITS_ONLY],
    ['1,,200', DIGITS_ONLY],
    [',200', DIGITS_ONLY],
    ['abc', DIGITS_ONLY],
    // Plain whole numbers in any digit script, grouped or not.
    ['120000', 120000],
    ['1,200', 1200],
    ['1,200,000', 1200000],
    ['\u06f1\u060c\u06f2\u06f0\u06f0', 1200], // "،" between groups
    ['\u06f1\u066c\u06f2\u06f0\u06f0', 1200], // "٬", the Arabic thousands separator
    ['\u0667\u0660\u0660\u0660', 7000],
    ['\u06f4\u06f7\u06f0\u06f0\u06f0\u06f0\u06f0', 4700000],
    [' 007 ', 7],
    ['\u2066\u06f5\u06f0,\u06f0\u06f0\u06f0\u2069', 50000], // pasted with its isolates
    [F.amountFieldText(20000000), 20000000], // a prefilled field reads back as its amount
    ['', 0],
    [null, 0],
    [42, 42],
  ];
  for (const [typed, outcome] of cases) {
    const label = JSON.stringify(typed);
    if (typeof outcome === 'string') {
      assert.equal(F.wholeNumberRefusal(typed), outcome, label);
      assert.throws(() => F.readWholeNumber(typed), { message: outcome, code: 'validation' },
                    label);
    } else {
      assert.equal(F.wholeNumberRefusal(typed), '', label);
      assert.equal(F.readWholeNumber(typed), outcome, label);
    }
  }
});

test('prefilled amount fields: grouped in Persian digits like the amounts, empty for none', () => {
  const cases = [
    [20000000, fa('20,000,000')],
    ['4700000', fa('4,700,000')],
    [120000, fa('120,000')],
    [0, fa('0')],
    ['', ''],
    [null, ''],
    [undefined, ''],
    ['abc', ''],
  ];
  for (const [value, shown] of cases) assert.equal(F.amountFieldText(value), shown, String(value));
});

test('search texts: digits of any script read as ASCII', () => {
  const cases = [
    ['\u06f9\u06f9', '99'],
    ['\u0669\u0669', '99'],
    ['  Cup \u06f1\u06f2 ', 'cup 12'],
    ['\u0634\u06cc\u0631', '\u0634\u06cc\u0631'],
    [null, ''],
  ];
  for (const [typed, key] of cases) assert.equal(F.searchText(typed), key, String(typed));
});

test('typed decimals: three separators read as the point, the longest leading number', () => {
  const cases = [
    ['1,5', 1.5],
    ['.', 0],
    ['', 0],
    ['abc', 0],
    ['\u06f1\u066b\u06f5', 1.5],
    ['\u0661\u060c\u0662\u0665', 1.25],
    ['1.2.3', 1.2],
    ['1,200', 1.2],
    ['-3.5', 3.5],
    ['.5', 0.5],
    ['7.', 7],
    ['\u06f0\u066b\u06f2\u06f5 kg', 0.25],
    ['9'.repeat(400), 0],
  ];
  for (const [text, n] of cases) assert.equal(F.parseDecimal(text), n, JSON.stringify(text));
});

test('typed quantities: read as the cashier meant them, or no number at all', () => {
  const UNREADABLE = 'تعداد باید عدد باشد؛ ممیز را با «/» یا «.» بنویسید.';
  const cases = [
    // [typed, read]: an empty field is one.
    ['', 1],
    [undefined, 1],
    ['   ', 1],
    // Digits of every kind; the point typed ".", "٫" or "/" (the Persian keyboard's point).
    ['\u06f2\u066b\u06f5', 2.5],
    ['\u0663', 3],
    ['1.5', 1.5],
    ['2/5', 2.5],
    ['\u06f2/\u06f5', 2.5],
    ['.5', 0.5],
    ['7.', 7],
    [' 12 ', 12],
    ['0', 0],
    // A word after the number is its unit.
    ['2 \u0639\u062f\u062f', 2],
    ['\u06f0\u066b\u06f2\u06f5 kg', 0.25],
    // A minus stays, for the form to refuse: never read as 2.
    ['-2', -2],
    ['\u22122', -2],
    // Anything else is no number: never 15, 13, 123 or 25.
    ['1,5', NaN],
    ['1\u060c5', NaN],
    ['1e3', NaN],
    ['1 e3', NaN],
    ['1.2.3', NaN],
    ['\u06f1\u066b\u06f2\u066b\u06f3', NaN],
    ['2/5/1', NaN],
    ['+2', NaN],
    ['2-', NaN],
    ['.', NaN],
    ['abc', NaN],
    ['2 \u0639\u062f\u062f 3', NaN],
    // A word that speaks of a number is no unit: never 2.
    ['\u06f2 \u0648 \u0646\u06cc\u0645', NaN], // ۲ و نیم
    ['\u06f2 \u0648\u0646\u06cc\u0645', NaN], // ۲ ونیم
    ['\u06f2 \u0646\u06cc\u0645', NaN], // ۲ نیم
    ['\u06f2 \u0647\u0632\u0627\u0631', NaN], // ۲ هزار
    ['\u06f2 \u0647\u0632\u0627\u0631\u062a\u0627', NaN], // ۲ هزارتا
    ['\u06f2 \u0647\u0632\u0627\u0631\u200c\u062a\u0627', NaN], // ۲ هزار‌تا
    ['\u06f2 \u0647\u0632\u0627\u0631\u0647\u0627', NaN], // ۲ هزارها
    ['\u06f2 \u062f\u0648\u062c\u06cc\u0646\u200c\u0647\u0627', NaN], // ۲ دوجین‌ها
    ['2 thousands', NaN],
    ['2 Dozens', NaN],
    ['2 halves', NaN],
    ['\u06f2 \u062a\u0627', 2], // ۲ تا: a counter, no number
    ['2 kgs', 2],
    ['2 and a half', NaN],
    ['2 half', NaN],
    ['5k', NaN],
    // Nor are two words.
    ['2 \u0639\u062f\u062f \u0628\u0632\u0631\u06af', NaN],
    ['2kg', 2],
    ['\u06f3 \u0648\u0627\u062d\u062f', 3], // ۳ واحد
    // Only a known unit is left out: any other word may multiply the number, named or not.
    ['\u06f2 \u06a9\u0631\u0648\u0631', NaN], // ۲ کرور
    ['2 lakh', NaN],
    ['2 gross', NaN],
    ['\u06f2 \u062f\u0647\u200c\u062a\u0627', NaN], // ۲ ده‌تا
    ['\u06f2 \u062f\u0647\u062a\u0627', NaN], // ۲ دهتا
    ['\u06f2 \u0635\u062f\u062a\u0627', NaN], // ۲ صدتا
    ['2 score', NaN],
    ['2 banana', NaN],
    ['\u06f2 \u067e\u0631\u0633', 2], // ۲ پرس
    ['\u06f1\u066b\u06f5 \u06a9\u06cc\u0644\u0648', 1.5], // ۱٫۵ کیلو
    ['\u06f1\u066b\u06f5 \u0643\u064a\u0644\u0648', 1.5], // ۱٫۵ كيلو, Arabic letters
    ['3 \u0645\u06cc\u0644\u06cc\u200c\u0644\u06cc\u062a\u0631', 3], // ۳ میلی‌لیتر
    ['2 PCS', 2],
  ];
  for (const [typed, read] of cases) {
    assert.equal(F.readQuantity(typed), read, JSON.stringify(typed));
    assert.equal(F.quantityRefusal(typed), Number.isNaN(read) ? UNREADABLE : '',
                 JSON.stringify(typed));
  }
});

test('sync-state labels, payment methods and the error report use the page texts', () => {
  assert.deepEqual(
    ['synced', 'conflict', 'failed', 'pending', 'sending', undefined].map(F.documentStateLabel),
    ["سینک\u200cشده", "تعارض", "ناموفق", "در انتظار سینک", "در انتظار سینک", "در انتظار سینک"],
  );
  assert.deepEqual(
    F.PAYMENT_METHODS.map((m) => [m.key, m.label]),
    [['cash', "نقد"], ['card', "کارت\u200cخوان"], ['transfer', "کارت به کارت"]],
  );
  const toasts = [];
  const toast = (text, kind) => toasts.push([text, kind]);
  for (const error of [{ message: 'x', code: 'network' }, { message: '' }, { message: 5 }, null,
                       undefined, 'text']) {
    F.reportError(error, toast);
  }
  const unknown = "خطای نامشخص رخ داد.";
  assert.deepEqual(toasts, [['x', 'error'], [unknown, 'error'], [unknown, 'error'],
                            [unknown, 'error'], [unknown, 'error'], [unknown, 'error']]);
});

test('shared defaults: print settings and work-session timing', () => {
  assert.deepEqual({ ...F.DEFAULT_PRINT_SETTINGS }, {
    printer_name: 'POS-80', paper: '80', copies: 1, auto_print: false, show_logo: true,
    footer_text: '', print_mode: 'thermal', local_print_port: 17817, local_print_token: '',
  });
  assert.deepEqual({ ...F.WORK_DEFAULTS }, {
    heartbeat_seconds: 60, idle_warn_seconds: 28800, idle_countdown_seconds: 300,
    idle_pause_seconds: 29100, idle_end_seconds: 43200,
  });
  assert.ok(Object.isFrozen(F.DEFAULT_PRINT_SETTINGS), 'a screen cannot change the defaults');
});

test('the header clock: Persian calendar and digits at Tehran time, empty when it fails', () => {
  // 2024-03-20 20:40:05 UTC is 1403/01/02 00:10:05 in Tehran (+03:30).
  const text = F.iranClockText(new Date(Date.UTC(2024, 2, 20, 20, 40, 5)));
  assert.ok(text.includes(fa('1403/01/02')), text);
  assert.ok(text.includes(fa('00:10:05')), text);
  assert.equal(F.iranClockText(new Date(NaN)), '');
});

test('staff lists: first present member wins, bad and repeated entries are skipped', () => {
  const staff = F.normalizeStaff([
    { user_id: 0, id: 7, name: 'zero id' },
    { id: 3, name: ' b ' },
    { staff_id: 3, display_name: 'same id' },
    { id: 4, name: '   ' },
    { id: 5, user_name: 'e', role: ' r ' },
    { user_id: null, id: '6', display_name: 'f', name: 'ignored', role_name: 'chef', role: 'x' },
    { id: -1, name: 'negative' },
    { id: 'abc', name: 'nan' },
    null,
    'text',
  ]);
  assert.deepEqual(staff, [
    { id: 3, name: 'b', role: '' },
    { id: 5, name: 'e', role: 'r' },
    { id: 6, name: 'f', role: 'chef' },
  ]);
  assert.deepEqual(F.normalizeStaff({ staff: [{ id: 1, name: 'x' }] }), [{ id: 1, name: 'x', role: '' }]);
  for (const answer of [null, undefined, {}, { staff: 'no' }, 'text', 5]) {
    assert.deepEqual(F.normalizeStaff(answer), []);
  }
});

test('local menu items reduce to the members the panel reads', () => {
  const items = [{ id: 1, name: 'چای', category: 'نوشیدنی', price: 20000, is_active: true,
                   version: 3, business_id: 9, updated_at: 'x' }];
  assert.deepEqual(F.menuItemsFromLocal(items), [{ id: 1, name: 'چای', category: 'نوشیدنی',
                                                   price: 20000, is_active: true, version: 3 }]);
  assert.deepEqual(F.menuItemsFromLocal(null), []);
});

test('identifiers: a code with a Latin letter as written and isolated, a plain number in Persian digits', () => {
  const isolated = (text) => `\u2066${text}\u2069`;
  const cases = [
    ['INV-54e57cca-000001', isolated('INV-54e57cca-000001')],
    ['#INV-1', isolated('#INV-1')],
    ['c1b52dbe', isolated('c1b52dbe')],
    ['B2', isolated('B2')],
    ['#512', '#۵۱۲'],
    [4, '۴'],
    ['', ''],
    [null, ''],
  ];
  for (const [value, shown] of cases) assert.equal(F.codeText(value), shown, String(value));
  // A path keeps its leading slash at its start inside Persian text.
  assert.equal(F.isolateLeftToRight('/home/kasir/backups'), isolated('/home/kasir/backups'));
  assert.equal(F.isolateLeftToRight(undefined), isolated(''));
});
