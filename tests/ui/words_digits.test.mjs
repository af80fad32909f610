// Words and digits as the cashier reads them: the header clock in a Persian line, and the
// accounting heading naming the business's type in Persian, never as the server's code.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { iranClockText } from '../../ui/src/core/dates.js';
import { verticalLabel } from '../../ui/src/panel/features/accounting/view.js';

test('the header clock joins the date and the time with the Persian comma', () => {
  const shown = iranClockText(new Date(Date.UTC(2026, 2, 20, 8, 30, 5)));
  assert.notEqual(shown, '');
  assert.doesNotMatch(shown, /[,0-9]/, shown);
  assert.match(shown, /^[\u06f0-\u06f9/]+\u060c [\u06f0-\u06f9:]+$/, shown);
});

test('the accounting heading says the business type in Persian, a name as given', () => {
  const cases = [
    ['food', 'خدمات غذایی'],
    [' Food ', 'خدمات غذایی'],
    ['cafe', 'کافه'],
    ['some_new_type', ''], // a code the page has no word for says nothing
    ['رستوران سنتی', 'رستوران سنتی'],
    ['', ''],
    [null, ''],
    [undefined, ''],
  ];
  for (const [value, shown] of cases) assert.equal(verticalLabel(value), shown, String(value));
});
