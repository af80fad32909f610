// The panel's small formatting functions: money, percent and the text of an error.
// All stateless; the views and the controller share them.

import { formatMoney } from '../../core/format.js';
import { persianDigits } from '../../core/digits.js';
import { UNKNOWN_ERROR } from '../../core/texts/frame.js';
import { PERCENT_SIGN } from '../../core/texts/panel.js';

// The page's money text of a value read as a number; a missing value counts as 0.
export function moneyText(value) {
  return formatMoney(Number(value ?? 0));
}

// Rounds on the decimal digits, not on the binary value: 1.005 gives 1.01 although
// 1.005 × 100 is 100.49999… in binary.
function roundToHundredths(n) {
  if (Math.abs(n) >= 2 ** 52) return n;
  const text = String(n);
  const rounded = text.includes('e')
    ? Math.round(n * 100) / 100
    : Math.round(Number(`${text}e2`)) / 100;
  return rounded === 0 ? 0 : rounded; // no "-0"
}

// Two decimals at most, Persian digits, the point kept as ".", then the percent sign. A value
// that is not a finite number counts as 0.
export function formatPercent(value) {
  const n = Number(value);
  const shown = roundToHundredths(Number.isFinite(n) ? n : 0);
  const text =
    Math.abs(shown) >= 1e21 ? BigInt(shown).toString() : shown.toFixed(2).replace(/\.?0+$/, '');
  return persianDigits(text) + PERCENT_SIGN;
}

// The error's own message, or the unknown-error text when it has none.
export function errorText(error) {
  const message = error !== null && typeof error === 'object' ? error.message : undefined;
  return typeof message === 'string' && message !== '' ? message : UNKNOWN_ERROR;
}
