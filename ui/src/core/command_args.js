// The page's own check of the whole-number arguments before a command is sent. The native
// reader refuses a fraction and an out-of-range value with a technical text; the page instead
// rounds to the nearest whole number (halves upward, as every amount the cashier sees) and
// refuses a value that is not a finite number within the argument's range with a Persian
// validation error, without sending the command.

import { FIELD_LABELS, invalidNumber } from './texts/commands.js';

// Money and identifiers are signed 64-bit on the native side; the page's numbers are exact only
// up to 2^53 - 1, so that is the page's bound.
const WHOLE = [-Number.MAX_SAFE_INTEGER, Number.MAX_SAFE_INTEGER];
const U16 = [0, 65535];
const U8 = [0, 255];

export const ARGUMENT_RANGES = Object.freeze({
  amount: WHOLE,
  price: WHOLE,
  itemId: WHOLE,
  userId: WHOLE,
  businessId: WHOLE,
  widthBytes: U16,
  height: U16,
  copies: U8,
});

// The whole-number members of an invoice line, by member name and by position in the
// four-element array form (name, qty, unit_price, discount).
const LINE_MEMBERS = [
  ['unit_price', 2],
  ['discount', 3],
];

function refusal(key) {
  return { message: invalidNumber(FIELD_LABELS[key] ?? key), code: 'validation' };
}

// The value rounded (halves toward positive infinity), or throws the validation error.
export function wholeNumber(key, value, [min, max] = WHOLE) {
  if (typeof value !== 'number' || !Number.isFinite(value)) throw refusal(key);
  const rounded = Math.round(value);
  if (rounded < min || rounded > max) throw refusal(key);
  return rounded === 0 ? 0 : rounded; // never send -0
}

// A copy of the argument object with its whole-number arguments rounded; throws the validation
// error of the first one that is refused. `optional` keys may be absent or null.
export function checkedArgs(args, keys, optional = []) {
  const out = { ...args };
  for (const key of keys) {
    const value = out[key];
    if (optional.includes(key) && (value === undefined || value === null)) continue;
    out[key] = wholeNumber(key, value, ARGUMENT_RANGES[key]);
  }
  return out;
}

// Invoice lines with `unit_price` and `discount` rounded, as new objects (the screen's own
// lines are left as they are). Anything that is not a list of lines goes on unchanged for the
// native reader to refuse.
export function checkedLines(items) {
  if (!Array.isArray(items)) return items;
  return items.map((line) => {
    if (Array.isArray(line)) {
      const copy = line.slice();
      if (copy.length === 4) {
        for (const [key, index] of LINE_MEMBERS) copy[index] = wholeNumber(key, copy[index]);
      }
      return copy;
    }
    if (line === null || typeof line !== 'object') return line;
    const copy = { ...line };
    for (const [key] of LINE_MEMBERS) copy[key] = wholeNumber(key, copy[key]);
    return copy;
  });
}
