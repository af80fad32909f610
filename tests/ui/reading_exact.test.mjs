// The page's readers never read a number as another one: digits past what a page number holds
// exactly, words that speak of a number and quantities past three decimals are refused; counts
// in the printer's form read as whole numbers; a text of characters that draw nothing is empty.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as Reading from '../../ui/src/core/reading.js';
import { hasVisibleCharacter } from '../../ui/src/core/typed_text.js';
import { settingsFromForm } from '../../ui/src/panel/features/printer_settings/form.js';
import { DEFAULT_PRINT_SETTINGS } from '../../ui/src/core/defaults.js';

const TOO_LARGE = 'این مبلغ از بزرگ\u200cترین مبلغی که صندوق ثبت می\u200cکند بیشتر است.';
const UNREADABLE = 'تعداد باید عدد باشد؛ ممیز را با «/» یا «.» بنویسید.';
const DECIMALS = 'تعداد قلم حداکثر سه رقم اعشار دارد.';
const QTY_TOO_LARGE = 'این تعداد از بزرگ\u200cترین تعدادی که صندوق ثبت می\u200cکند بیشتر است.';
const fa = (text) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));

test('whole amounts past the exact range are refused, never read as a nearby number', () => {
  const cases = [
    // [typed, read or refusal]
    ['9007199254740991', 9007199254740991],
    ['9,007,199,254,740,991', 9007199254740991],
    [fa('9007199254740991'), 9007199254740991],
    ['0000000000000000000042', 42],
    ['9007199254740992', TOO_LARGE],
    ['9007199254740993', TOO_LARGE], // never ...992
    ['12345678901234567', TOO_LARGE], // never ...568
    ['12,345,678,901,234,567', TOO_LARGE],
    ['10000000000000000000', TOO_LARGE], // never sent as 1e+20
    [fa('12345678901234567'), TOO_LARGE],
  ];
  for (const [typed, outcome] of cases) {
    const label = JSON.stringify(typed);
    if (typeof outcome === 'string') {
      assert.equal(Reading.wholeNumberRefusal(typed), outcome, label);
      assert.throws(() => Reading.readWholeNumber(typed), { message: outcome }, label);
      assert.ok(Number.isNaN(Reading.parseInteger(typed)), label);
    } else {
      assert.equal(Reading.wholeNumberRefusal(typed), '', label);
      assert.equal(Reading.readWholeNumber(typed), outcome, label);
      assert.equal(JSON.stringify(Reading.readWholeNumber(typed)), String(outcome), label);
    }
  }
});

test('quantities: number words, more than three decimals and inexact digits are no number', () => {
  const cases = [
    // [typed, read, refusal]
    ['\u06f2 \u062f\u0648\u062c\u06cc\u0646', NaN, UNREADABLE], // ۲ دوجین
    ['\u06f2 \u0645\u06cc\u0644\u06cc\u0627\u0631\u062f', NaN, UNREADABLE], // ۲ میلیارد
    ['\u06f2 \u062a\u0631\u06cc\u0644\u06cc\u0648\u0646', NaN, UNREADABLE], // ۲ تریلیون
    ['\u06f2 \u062f\u0631\u0635\u062f', NaN, UNREADABLE], // ۲ درصد
    ['2 million', NaN, UNREADABLE],
    ['2 billion', NaN, UNREADABLE],
    ['0.0001', NaN, DECIMALS],
    ['0.' + '0'.repeat(299) + '1', NaN, DECIMALS], // 1e-300 typed out
    ['1.2345', NaN, DECIMALS],
    ['12345678901234567', NaN, QTY_TOO_LARGE],
    ['9007199254741', NaN, QTY_TOO_LARGE], // its thousandths are past the exact range
    ['9007199254740', 9007199254740, ''],
    ['0.001', 0.001, ''],
    ['1.2500', 1.25, ''], // trailing zeros are no decimals
    ['\u06f2/\u06f1\u06f2\u06f5', 2.125, ''],
    ['2 \u0639\u062f\u062f', 2, ''], // ۲ عدد: a unit
  ];
  for (const [typed, read, refusal] of cases) {
    const label = JSON.stringify(typed).slice(0, 40);
    assert.equal(Reading.readQuantity(typed), read, label);
    assert.equal(Reading.quantityRefusal(typed), refusal, label);
  }
});

test('the printer form reads copies and its port as whole numbers or refuses them', () => {
  const form = (entries) => {
    const map = new Map(Object.entries(entries));
    return { has: (name) => map.has(name), get: (name) => map.get(name) };
  };
  const read = (copies, port = '17817') =>
    settingsFromForm(DEFAULT_PRINT_SETTINGS, form({ copies, local_print_port: port }));
  assert.equal(read('2').copies, 2);
  assert.equal(read('\u06f3').copies, 3);
  assert.equal(read('').copies, 1);
  assert.equal(read('2', '18000').local_print_port, 18000);
  const COPIES = 'تعداد نسخه\u200cها باید عدد صحیح و فقط با رقم باشد.';
  const PORT = 'درگاه چاپ محلی باید عدد صحیح و فقط با رقم باشد.';
  for (const copies of ['1.5', '\u06f1\u066b\u06f5', '1/5', '2 \u0646\u0633\u062e\u0647', '5e0']) {
    assert.throws(() => read(copies), { message: COPIES, code: 'validation' }, copies);
  }
  assert.throws(() => read('2', '17817.5'), { message: PORT, code: 'validation' });
});

test('a text of characters that draw a blank or nothing has nothing visible', () => {
  for (const blank of ['', ' \t', '\u3164', '\u2800', '\u061c', '\u180e', '\u{e0020}',
    '\u115f', '\uffa0', '\ufe0f', '\u200b\u200c', '\u00a0\u3000', '\u0085']) {
    assert.equal(hasVisibleCharacter(blank), false, JSON.stringify(blank));
  }
  for (const seen of ['a', '\u3164\u0645', '\u0645\u200c', '۰']) {
    assert.equal(hasVisibleCharacter(seen), true, JSON.stringify(seen));
  }
});
