// The marks of the drawer overview's differences (a drawer's difference above 0 is bad, below 0 a
// warning; any difference in the totals is bad), the receivers a pending handover may be given to
// (never its sender) and the icon name of an activity log entry.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { diffMark, totalDiffMark } from '../../ui/src/panel/features/accounting/cash/view.js';
import { reassignReceivers } from '../../ui/src/panel/features/accounting/cash/actions.js';
import { activityIconName } from '../../ui/src/panel/features/accounting/activity/view.js';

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

test('a handover is never given back to its sender', () => {
  const receivers = [{ id: 8, name: 'Second Cashier' }, { id: 12, name: 'Sara' }, { id: 14, name: 'Sara' },
                     null, 'x'];
  const cases = [
    // the handover, the drawer, the receivers left
    [{ from_user_id: 8, from_name: 'Second Cashier' }, { user_id: 8 }, [12, 14]],
    // The id decides, a shared name does not.
    [{ from_user_id: 12, from_name: 'Sara' }, {}, [8, 14]],
    [{ from_user_id: '14', from_name: 'Sara' }, {}, [8, 12]],
    // No sender id on the handover: the drawer holder's.
    [{ from_name: 'Second Cashier' }, { user_id: 12, holder_name: 'Sara' }, [8, 14]],
    // No id at all: by name.
    [{ from_name: 'Second Cashier' }, { holder_name: 'Second Cashier' }, [12, 14]],
    [{}, { holder_name: 'Sara' }, [8]],
    // Nothing known of the sender: everyone.
    [{ from_name: '' }, {}, [8, 12, 14]],
  ];
  for (const [handover, drawer, left] of cases) {
    const cash = { detail: { drawer: { ...drawer, handover } }, receivers };
    assert.deepEqual(reassignReceivers(cash, handover).map((r) => r.id), left, JSON.stringify([handover, drawer]));
  }
  assert.deepEqual(reassignReceivers({ detail: null, receivers: null }, null), []);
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
