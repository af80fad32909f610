// The accounting section's Jalali calendar: every day of 1390 to 1420 both ways against the
// platform's Persian calendar, leap years and month lengths, the month grid's leading blanks,
// month shifts across years, today and the date presets from a given time.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  isJalaliLeap,
  jalaliMonthLength,
  jalaliMonthGrid,
  jalaliToday,
  jalaliToGregorian,
  gregorianToJalali,
  currentJalaliMonth,
  shiftJalaliMonth,
  shiftYearMonth,
  presetRange,
  parseJalaliDate,
  DATE_PRESETS,
} from '../../ui/src/panel/features/accounting/calendar.js';

const DAY_MS = 86400000;

// Two independent readings of the platform's Persian calendar: the Persian locale with Latin
// digits and the English one (which may write the year as "1403 AP").
const READERS = ['fa-IR-u-ca-persian', 'en-u-ca-persian'].map(
  (locale) =>
    new Intl.DateTimeFormat(locale, {
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      timeZone: 'UTC',
      numberingSystem: 'latn',
    }),
);

function platform(reader, gregorian) {
  const [y, m, d] = gregorian;
  const parts = reader.formatToParts(new Date(Date.UTC(y, m - 1, d)));
  const of = Object.fromEntries(parts.map((p) => [p.type, p.value]));
  return [parseInt(of.year, 10), Number(of.month), Number(of.day)];
}

const sameDate = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

test('every Jalali day of 1390 to 1420 goes to the Gregorian day the platform names, and back', () => {
  let checked = 0;
  for (let year = 1390; year <= 1420; year += 1) {
    for (let month = 1; month <= 12; month += 1) {
      for (let day = 1; day <= jalaliMonthLength(year, month); day += 1) {
        const gregorian = jalaliToGregorian(year, month, day);
        for (const reader of READERS) {
          const named = platform(reader, gregorian);
          if (!sameDate(named, [year, month, day])) {
            assert.fail(`${year}/${month}/${day} → ${gregorian.join('-')}, platform ${named.join('/')}`);
          }
        }
        const back = gregorianToJalali(...gregorian);
        if (!sameDate(back, [year, month, day])) {
          assert.fail(`${gregorian.join('-')} back to ${back.join('/')}, not ${year}/${month}/${day}`);
        }
        checked += 1;
      }
    }
  }
  assert.equal(checked, 11323); // 31 years of 365 days and 8 leap days
});

test('every Gregorian day from 1390/01/01 to 1420/12/end goes to the Jalali day the platform names', () => {
  const first = jalaliToGregorian(1390, 1, 1);
  const last = jalaliToGregorian(1421, 1, 1);
  let checked = 0;
  for (let t = Date.UTC(first[0], first[1] - 1, first[2]); t < Date.UTC(last[0], last[1] - 1, last[2]); t += DAY_MS) {
    const date = new Date(t);
    const gregorian = [date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate()];
    const jalali = gregorianToJalali(...gregorian);
    for (const reader of READERS) {
      const named = platform(reader, gregorian);
      if (!sameDate(jalali, named)) assert.fail(`${gregorian.join('-')}: ${jalali.join('/')}, platform ${named.join('/')}`);
    }
    if (!sameDate(jalaliToGregorian(...jalali), gregorian)) assert.fail(`${gregorian.join('-')} does not come back`);
    checked += 1;
  }
  assert.equal(checked, 11323);
});

test('leap years are the ones whose Esfand the platform lets reach its 30th day', () => {
  const leap = [];
  for (let year = 1390; year <= 1420; year += 1) {
    // The day after Esfand 29th is Esfand 30th in a leap year and Farvardin 1st otherwise.
    const [gy, gm, gd] = jalaliToGregorian(year, 12, 29);
    const next = new Date(Date.UTC(gy, gm - 1, gd) + DAY_MS);
    const named = platform(READERS[0], [next.getUTCFullYear(), next.getUTCMonth() + 1, next.getUTCDate()]);
    assert.equal(isJalaliLeap(year), named[1] === 12, `leap year ${year}`);
    assert.equal(jalaliMonthLength(year, 12), isJalaliLeap(year) ? 30 : 29);
    if (isJalaliLeap(year)) leap.push(year);
  }
  assert.deepEqual(leap, [1391, 1395, 1399, 1403, 1408, 1412, 1416, 1420]);
});

test('month lengths', () => {
  const cases = [
    [1403, 1, 31], [1403, 6, 31], [1403, 7, 30], [1403, 11, 30],
    [1403, 12, 30], // 1403 is a leap year
    [1404, 12, 29], [1404, 1, 31], [1408, 12, 30], [1402, 12, 29],
  ];
  for (const [year, month, days] of cases) assert.equal(jalaliMonthLength(year, month), days, `${year}/${month}`);
});

test('the month grid starts after one blank per weekday before the first, Saturday first', () => {
  const cases = [
    // [year, month, blanks, days]
    [1403, 1, 4, 31], // Farvardin 1st 1403 is a Wednesday
    [1403, 12, 4, 30], // Esfand 1st 1403 (2025-02-19) is a Wednesday
    [1404, 1, 6, 31], // Farvardin 1st 1404 (2025-03-21) is a Friday
    [1402, 7, 0, 30], // Mehr 1st 1402 (2023-09-23) is a Saturday
    [1399, 12, 6, 30], // Esfand 1st 1399 (2021-02-19) is a Friday
    [1403, 7, 1, 30], // Mehr 1st 1403 (2024-09-22) is a Sunday
  ];
  for (const [year, month, blanks, days] of cases) {
    assert.deepEqual(jalaliMonthGrid(year, month), { blanks, days }, `${year}/${month}`);
  }
  // Against the platform's weekday of every first day of the range.
  for (let year = 1390; year <= 1420; year += 1) {
    for (let month = 1; month <= 12; month += 1) {
      const [gy, gm, gd] = jalaliToGregorian(year, month, 1);
      const sundayFirst = new Date(Date.UTC(gy, gm - 1, gd)).getUTCDay();
      assert.equal(jalaliMonthGrid(year, month).blanks, (sundayFirst + 1) % 7, `${year}/${month}`);
    }
  }
});

test('month shifts wrap the year both ways; a text that is no month gives the current one', () => {
  const now = Date.UTC(2024, 5, 1, 12); // 1403/03/12
  const cases = [
    ['1403/12', 1, '1404/01'],
    ['1404/01', -1, '1403/12'],
    ['1403/05', 0, '1403/05'],
    ['1403/05', 12, '1404/05'],
    ['1403/05', -17, '1401/12'],
    ['1399/12', 25, '1402/01'],
    ['', 1, '1403/03'],
    ['1403-05', 1, '1403/03'],
    ['1403/5', -1, '1403/03'],
    [null, 0, '1403/03'],
  ];
  for (const [month, by, expected] of cases) {
    assert.equal(shiftJalaliMonth(month, by, now), expected, `${month} ${by}`);
  }
  assert.deepEqual(shiftYearMonth(1403, 12, 1), { year: 1404, month: 1 });
  assert.deepEqual(shiftYearMonth(1404, 1, -1), { year: 1403, month: 12 });
  assert.deepEqual(shiftYearMonth(1403, 1, -13), { year: 1401, month: 12 });
});

test('today and the current month turn at midnight in Iran, 20:30 universal time', () => {
  const cases = [
    // [universal time, today, current month]
    [Date.UTC(2025, 2, 20, 20, 29, 59, 999), '1403/12/30', '1403/12'],
    [Date.UTC(2025, 2, 20, 20, 30, 0, 0), '1404/01/01', '1404/01'],
    [Date.UTC(2024, 2, 19, 20, 30), '1403/01/01', '1403/01'],
    [Date.UTC(2024, 2, 19, 20, 29), '1402/12/29', '1402/12'],
    [Date.UTC(2024, 0, 1, 0, 0), '1402/10/11', '1402/10'],
  ];
  for (const [now, today, month] of cases) {
    assert.equal(jalaliToday(now), today, new Date(now).toISOString());
    assert.equal(currentJalaliMonth(now), month);
  }
});

test('presets give the Jalali dates of their day offsets; an unknown preset counts as today', () => {
  const justAfterNewYear = Date.UTC(2025, 2, 20, 20, 30); // 1404/01/01 00:00 in Iran
  const justBefore = justAfterNewYear - 1; // 1403/12/30 23:59:59.999 in Iran
  const cases = [
    [justAfterNewYear, 'today', '1404/01/01', '1404/01/01'],
    [justAfterNewYear, 'yesterday', '1403/12/30', '1403/12/30'],
    [justAfterNewYear, 'last7', '1403/12/25', '1404/01/01'],
    [justAfterNewYear, 'last30', '1403/12/02', '1404/01/01'],
    [justAfterNewYear, 'no-such-preset', '1404/01/01', '1404/01/01'],
    [justAfterNewYear, undefined, '1404/01/01', '1404/01/01'],
    [justBefore, 'today', '1403/12/30', '1403/12/30'],
    [justBefore, 'yesterday', '1403/12/29', '1403/12/29'],
    [justBefore, 'last7', '1403/12/24', '1403/12/30'],
    [justBefore, 'last30', '1403/12/01', '1403/12/30'],
  ];
  for (const [now, key, from, to] of cases) {
    assert.deepEqual(presetRange(key, now), { from, to }, `${key} at ${new Date(now).toISOString()}`);
  }
  assert.deepEqual(
    DATE_PRESETS.map((p) => [p.key, p.label]),
    [['today', 'امروز'], ['yesterday', 'دیروز'], ['last7', '۷ روز اخیر'], ['last30', '۳۰ روز اخیر']],
  );
});

test('a date field reads only year, month and day of four, two and two digits', () => {
  const cases = [
    ['1403/12/15', [1403, 12, 15]],
    ['1404/01/01', [1404, 1, 1]],
    ['1403/1/5', null],
    ['1403-12-15', null],
    ['۱۴۰۳/۱۲/۱۵', null],
    ['1403/13/01', null],
    ['', null],
    [undefined, null],
  ];
  for (const [text, expected] of cases) assert.deepEqual(parseJalaliDate(text), expected, String(text));
});
