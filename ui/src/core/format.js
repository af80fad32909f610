// Formatting and reading helpers shared by every screen: money, amount and quantity labels in
// Persian digits, typed-number reading (ASCII, Persian and Arabic-Indic digits), sync-state
// labels, the standard error report, the header clock text and the panel's shared defaults.
// The date, icon, escaping and panel-data helpers live in their own modules and are exported
// from here too, so a screen finds every shared helper in one place. All stateless.

import * as T from './texts/frame.js';
import { persianDigits, asciiDigits } from './digits.js';

export { persianDigits, asciiDigits, codeText, isolateLeftToRight } from './digits.js';
export { gregorianToJalali, jalaliToGregorian, serverDateLabel } from './dates.js';
export { icon, hydrateIcons } from './icons.js';
export { escapeHtml } from './html.js';
export { normalizeStaff, menuItemsFromLocal } from './panel_data.js';

const DECIMAL_SEPARATOR = '\u066b';

export const PAYMENT_METHODS = Object.freeze([
  Object.freeze({ key: 'cash', label: T.PAY_CASH }),
  Object.freeze({ key: 'card', label: T.PAY_CARD }),
  Object.freeze({ key: 'transfer', label: T.PAY_TRANSFER }),
]);

export const DEFAULT_PRINT_SETTINGS = Object.freeze({
  printer_name: 'POS-80',
  paper: '80',
  copies: 1,
  auto_print: false,
  show_logo: true,
  footer_text: '',
  print_mode: 'thermal',
  local_print_port: 17817,
  local_print_token: '',
});

// The panel's work-session timing in seconds, used where the server's work settings are silent.
export const WORK_DEFAULTS = Object.freeze({
  heartbeat_seconds: 60,
  idle_warn_seconds: 28800,
  idle_countdown_seconds: 300,
  idle_pause_seconds: 29100,
  idle_end_seconds: 43200,
});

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

// The one failure path of every user action: an error toast with the error's own text.
// A quantity typed into a line editor: Persian and Arabic-Indic digits read as ASCII, the
// Persian decimal separator "٫" as a point, every other character dropped; an empty field
// means one, and a text with two points is no number (NaN). Dropping "٫" like the other
// characters would read ۲٫۵ as 25 instead of 2.5.
export function readQuantity(text) {
  const cleaned = asciiDigits(text ?? '1')
    .replace(/\u066b/g, '.')
    .replace(/[^0-9.]/g, '');
  return Number(cleaned === '' ? '1' : cleaned);
}

// The HTTP client's own words on a request that got no answer, kept beside the Persian message
// for whoever looks into the failure; empty for every other error.
export function errorDetail(error) {
  if (!error || error.code !== 'network') return '';
  return typeof error.detail === 'string' ? error.detail.trim() : '';
}

export function reportError(error, toast) {
  const message = error && typeof error.message === 'string' ? error.message : '';
  toast(message !== '' ? message : T.UNKNOWN_ERROR, 'error', errorDetail(error));
}

let clockFormat = null;

// The header clock: Persian calendar, Tehran time, 24-hour; empty when the platform cannot.
export function iranClockText(now = new Date()) {
  try {
    if (!clockFormat) {
      clockFormat = new Intl.DateTimeFormat('fa-IR-u-ca-persian', {
        timeZone: 'Asia/Tehran',
        year: 'numeric',
        month: '2-digit',
        day: '2-digit',
        hour: '2-digit',
        minute: '2-digit',
        second: '2-digit',
        hour12: false,
      });
    }
    return clockFormat.format(now);
  } catch {
    return '';
  }
}
