// Reading what people type: whole amounts, decimals, quantities and search texts, with Persian
// and Arabic-Indic digits read as ASCII. All stateless.

import * as T from './texts/frame.js';
import { asciiDigits } from './digits.js';

// Reads a typed whole number: every character but a digit is dropped, so signs, points and
// separators vanish ("-5" reads 5, "12.5" reads 125, "1,200" reads 1200).
export function parseInteger(text) {
  const digits = asciiDigits(text).replace(/[^0-9]/g, '');
  return digits === '' ? 0 : Number(digits);
}

// A whole amount is never read from a text with a decimal point ("." or the Persian "٫"):
// dropping the point would read "12.5" as 125. Gives the refusal's text, or '' when the text
// may be read; a number (not typed) always may. "،", "٬" and "," stay group separators.
export function wholeNumberRefusal(value) {
  if (typeof value === 'number') return '';
  return /[.\u066b]/.test(String(value ?? '')) ? T.WHOLE_NUMBER_ONLY : '';
}

// Reads a typed whole amount as parseInteger does, after refusing one with a decimal point:
// throws the page's error value ({message, code: "validation"}) then.
export function readWholeNumber(value) {
  const refusal = wholeNumberRefusal(value);
  if (refusal !== '') throw { message: refusal, code: 'validation' };
  return parseInteger(value);
}

// A search text as it is compared: Persian and Arabic-Indic digits as ASCII, lower case, no
// surrounding blanks, so "۹۹" finds "99" and the server is asked for what it stores.
export function searchText(value) {
  return asciiDigits(value).trim().toLowerCase();
}

// Reads a typed decimal number: "٫", "،" and "," are points, other characters are dropped,
// and the longest leading part that is a number counts ("1.2.3" reads 1.2, "1,200" reads 1.2).
export function parseDecimal(text) {
  const cleaned = asciiDigits(text)
    .replace(/[\u066b\u060c,]/g, '.')
    .replace(/[^0-9.]/g, '');
  const head = /^\d*(\.\d*)?/.exec(cleaned)[0];
  if (head === '' || head === '.') return 0;
  const n = Number(head);
  return Number.isFinite(n) ? n : 0;
}

// A quantity typed into a line editor, read as the cashier meant it or not at all: Persian and
// Arabic-Indic digits read as ASCII, and one decimal point written ".", "٫" or "/" (the Persian
// keyboard's point), so "2/5" and "۲٫۵" are 2.5; a word after the number (a unit, "۲ عدد") is
// left out; a leading minus stays, for the caller to refuse. An empty field means one. Any other
// text is no number (NaN): a comma ("1,5" may be a decimal or a thousands separator), a second
// point, a sign in between, an exponent ("1e3") or a digit after the word. Dropping such
// characters would give another number (15, 25, 13) than the one typed.
const QUANTITY = /^(-?)(\d*)(?:[./\u066b](\d*))?(?:\s*\p{L}[\p{L}\s]*)?$/u;

export function readQuantity(text) {
  const typed = asciiDigits(text ?? '')
    .replace(/[\u2212\u2012\u2013]/g, '-')
    .trim();
  if (typed === '') return 1;
  const match = QUANTITY.exec(typed);
  if (!match || match[2] + (match[3] ?? '') === '') return NaN;
  const value = Number(`${match[2] || '0'}.${match[3] || '0'}`);
  return match[1] === '-' ? -value : value;
}

// The refusal of a typed quantity that is no number, or '' when it reads (readQuantity).
export function quantityRefusal(text) {
  return Number.isNaN(readQuantity(text)) ? T.QUANTITY_UNREADABLE : '';
}
