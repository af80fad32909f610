// The newer copy a stopped record form takes: every member she left as the form opened follows
// the newer copy, every member she changed keeps what she typed, and what the form then stands
// on is the newer copy, so that her next press is judged on it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { takeNewerCopy } from '../../ui/src/panel/shared/newer_copy.js';

test('the members she left follow the newer copy; those she changed keep what she typed', () => {
  const opened = { id: 7, phone: '021', company: 'Dairy', rows: [{ itemId: 1, grams: '18' }] };
  const cases = [
    // what the form holds, the newer copy, what the form holds then
    [{ ...opened, phone: '022' }, { ...opened, company: 'Dairy 2' }, { ...opened, phone: '022', company: 'Dairy 2' }],
    // both changed the same member: hers stays
    [{ ...opened, phone: '022' }, { ...opened, phone: '029' }, { ...opened, phone: '022' }],
    // a list she left follows the newer one as a whole; one she changed stays hers
    [{ ...opened }, { ...opened, rows: [{ itemId: 1, grams: '25' }] }, { ...opened, rows: [{ itemId: 1, grams: '25' }] }],
    [{ ...opened, rows: [{ itemId: 2, grams: '5' }] }, { ...opened, rows: [{ itemId: 1, grams: '25' }] },
     { ...opened, rows: [{ itemId: 2, grams: '5' }] }],
    // a member the form does not hold is not added
    [{ ...opened }, { ...opened, payable: 90 }, { ...opened }],
  ];
  for (const [form, fresh, expected] of cases) {
    const values = structuredClone(form);
    const now = takeNewerCopy(values, opened, fresh);
    assert.deepEqual(values, expected, JSON.stringify(form));
    assert.deepEqual(now, fresh);
    // The newer copy taken in is a copy: the form's later typing leaves it as it was.
    if (Array.isArray(values.rows) && values.rows !== form.rows) values.rows.push({ itemId: 9 });
    assert.deepEqual(now, fresh);
  }
});
