// Typed amounts as the panel's requests and running sums read them: whole amounts (a text with a
// decimal point is refused, never read ten times too high), decimals, and the three money
// channels of a payment.

import { readWholeNumber, wholeNumberRefusal, parseDecimal } from '../../core/reading.js';
import { isRecord, text } from '../../core/values.js';

const MONEY_CHANNELS = ['cash', 'card', 'transfer'];

// A typed whole number (a number passes as it is, rounded; a text is read by the page's reader).
// A text with a decimal point is refused with the page's error value rather than read ten
// times too high: the actions check `wholeNumberRefusal` first, and a request that still gets
// one fails with that refusal.
export function wholeFrom(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.round(value) : 0;
  return readWholeNumber(text(value));
}

// The same reading for a figure drawn while it is typed (a running sum): a text with a decimal
// point counts as 0 until it is corrected.
export function wholePreview(value) {
  return wholeNumberRefusal(value) === '' ? wholeFrom(value) : 0;
}

// The refusal of the first of `values` that holds a decimal point, or ''.
export function wholeRefusal(...values) {
  for (const value of values) {
    const refusal = wholeNumberRefusal(value);
    if (refusal !== '') return refusal;
  }
  return '';
}

export function decimalFrom(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  return parseDecimal(text(value));
}

// The three money channels read from typed texts: whole numbers, never below 0.
export function paymentAmounts(texts) {
  const out = {};
  for (const key of MONEY_CHANNELS) {
    out[key] = Math.max(0, wholeFrom(isRecord(texts) ? texts[key] : ''));
  }
  return out;
}

// The refusal of the first typed channel amount that holds a decimal point, or ''.
export function paymentRefusal(texts) {
  return wholeRefusal(...MONEY_CHANNELS.map((key) => (isRecord(texts) ? texts[key] : '')));
}
