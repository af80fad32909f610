// Jalali dates both ways, checked day by day against the platform's Persian calendar, and the
// label of a server date.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gregorianToJalali, jalaliToGregorian, serverDateLabel } from '../../ui/src/core/dates.js';

const fa = (text) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));

// The platform's own Persian calendar as an independent reference (Node's ICU may write the
// year as "1403 AP").
const persian = new Intl.DateTimeFormat('en-u-ca-persian', {
  year: 'numeric', month: 'numeric', day: 'numeric', timeZone: 'UTC',
});
function reference(date) {
  const parts = Object.fromEntries(persian.formatToParts(date).map((p) => [p.type, p.value]));
  return [parseInt(parts.year, 10), Number(parts.month), Number(parts.day)];
}

const DAY_MS = 86400000;

test('every day from 1950 to 2080 converts like the platform calendar, and back again', () => {
  let checked = 0;
  for (let t = Date.UTC(1950, 0, 1); t <= Date.UTC(2080, 11, 31); t += DAY_MS) {
    const d = new Date(t);
    const g = [d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate()];
    const j = gregorianToJalali(...g);
    const expected = reference(d);
    if (j[0] !== expected[0] || j[1] !== expected[1] || j[2] !== expected[2]) {
      assert.fail(`${g.join('-')}: got ${j.join('/')}, platform ${expected.join('/')}`);
    }
    const back = jalaliToGregorian(...j);
    if (back[0] !== g[0] || back[1] !== g[1] || back[2] !== g[2]) {
      assert.fail(`${j.join('/')}: back to ${back.join('-')}, not ${g.join('-')}`);
    }
    checked += 1;
  }
  assert.ok(checked > 47000);
});

test('year ends and leap days on both sides', () => {
  const cases = [
    // [Gregorian, Jalali]
    [[2024, 3, 20], [1403, 1, 1]],
    [[2025, 3, 20], [1403, 12, 30]], // 1403 is a Jalali leap year: Esfand has 30 days
    [[2025, 3, 21], [1404, 1, 1]],
    [[2026, 3, 20], [1404, 12, 29]],
    [[2026, 3, 21], [1405, 1, 1]],
    [[2021, 3, 20], [1399, 12, 30]],
    [[2024, 2, 29], [1402, 12, 10]],
    [[2000, 2, 29], [1378, 12, 10]],
    [[2100, 2, 28], [1478, 12, 10]], // 2100 is not a Gregorian leap year
    [[2100, 3, 1], [1478, 12, 11]],
    [[2024, 9, 22], [1403, 7, 1]], // first 30-day month
    [[2024, 9, 21], [1403, 6, 31]],
    [[1979, 2, 11], [1357, 11, 22]],
  ];
  for (const [g, j] of cases) {
    assert.deepEqual(gregorianToJalali(...g), j, `${g.join('-')}`);
    assert.deepEqual(jalaliToGregorian(...j), g, `${j.join('/')}`);
  }
});

test('server date labels: Jalali date, time as written, unusable texts shown as they are', () => {
  const cases = [
    [['2024-03-20T08:30:00'], fa('1403/01/01')],
    [['2024-03-20T08:30:00', true], fa('1403/01/01 08:30')], // no offset: the shop's own clock
    [['2024-03-20 23:59:00', true], fa('1403/01/01 23:59')],
    [['2024-03-20'], fa('1403/01/01')],
    [['2024-03-20', false], fa('1403/01/01')],
    [[''], '\u2014'],
    [[null], '\u2014'],
    [[undefined, true], '\u2014'],
    [['20240320'], '20240320'],
    [['2024-03'], '2024-03'],
    [['2024-3-20'], fa('1403/01/01')],
    [['2024-03-20-01'], fa('1403/01/01')], // only the first ten characters count
    [['not-a-date'], 'not-a-date'],
    [['2024-13-01'], '2024-13-01'],
    [['2024-00-10'], '2024-00-10'],
  ];
  for (const [args, label] of cases) {
    assert.equal(serverDateLabel(...args), label, JSON.stringify(args));
  }
});

test('server times with an offset are shown on the clock in Iran, +03:30 all year', () => {
  const cases = [
    // A drawer opened at 01:08 in Tehran on 1405/09/23, sent in UTC.
    ['2026-12-13T21:38:00Z', fa('1405/09/23 01:08')],
    ['2026-12-13T21:38:00.123456Z', fa('1405/09/23 01:08')],
    ['2026-12-13t21:38:59z', fa('1405/09/23 01:08')],
    ['2026-12-14T01:08:00+03:30', fa('1405/09/23 01:08')],
    ['2026-12-14T01:08:00+0330', fa('1405/09/23 01:08')],
    ['2026-12-13T16:38:00-05:00', fa('1405/09/23 01:08')],
    ['2026-12-13 21:38Z', fa('1405/09/23 01:08')],
    // Summer: no daylight saving since 1401, so still +03:30.
    ['2025-07-01T12:00:00Z', fa('1404/04/10 15:30')],
    // The new year begins at 20:30 UTC the evening before.
    ['2025-03-20T20:29:00Z', fa('1403/12/30 23:59')],
    ['2025-03-20T20:30:00Z', fa('1404/01/01 00:00')],
    ['2024-12-31T23:00:00Z', fa('1403/10/12 02:30')],
    // A time out of range says nothing about a moment: shown by its date part, as written.
    ['2024-03-20T25:00:00Z', fa('1403/01/01 25:00')],
  ];
  for (const [value, label] of cases) {
    assert.equal(serverDateLabel(value, true), label, value);
    assert.equal(serverDateLabel(value), label.split(' ')[0], value);
  }
});
