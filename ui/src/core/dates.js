// Jalali (Persian calendar) dates: the arithmetic conversions both ways, and the label of a
// server date that every panel view shows. Dates are [year, month, day] with months from 1.

import { persianDigits } from './digits.js';

// Days before each Gregorian month in a common year.
const MONTH_START = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334];

export function gregorianToJalali(gy, gm, gd) {
  const y2 = gm > 2 ? gy + 1 : gy;
  let days =
    355666 +
    365 * gy +
    Math.floor((y2 + 3) / 4) -
    Math.floor((y2 + 99) / 100) +
    Math.floor((y2 + 399) / 400) +
    gd +
    MONTH_START[gm - 1];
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

function gregorianLeap(year) {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

export function jalaliToGregorian(jy, jm, jd) {
  const y = jy + 1595;
  let days =
    -355668 +
    365 * y +
    8 * Math.floor(y / 33) +
    Math.floor(((y % 33) + 3) / 4) +
    jd +
    (jm < 7 ? 31 * (jm - 1) : 30 * (jm - 7) + 186);
  let gy = 400 * Math.floor(days / 146097);
  days %= 146097;
  if (days > 36524) {
    days -= 1;
    gy += 100 * Math.floor(days / 36524);
    days %= 36524;
    if (days >= 365) days += 1;
  }
  gy += 4 * Math.floor(days / 1461);
  days %= 1461;
  if (days > 365) {
    gy += Math.floor((days - 1) / 365);
    days = (days - 1) % 365;
  }
  let dayOfYear = days + 1;
  const lengths = [31, gregorianLeap(gy) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  let gm = 1;
  while (gm < 12 && dayOfYear > lengths[gm - 1]) {
    dayOfYear -= lengths[gm - 1];
    gm += 1;
  }
  return [gy, gm, dayOfYear];
}

const pad2 = (n) => String(n).padStart(2, '0');
const DIGITS = /^\d+$/;

// Iran's offset from UTC in minutes: +03:30 all year (no daylight saving since 1401).
const IRAN_OFFSET_MINUTES = 210;
// A date and time that says where it stands: "Z" or a numeric offset ("+03:30", "-0500").
const WITH_OFFSET =
  /^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(?:([Zz])|([+-])(\d{2}):?(\d{2}))$/;

// The Gregorian date and the hours and minutes in Iran of a time that carries an offset, as
// [year, month, day, "hh:mm"]; null for any other text or for a field out of its range.
function iranWallClock(value) {
  const m = WITH_OFFSET.exec(value);
  if (!m) return null;
  const [year, month, day, hour, minute] = m.slice(1, 6).map(Number);
  const second = m[6] === undefined ? 0 : Number(m[6]);
  const offsetHours = m[7] ? 0 : Number(m[9]);
  const offsetMinutes = m[7] ? 0 : Number(m[10]);
  if (
    month < 1 ||
    month > 12 ||
    day < 1 ||
    day > 31 ||
    hour > 23 ||
    minute > 59 ||
    second > 60 ||
    offsetHours > 23 ||
    offsetMinutes > 59
  ) {
    return null;
  }
  const offset = (m[8] === '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
  const utc = Date.UTC(year, month - 1, day, hour, minute) - offset * 60_000;
  const iran = new Date(utc + IRAN_OFFSET_MINUTES * 60_000);
  return [
    iran.getUTCFullYear(),
    iran.getUTCMonth() + 1,
    iran.getUTCDate(),
    `${pad2(iran.getUTCHours())}:${pad2(iran.getUTCMinutes())}`,
  ];
}

// The one label of a date or time the server sent, for every panel view. A time that carries an
// offset ("Z" or "+hh:mm") is a moment: it is shown as the clock in Iran read it then
// ("2025-12-13T21:38:00Z" reads ۱۴۰۴/۰۹/۲۳ ۰۱:۰۸, the date moving with the time). A time without
// an offset is already the shop's own clock and is shown as written ("2024-03-20 08:30:00" reads
// ۱۴۰۳/۰۱/۰۱ ۰۸:۳۰), and so is a bare date. Empty reads "—". A text whose date part is not a
// year, a month 1-12 and a day 1-31 is shown as it is rather than as a made-up date.
export function serverDateLabel(text, withTime = false) {
  if (text === null || text === undefined || text === '') return '\u2014';
  const value = String(text);
  const moment = iranWallClock(value.trim());
  if (moment) {
    const [jy, jm, jd] = gregorianToJalali(moment[0], moment[1], moment[2]);
    const date = `${jy}/${pad2(jm)}/${pad2(jd)}`;
    return persianDigits(withTime ? `${date} ${moment[3]}` : date);
  }
  const parts = value.slice(0, 10).split('-');
  if (parts.length !== 3 || !parts.every((p) => DIGITS.test(p))) return value;
  const [gy, gm, gd] = parts.map(Number);
  if (gm < 1 || gm > 12 || gd < 1 || gd > 31) return value;
  const [jy, jm, jd] = gregorianToJalali(gy, gm, gd);
  let label = `${jy}/${pad2(jm)}/${pad2(jd)}`;
  if (withTime) label += ' ' + value.slice(11, 16);
  return persianDigits(label);
}

let clockFormat = null;

// The header clock: Persian calendar, Tehran time, 24-hour, the date and the time apart by the
// Persian comma; empty when the platform cannot.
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
    // The engine joins the date and the time with a Latin comma; a Persian line uses its own.
    return clockFormat.format(now).replace(/,\s*/g, '\u060c ');
  } catch {
    return '';
  }
}
