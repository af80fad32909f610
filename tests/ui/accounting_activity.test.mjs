// The marks of the drawer overview's differences (a drawer's difference above 0 is bad, below 0 a
// warning; any difference in the totals is bad) and the icon name of an activity log entry.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { diffMark, totalDiffMark } from '../../ui/src/panel/accounting/drawer_overview.js';
import { activityIconName } from '../../ui/src/panel/accounting/activity.js';

test('difference marks', () => {
  const cases = [
    // value, a drawer's row, the totals
    [50000, 'bad', 'bad'],
    [-50000, 'warn', 'bad'],
    [0, '', 'good'],
    ['1', 'bad', 'bad'],
    ['-0.5', 'warn', 'bad'],
    [null, '', 'good'],
    [undefined, '', 'good'],
    ['abc', '', 'good'],
  ];
  for (const [value, row, total] of cases) {
    assert.deepEqual([diffMark(value), totalDiffMark(value)], [row, total], String(value));
  }
});

test('the icon an activity entry asks for', () => {
  const cases = [
    [{ group_icon: 'wallet' }, 'wallet'],
    [{ group_icon: '' }, 'activity'],
    [{}, 'activity'],
    [{ group_icon: null }, 'activity'],
    [{ group_icon: 'robot' }, 'robot'], // the icon set draws its dot for it
    [null, 'activity'],
  ];
  for (const [entry, name] of cases) assert.equal(activityIconName(entry), name, JSON.stringify(entry));
});
