// The accounting section's quantity form: three decimals at most, "," between thousands, "." as
// the decimal sign, Persian digits, and "۰" for anything that is not a number.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { accQty } from '../../ui/src/panel/accounting/shared.js';

test('quantities', () => {
  const cases = [
    [0, '۰'],
    [12, '۱۲'],
    [1000, '۱,۰۰۰'],
    [1234567.5, '۱,۲۳۴,۵۶۷.۵'],
    [2.25, '۲.۲۵'],
    [1.0005, '۱.۰۰۱'], // rounded on the decimal digits
    [0.0004, '۰'],
    [-1500.125, '-۱,۵۰۰.۱۲۵'],
    ['4.5', '۴.۵'],
    ['12000', '۱۲,۰۰۰'],
    ['', '۰'],
    ['abc', '۰'],
    [null, '۰'],
    [undefined, '۰'],
    [NaN, '۰'],
    [Infinity, '۰'],
  ];
  for (const [value, shown] of cases) assert.equal(accQty(value), shown, String(value));
});
