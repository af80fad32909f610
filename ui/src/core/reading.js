// Reading what people type: whole amounts, decimals, quantities and search texts, with Persian
// and Arabic-Indic digits read as ASCII. All stateless.

import * as T from './texts/frame.js';
import { asciiDigits } from './digits.js';

// A run of ASCII digits as the whole number it names, or NaN past the largest whole number a
// page number holds exactly (2^53 - 1): beyond it digits would read as another number
// (12345678901234567 as ...568) and be sent in an exponent form (1e+20).
function exactWhole(digits) {
  const significant = digits.replace(/^0+(?=\d)/, '');
  if (significant.length > 16) return NaN;
  const n = Number(significant);
  return Number.isSafeInteger(n) ? n : NaN;
}

// Reads a typed whole number: every character but a digit is dropped, so signs, points and
// separators vanish ("-5" reads 5, "12.5" reads 125, "1,200" reads 1200). Digits past the exact
// range read as no number (NaN), never as a nearby one.
export function parseInteger(text) {
  const digits = asciiDigits(text).replace(/[^0-9]/g, '');
  return digits === '' ? 0 : exactWhole(digits);
}

// An amount field holds a plain whole number: digits of any script, written as one run or in
// groups of three with ",", "،" or "٬" between the groups. Anything else would be read as
// another number than the one typed once its other characters were dropped ("۵۰ هزار" as 50,
// "-7000" as 7000, "5e3" as 53, "10%" as 10), so it is refused, never read. The invisible
// direction marks a pasted figure may carry do not count.
const PLAIN_WHOLE = /^(?:\d+|\d{1,3}(?:[,\u060c\u066c]\d{3})+)$/;
// A decimal point: ".", the Persian "٫" and "/", which a Persian keyboard types as the point.
const DECIMAL_POINT = /[./\u066b]/;
const DIRECTION_MARKS = /[\u200e\u200f\u061c\u202a-\u202e\u2066-\u2069]/g;

// Gives the refusal of a typed amount, or '' when it reads as written (an empty field reads 0
// for the caller to refuse as it does; a number, not typed, always reads): a decimal point gets
// its own text, so "12.5" or "12/5" is never read as 125, and so do digits past the exact range.
export function wholeNumberRefusal(value) {
  if (typeof value === 'number') return '';
  const typed = asciiDigits(value).replace(DIRECTION_MARKS, '').trim();
  if (typed === '') return '';
  if (PLAIN_WHOLE.test(typed)) {
    return Number.isNaN(exactWhole(typed.replace(/[^0-9]/g, ''))) ? T.AMOUNT_TOO_LARGE : '';
  }
  return DECIMAL_POINT.test(typed) ? T.WHOLE_NUMBER_ONLY : T.AMOUNT_DIGITS_ONLY;
}

// Reads a typed whole amount after refusing one that is no plain whole number: throws the
// page's error value ({message, code: "validation"}) then.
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
// keyboard's point), so "2/5" and "۲٫۵" are 2.5; one known unit after the number ("۲ عدد",
// "۲ تا", "0.5 kg") is left out; a leading minus stays, for the caller to refuse. An empty field
// means one. Any other text is no number (NaN): a comma ("1,5" may be a decimal or a thousands
// separator), a second point, a sign in between, an exponent ("1e3"), a digit after the word,
// more than one word, any word that is not a known unit ("۲ و نیم", "۲ هزار", "۲ کرور", "۲ ده‌تا",
// "2 lakh", "2 gross": a word that multiplies or adds to the number, named or not, would give
// another number than the one meant), and more than three decimals.
const QUANTITY = /^(-?)(\d*)(?:[./\u066b](\d*))?(?:\s*(\p{L}[\p{L}\u200c]*))?$/u;
// The units a quantity may be followed by, written without zero-width non-joiners, in lower case
// and with the Persian forms of the Arabic letters kaf and yeh.
const QUANTITY_UNITS = new Set([
  'تا',
  'عدد',
  'دانه',
  'واحد',
  'پرس',
  'سیخ',
  'برش',
  'تکه',
  'کیلو',
  'کیلوگرم',
  'گرم',
  'لیتر',
  'میلیلیتر',
  'سیسی',
  'بسته',
  'کارتن',
  'جعبه',
  'لیوان',
  'فنجان',
  'بطری',
  'قوطی',
  'کاسه',
  'ظرف',
  'پیمانه',
  'اسکوپ',
  'pc',
  'pcs',
  'piece',
  'pieces',
  'unit',
  'units',
  'kg',
  'kgs',
  'g',
  'gr',
  'gram',
  'grams',
  'l',
  'liter',
  'liters',
  'litre',
  'litres',
  'ml',
  'cc',
  'pack',
  'packs',
  'box',
  'boxes',
  'carton',
  'cartons',
  'cup',
  'cups',
  'glass',
  'glasses',
  'bottle',
  'bottles',
  'can',
  'cans',
  'bowl',
  'bowls',
  'slice',
  'slices',
  'portion',
  'portions',
  'serving',
  'servings',
  'scoop',
  'scoops',
]);

function knownUnit(word) {
  const plain = word
    .replace(/\u200c/g, '')
    .replace(/\u0643/g, '\u06a9')
    .replace(/[\u064a\u0649]/g, '\u06cc')
    .toLowerCase();
  return QUANTITY_UNITS.has(plain);
}

// A quantity is written to the thousandth at most (a gram of a kilogram), as the register keeps
// it; more decimals, or more thousandths than a page number holds exactly, are no quantity.
const QUANTITY_DECIMALS = 3;

// {value, refusal}: the quantity read, or NaN with the refusal that says why.
function quantityReading(text) {
  const typed = asciiDigits(text ?? '')
    .replace(/[\u2212\u2012\u2013]/g, '-')
    .trim();
  if (typed === '') return { value: 1, refusal: '' };
  const match = QUANTITY.exec(typed);
  if (
    !match ||
    match[2] + (match[3] ?? '') === '' ||
    (match[4] !== undefined && !knownUnit(match[4]))
  ) {
    return { value: NaN, refusal: T.QUANTITY_UNREADABLE };
  }
  const whole = match[2] || '0';
  const fraction = (match[3] ?? '').replace(/0+$/, '');
  if (fraction.length > QUANTITY_DECIMALS) return { value: NaN, refusal: T.QUANTITY_DECIMALS };
  if (Number.isNaN(exactWhole(whole + fraction.padEnd(QUANTITY_DECIMALS, '0')))) {
    return { value: NaN, refusal: T.QUANTITY_TOO_LARGE };
  }
  const value = Number(`${whole}.${fraction || '0'}`);
  return { value: match[1] === '-' ? -value : value, refusal: '' };
}

export function readQuantity(text) {
  return quantityReading(text).value;
}

// The refusal of a typed quantity that is no number, or '' when it reads (readQuantity).
export function quantityRefusal(text) {
  return quantityReading(text).refusal;
}
