// The work session's time texts: the elapsed time on the attendance bar and the idle dialog, and
// how long ago the user was last active.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatDuration, formatAgo } from '../../ui/src/panel/features/attendance/bar.js';

// ASCII digits written as the page shows them.
const fa = (text) => String(text).replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));

test('durations: m:ss below an hour, h:mm:ss from an hour on, whole non-negative seconds', () => {
  const cases = [
    [0, '0:00'],
    [5, '0:05'],
    [59, '0:59'],
    [60, '1:00'],
    [200, '3:20'],
    [3599, '59:59'],
    [3600, '1:00:00'],
    [3661, '1:01:01'],
    [36000 + 59, '10:00:59'],
    [100 * 3600, '100:00:00'],
    [5.9, '0:05'],
    ['125', '2:05'],
    [-5, '0:00'],
    [null, '0:00'],
    [undefined, '0:00'],
    ['abc', '0:00'],
    [NaN, '0:00'],
    [Infinity, '0:00'],
  ];
  for (const [seconds, expected] of cases) {
    assert.equal(formatDuration(seconds), expected, `duration of ${seconds}`);
  }
});

test('time ago: now below a minute, then whole minutes, hours or days in Persian digits', () => {
  const NOW = 'همین حالا';
  const MINUTES = ' دقیقه پیش';
  const HOURS = ' ساعت پیش';
  const DAYS = ' روز پیش';
  const cases = [
    [0, NOW],
    [59, NOW],
    [59.9, NOW],
    [60, fa(1) + MINUTES],
    [119, fa(1) + MINUTES],
    [3599, fa(59) + MINUTES],
    [3600, fa(1) + HOURS],
    [86399, fa(23) + HOURS],
    [86400, fa(1) + DAYS],
    [28900, fa(8) + HOURS],
    [30 * 86400 + 5, fa(30) + DAYS],
    [-100, NOW],
    [null, NOW],
    ['abc', NOW],
    ['7200', fa(2) + HOURS],
  ];
  for (const [seconds, expected] of cases) {
    assert.equal(formatAgo(seconds), expected, `ago of ${seconds}`);
  }
});
