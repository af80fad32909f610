// The accounting section's Jalali calendar, pure: leap years, month lengths, the month grid's
// leading blanks, month shifts, today and the date presets from a given time. Dates travel as
// text "1403/01/05" (four, two and two Latin digits), months as "1403/01".

import { gregorianToJalali, jalaliToGregorian } from '../../../core/dates.js';
import * as T from '../../../core/texts/accounting.js';

export { gregorianToJalali, jalaliToGregorian };

const DAY_MS = 24 * 60 * 60 * 1000;
// Iran's clock runs 3 h 30 min ahead of universal time.
const IRAN_OFFSET_MS = (3 * 60 + 30) * 60 * 1000;
const LEAP_REMAINDERS = new Set([1, 5, 9, 13, 17, 22, 26, 30]);

const pad2 = (n) => String(n).padStart(2, '0');

export function isJalaliLeap(year) {
  return LEAP_REMAINDERS.has(((year % 33) + 33) % 33);
}

export function jalaliMonthLength(year, month) {
  if (month <= 6) return 31;
  if (month <= 11) return 30;
  return isJalaliLeap(year) ? 30 : 29;
}

export function jalaliText(year, month, day) {
  return `${String(year).padStart(4, '0')}/${pad2(month)}/${pad2(day)}`;
}

// "1403/12/15" → [1403, 12, 15]; null for any other text or a month outside 1-12.
export function parseJalaliDate(text) {
  const match = /^(\d{4})\/(\d{2})\/(\d{2})$/.exec(String(text ?? ''));
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  return month >= 1 && month <= 12 ? [year, month, day] : null;
}

// Today in Iran as a Jalali date, `offsetDays` whole days away; `now` is milliseconds since the
// epoch (the caller's clock).
export function jalaliToday(now, offsetDays = 0) {
  const moment = new Date(Number(now) + offsetDays * DAY_MS + IRAN_OFFSET_MS);
  const [jy, jm, jd] = gregorianToJalali(
    moment.getUTCFullYear(),
    moment.getUTCMonth() + 1,
    moment.getUTCDate(),
  );
  return jalaliText(jy, jm, jd);
}

export function currentJalaliMonth(now) {
  return jalaliToday(now).slice(0, 7);
}

// "1403/12" moved by `months` (wrapping the year); any text not of that form gives the current
// month.
export function shiftJalaliMonth(monthText, months, now) {
  const match = /^(\d{4})\/(\d{2})$/.exec(String(monthText ?? ''));
  if (!match) return currentJalaliMonth(now);
  const index = Number(match[1]) * 12 + Number(match[2]) - 1 + Math.trunc(Number(months) || 0);
  return `${String(Math.floor(index / 12)).padStart(4, '0')}/${pad2((index % 12) + 1)}`;
}

// The shown month of the picker moved by `months`, across years: {year, month}.
export function shiftYearMonth(year, month, months) {
  const index = year * 12 + month - 1 + Math.trunc(Number(months) || 0);
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

// Weekday of a Jalali date counted from Saturday as 0 (Sunday 1 … Friday 6).
export function jalaliWeekday(year, month, day) {
  const [gy, gm, gd] = jalaliToGregorian(year, month, day);
  return (new Date(Date.UTC(gy, gm - 1, gd)).getUTCDay() + 1) % 7;
}

// The picker's grid of a month: the empty cells before its first day and its day count.
export function jalaliMonthGrid(year, month) {
  return { blanks: jalaliWeekday(year, month, 1), days: jalaliMonthLength(year, month) };
}

// The presets of date ranges: key, label and the day offsets of both ends from today.
export const DATE_PRESETS = Object.freeze([
  { key: 'today', label: T.PRESET_TODAY, from: 0, to: 0 },
  { key: 'yesterday', label: T.PRESET_YESTERDAY, from: -1, to: -1 },
  { key: 'last7', label: T.PRESET_LAST7, from: -6, to: 0 },
  { key: 'last30', label: T.PRESET_LAST30, from: -29, to: 0 },
]);

// The Jalali dates {from, to} of a preset; an unknown key counts as "today".
export function presetRange(key, now) {
  const preset = DATE_PRESETS.find((entry) => entry.key === key) ?? DATE_PRESETS[0];
  return { from: jalaliToday(now, preset.from), to: jalaliToday(now, preset.to) };
}
