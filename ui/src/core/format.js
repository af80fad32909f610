// Formatting and reading helpers shared by every screen: Persian digits, money and amount
// labels, typed-number reading (ASCII, Persian and Arabic-Indic digits), sync-state labels,
// icon markup, HTML escaping, the standard error report, the header clock text and the
// Jalali labels of server dates. All stateless.

import * as T from './texts/frame.js';

const PERSIAN_ZERO = 0x06f0;
const ARABIC_INDIC_ZERO = 0x0660;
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

export const WORK_DEFAULTS = Object.freeze({
  heartbeat_seconds: 60,
  idle_warn_seconds: 28800,
  idle_countdown_seconds: 300,
  idle_pause_seconds: 29100,
  idle_end_seconds: 43200,
});

export function persianDigits(value) {
  return String(value).replace(/[0-9]/g, (d) => String.fromCharCode(PERSIAN_ZERO + Number(d)));
}

// Decimal text of a whole number without exponent, however large.
function integerText(n) {
  if (Math.abs(n) < 1e21) return (n === 0 ? 0 : n).toFixed(0);
  return BigInt(n).toString();
}

function grouped(rounded) {
  const text = integerText(rounded);
  const negative = text.startsWith('-');
  const digits = negative ? text.slice(1) : text;
  const withCommas = digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return (negative ? '-' : '') + withCommas;
}

function finiteOrZero(value) {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

// Halves round upward (toward positive infinity): 2.5 → 3, -2.5 → -2.
function roundHalfUp(n) {
  return Math.round(n);
}

export function formatAmount(value) {
  return persianDigits(grouped(roundHalfUp(finiteOrZero(value))));
}

export function formatMoney(value) {
  return formatAmount(value) + T.CURRENCY_SUFFIX;
}

export function formatDecimal(value) {
  const n = roundHalfUp(finiteOrZero(value) * 1000) / 1000;
  let text;
  if (Math.abs(n) >= 1e21) {
    text = integerText(n);
  } else {
    text = (n === 0 ? 0 : n).toFixed(3).replace(/\.?0+$/, '');
  }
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

function asciiDigits(text) {
  return String(text ?? '').replace(/[\u06f0-\u06f9\u0660-\u0669]/g, (c) => {
    const code = c.charCodeAt(0);
    return String(code >= PERSIAN_ZERO ? code - PERSIAN_ZERO : code - ARABIC_INDIC_ZERO);
  });
}

// Reads a typed whole number; signs, points and separators are dropped (12.5 reads 125).
export function parseInteger(text) {
  const digits = asciiDigits(text).replace(/[^0-9]/g, '');
  return digits === '' ? 0 : Number(digits);
}

// Reads a typed decimal number: the longest leading part that is one (1.2.3 reads 1.2).
export function parseDecimal(text) {
  const cleaned = asciiDigits(text)
    .replace(/[\u066b\u060c,]/g, '.')
    .replace(/[^0-9.]/g, '');
  const head = /^\d*(\.\d*)?/.exec(cleaned)[0];
  if (head === '' || head === '.') return 0;
  const n = Number(head);
  return Number.isFinite(n) ? n : 0;
}

export function escapeHtml(text) {
  return String(text ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

export function icon(name, size = 18) {
  const icons = globalThis.VeskIcons;
  if (!icons) return '';
  return icons.has(name) ? icons.svg(name, size) : icons.svg('dot', size);
}

export function hydrateIcons(root) {
  const icons = globalThis.VeskIcons;
  if (icons) icons.hydrate(root);
}

// The one failure path of every user action: an error toast with the native side's text.
export function reportError(error, toast) {
  const message = error && typeof error.message === 'string' ? error.message : '';
  toast(message !== '' ? message : T.UNKNOWN_ERROR, 'error');
}

let clockFormat = null;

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

const MONTH_START = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334];

export function gregorianToJalali(gy, gm, gd) {
  const y2 = gm > 2 ? gy + 1 : gy;
  let days =
    355666 + 365 * gy + Math.floor((y2 + 3) / 4) - Math.floor((y2 + 99) / 100) +
    Math.floor((y2 + 399) / 400) + gd + MONTH_START[gm - 1];
  let jy = -1595 + 33 * Math.floor(days / 12053);
  days %= 12053;
  jy += 4 * Math.floor(days / 1461);
  days %= 1461;
  if (days > 365) {
    jy += Math.floor((days - 1) / 365);
    days = (days - 1) % 365;
  }
  const jm = days < 186 ? 1 + Math.floor(days / 31) : 7 + Math.floor((days - 186) / 30);
  const jd = days < 186 ? 1 + (days % 31) : 1 + ((days - 186) % 30);
  return [jy, jm, jd];
}

const pad2 = (n) => String(n).padStart(2, '0');

// Jalali label of a server date ("2024-03-20T08:30:00Z" → ۱۴۰۳/۰۱/۰۱, with time ۰۸:۳۰).
export function serverDateLabel(text, withTime = false) {
  if (text === null || text === undefined || text === '') return '\u2014';
  const value = String(text);
  const parts = value.slice(0, 10).split('-');
  if (parts.length !== 3) return value;
  const [jy, jm, jd] = gregorianToJalali(Number(parts[0]), Number(parts[1]), Number(parts[2]));
  let label = `${jy}/${pad2(jm)}/${pad2(jd)}`;
  if (withTime) label += ' ' + value.slice(11, 16);
  return persianDigits(label);
}

function firstPresent(entry, keys, fallback) {
  for (const key of keys) {
    if (entry[key] !== undefined && entry[key] !== null) return entry[key];
  }
  return fallback;
}

// The panel's staff list: {id, name, role} per entry, skipping empty names, ids below 1 and
// repeated ids; the first of `user_id`, `id`, `staff_id` that is present wins (0 included).
export function normalizeStaff(answer) {
  let list = null;
  if (Array.isArray(answer)) list = answer;
  else if (answer && Array.isArray(answer.staff)) list = answer.staff;
  if (!list) return [];
  const seen = new Set();
  const out = [];
  for (const entry of list) {
    if (!entry || typeof entry !== 'object') continue;
    const id = Number(firstPresent(entry, ['user_id', 'id', 'staff_id'], 0));
    const name = String(firstPresent(entry, ['display_name', 'user_name', 'name'], '')).trim();
    const role = String(firstPresent(entry, ['role_name', 'role'], '')).trim();
    if (!(id >= 1) || name === '' || seen.has(id)) continue;
    seen.add(id);
    out.push({ id, name, role });
  }
  return out;
}

export function menuItemsFromLocal(items) {
  return (items || []).map((item) => ({
    id: item.id,
    name: item.name,
    category: item.category,
    price: item.price,
    is_active: item.is_active,
    version: item.version,
  }));
}
