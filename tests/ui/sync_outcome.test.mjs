// The manual sync's summary: which issues the run itself refused (those the list did not hold as
// they are now before the run) and the toast that counts what it sent and names what it refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { refusedByRun, syncOutcomeText } from '../../ui/src/screens/status_dialog.js';

const issue = (uuid, status, attempts, kind = 'ویرایش سفارش', subject = '') =>
  ({ client_uuid: uuid, status, attempts, kind_label: kind, subject });

test('the issues a run refused are those it left failed or in conflict anew', () => {
  const before = [issue('a', 'conflict', 1), issue('b', 'failed', 2), issue('c', 'failed', 1)];
  const cases = [
    // nothing changed: nothing refused by this run
    [before, []],
    // sent again and refused again (one more attempt), turned from failed to conflict, new
    [[issue('a', 'conflict', 1), issue('b', 'failed', 3), issue('c', 'conflict', 2),
      issue('d', 'failed', 1)], ['b', 'c', 'd']],
    // an issue that went away, and a pending one, are not refusals
    [[issue('e', 'pending', 1)], []],
  ];
  for (const [after, uuids] of cases) {
    assert.deepEqual(refusedByRun(before, after).map((i) => i.client_uuid), uuids);
  }
  assert.deepEqual(refusedByRun(null, [issue('x', 'failed', 1)]).length, 1);
  assert.deepEqual(refusedByRun(before, undefined), []);
});

test('the summary counts what the run did and names what it refused', () => {
  const order = issue('a', 'conflict', 1, 'ویرایش سفارش', 'سفارش ORD-1a-000002، ۳۰۰,۰۰۰ تومان');
  const expense = issue('b', 'failed', 1, 'هزینه', '');
  const cases = [
    [null, [], 'سینک انجام شد.'],
    [{ sent: 0, refused: 0, conflicts: 0 }, [], 'سینک انجام شد؛ عملیاتی برای ارسال نبود.'],
    [{ sent: 2, refused: 0, conflicts: 0 }, [], 'سینک انجام شد: ۲ عملیات ارسال شد.'],
    [{ sent: 1, refused: 1, conflicts: 1 }, [order, expense],
     'سینک انجام شد: ۱ عملیات ارسال شد، ۱ عملیات رد شد، ۱ عملیات در تعارض ماند.' +
     ' رد یا در تعارض: ویرایش سفارش (سفارش ORD-1a-000002، ۳۰۰,۰۰۰ تومان)؛ هزینه.'],
  ];
  for (const [run, refused, text] of cases) {
    assert.equal(syncOutcomeText(run, refused), text);
  }
});
