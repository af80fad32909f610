// Jalali dates both ways, checked day by day against the platform's Persian calendar, and the
// label of a server date.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  gregorianToJalali,
  jalaliToGregorian,
  serverDateLabel,
} from '../../ui/src/core/format.js';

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
    [['2024-03-20T08:30:00Z', true], fa('1403/01/01 08:30')],
    [['2024-03-20T23:59:00Z', true], fa('1403/01/01 23:59')], // no time-zone shift
    [['2024-03-20'], fa('1403/01/01')],
    [['2024-03-20', false], fa('1403/01/01')],
    [['2023-03-21T00:00:00+03:30'], fa('1402/01/01')],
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
