// Amount and number labels in Persian digits, and the sync-state label. All stateless.

import * as T from './texts/frame.js';
import { persianDigits } from './digits.js';

const DECIMAL_SEPARATOR = '\u066b';

// Halves round upward, toward positive infinity: 2.5 → 3, -2.5 → -2 (Math.round does exactly
// this).
export function roundHalfUp(n) {
  const rounded = Math.round(n);
  return rounded === 0 ? 0 : rounded; // no "-0"
}

// Decimal text of a whole number without exponent, however large.
function integerText(n) {
  if (Math.abs(n) < 1e21) return n.toFixed(0);
  return BigInt(n).toString();
}

function grouped(whole) {
  const text = integerText(whole);
  const negative = text.startsWith('-');
  const digits = negative ? text.slice(1) : text;
  return (negative ? '-' : '') + digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

function finiteOrZero(value) {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

// Grouped whole amount in Persian digits; a value that is not a number counts as 0.
export function formatAmount(value) {
  return persianDigits(grouped(roundHalfUp(finiteOrZero(value))));
}

// The text an amount field starts with when it is filled in for the person (a saved price, a
// plan, what remains to pay): grouped in Persian digits like the amounts around it; the readers
// drop the group separators again. Empty for no value.
export function amountFieldText(value) {
  if (value === undefined || value === null || value === '') return '';
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? formatAmount(n) : '';
}

export function formatMoney(value) {
  return formatAmount(value) + T.CURRENCY_SUFFIX;
}

// Rounds to three decimals on the decimal digits, not on the binary value: 1.0005 gives 1.001
// although 1.0005 × 1000 is 1000.4999… in binary.
function roundToThousandths(n) {
  if (Math.abs(n) >= 2 ** 52) return n; // no fraction left to round
  const text = String(n);
  if (text.includes('e')) return roundHalfUp(n * 1000) / 1000; // below 1e-6: rounds to 0
  return roundHalfUp(Number(`${text}e3`)) / 1000;
}

export function formatDecimal(value) {
  const n = roundToThousandths(finiteOrZero(value));
  const text =
    Math.abs(n) >= 1e21 ? integerText(n) : (n === 0 ? 0 : n).toFixed(3).replace(/\.?0+$/, '');
  return persianDigits(text).replace('.', DECIMAL_SEPARATOR);
}

export function formatReceiptNumber(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return persianDigits('0');
  return formatDecimal(value);
}

export function documentStateLabel(state) {
  switch (state) {
    case 'synced':
      return T.STATE_SYNCED;
    case 'conflict':
      return T.STATE_CONFLICT;
    case 'failed':
      return T.STATE_FAILED;
    default:
      return T.STATE_PENDING;
  }
}
