// The accounting section's quantity form: three decimals at most, "," between thousands, "٫" as
// the decimal sign as every quantity of the page, Persian digits, and "۰" for anything that is not a number; and what taking an
// amount out of a stock item leaves missing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { accQty } from '../../ui/src/panel/features/accounting/shared.js';
import { stockShortfall } from '../../ui/src/panel/features/accounting/inventory/stock.js';

test('quantities', () => {
  const cases = [
    [0, '۰'],
    [12, '۱۲'],
    [1000, '۱,۰۰۰'],
    [1234567.5, '۱,۲۳۴,۵۶۷٫۵'],
    [2.25, '۲٫۲۵'],
    [9.5, '۹٫۵'], // as an order's quantity reads
    [1.0005, '۱٫۰۰۱'], // rounded on the decimal digits
    [0.0004, '۰'],
    [-1500.125, '-۱,۵۰۰٫۱۲۵'],
    ['4.5', '۴٫۵'],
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

test('the shortfall of taking an amount out of the stock on hand', () => {
  const cases = [
    // stock on hand, amount taken out, missing
    [12, 15, 3],
    [12, 12, 0],
    [12, 2.5, 0],
    [3.5, 3.6, 0.1], // not 0.10000000000000009
    [3.5, 3.5004, 0], // below the third decimal a quantity is shown with
    [0, 0.5, 0.5],
    [-2, 1, 1], // a stock already below 0 covers nothing
    ['4.5', 5, 0.5],
    [null, 2, 2],
    ['abc', 2, 2],
  ];
  for (const [quantity, taken, missing] of cases) {
    assert.equal(stockShortfall({ quantity }, taken), missing, `${quantity} − ${taken}`);
  }
  assert.equal(stockShortfall(null, 1), 1);
});
