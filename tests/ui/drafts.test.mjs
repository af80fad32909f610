// The page's drafts of what the cashier typed and has not sent: which draft a field's markup may
// write, whose they are when the register passes from one cashier to another, and what ends
// them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { uiState } from '../../ui/src/app/state.js';
import {
  claimDrafts,
  clearSessionDrafts,
  declareDraft,
  draftChanged,
  endSessionDrafts,
  keepNoteFor,
  keyedMember,
  resetDraft,
  restartDraft,
  writeDraftField,
} from '../../ui/src/app/drafts.js';
import { sendDrafts } from '../../ui/src/app/sends.js';

const order = declareDraft('order', { table: '', note: '', paid: false, lines: [], editing: null });
const rowStatus = declareDraft('rowStatus', {}, { keyed: true });
const unlock = declareDraft('unlock', { pin: '' }, { session: false });
declareDraft('dialog', { name: '', order: null });
// The dialog's draft as the page has it now: each opening begins a new object.
const dialog = () => declareDraft('dialog');

test('a declared draft is one object for the page, found again by its name', () => {
  assert.equal(declareDraft('order', { other: 'x' }), order);
  assert.deepEqual(Object.keys(order), ['table', 'note', 'paid', 'lines', 'editing']);
});

test('a field writes only a text or check member of a declared draft', () => {
  clearSessionDrafts();
  const page = () => ({ view: uiState.view, version: uiState.version, busy: uiState.busy });
  const before = page();
  const cases = [
    // [data-draft, value, written]
    ['order.table', '12', true],
    ['order.paid', true, true],
    ['rowStatus.uuid-1', 'ready', true],
    ['rowStatus.a.b', 'ready', true],
    ['unknown.table', 'x', false],
    ['order.unknown', 'x', false],
    ['order.lines', 'x', false],
    ['order.editing', 'x', false],
    ['order', 'x', false],
    ['order.', 'x', false],
    ['.table', 'x', false],
    ['view.x', 'x', false],
    ['version', 'x', false],
    ['__proto__.view', 'x', false],
    ['constructor.prototype', 'x', false],
    ['hasOwnProperty.x', 'x', false],
    ['order.__proto__', 'x', false],
    ['order.constructor', 'x', false],
    ['order.toString', 'x', false],
    ['rowStatus.__proto__', 'x', false],
    ['rowStatus.constructor', 'x', false],
    ['rowStatus.hasOwnProperty', 'x', false],
    [null, 'x', false],
  ];
  for (const [path, value, written] of cases) {
    assert.equal(writeDraftField(path, value), written, String(path));
  }
  assert.deepEqual({ ...order }, { table: '12', note: '', paid: true, lines: [], editing: null });
  assert.deepEqual({ ...rowStatus }, { 'uuid-1': 'ready', 'a.b': 'ready' });
  assert.deepEqual(page(), before);
  for (const draft of [order, rowStatus]) assert.equal(Object.getPrototypeOf(draft), Object.prototype);
  assert.equal({}.x, undefined);
  assert.equal({}.view, undefined);
  assert.equal(keyedMember(rowStatus, 'uuid-1', 'pending'), 'ready');
  assert.equal(keyedMember(rowStatus, 'uuid-2', 'pending'), 'pending');
  assert.equal(keyedMember(rowStatus, 'constructor', 'pending'), 'pending');
  clearSessionDrafts();
});

test('unsent work is its cashier\'s: another cashier starts clean, its cashier finds it again', () => {
  clearSessionDrafts();
  const onScreen = () => ({
    table: order.table,
    lines: order.lines.map((line) => line.name),
    row: keyedMember(rowStatus, 'uuid-1'),
    dialog: dialog().name,
    pin: unlock.pin,
  });
  const clean = { table: '', lines: [], row: '', dialog: '', pin: '' };
  const typeWork = (name) => {
    writeDraftField('order.table', name);
    order.lines = [...order.lines, { name }];
    writeDraftField('rowStatus.uuid-1', name);
    restartDraft('dialog', { order: { id: name } });
    writeDraftField('dialog.name', name);
  };
  claimDrafts(7);
  typeWork('first');
  const first = { table: 'first', lines: ['first'], row: 'first', dialog: 'first', pin: '' };
  assert.deepEqual(onScreen(), first);
  // The same cashier unlocking keeps everything; an unknown user changes nothing.
  for (const same of [7, null, undefined]) {
    claimDrafts(same);
    assert.deepEqual(onScreen(), first, String(same));
  }
  // What is typed on the lock screen belongs to whoever signs in.
  writeDraftField('unlock.pin', '5678');
  claimDrafts(8);
  assert.deepEqual(onScreen(), { ...clean, pin: '5678' });
  assert.equal(dialog().order, null);
  resetDraft(unlock);
  typeWork('second');
  claimDrafts(7);
  assert.deepEqual(onScreen(), first);
  assert.deepEqual(dialog().order, { id: 'first' });
  claimDrafts(8);
  assert.deepEqual(onScreen(), { ...first, table: 'second', lines: ['second'], row: 'second',
                                 dialog: 'second' });
  // Another business: nothing of the old one stays, put aside or not; the page is still hers.
  endSessionDrafts();
  assert.deepEqual(onScreen(), clean);
  claimDrafts(7);
  assert.deepEqual(onScreen(), clean);
  claimDrafts(8);
  typeWork('second');
  // Logout ends every cashier's work, the one put aside and the lock screen's included.
  writeDraftField('unlock.pin', '1234');
  clearSessionDrafts();
  assert.deepEqual(onScreen(), clean);
  claimDrafts(7);
  assert.deepEqual(onScreen(), clean);
  clearSessionDrafts();
});

// A send held open until the test answers it: {send, answer(outcome), fail(error), values}.
function heldSend() {
  const held = {};
  held.send = (values, sent) => {
    held.values = values;
    held.sent = sent;
    return new Promise((resolve, reject) => {
      held.answer = resolve;
      held.fail = reject;
    });
  };
  return held;
}

test('a form sent begins afresh at the press; what is typed after goes to the fresh form and stays', async () => {
  clearSessionDrafts();
  writeDraftField('order.table', '250000');
  writeDraftField('order.note', 'first');
  order.lines = [{ name: 'tea' }];
  const held = heldSend();
  const sending = sendDrafts(order, ['table', 'note', 'lines'], held.send);
  // The form is empty before the send has gone anywhere, and what goes is the form at the press.
  assert.deepEqual([order.table, order.note, order.lines], ['', '', []]);
  writeDraftField('order.table', '7000');
  assert.deepEqual(held.values, { table: '250000', note: 'first', lines: [{ name: 'tea' }] });
  held.answer(true);
  assert.equal(await sending, true);
  assert.deepEqual([order.table, order.note, order.lines], ['7000', '', []]);
  clearSessionDrafts();
});

test('a value shown while it goes stays meanwhile, and ends once done unless chosen anew', async () => {
  clearSessionDrafts();
  writeDraftField('rowStatus.uuid-1', 'ready');
  writeDraftField('rowStatus.uuid-2', 'done');
  for (const done of [false, true]) {
    const held = heldSend();
    const sending = sendDrafts(rowStatus, ['uuid-1', 'uuid-2'], held.send, { fresh: false });
    assert.deepEqual({ ...rowStatus }, { 'uuid-1': 'ready', 'uuid-2': 'done' });
    if (done) writeDraftField('rowStatus.uuid-2', 'ready');
    held.answer(done);
    await sending;
  }
  assert.deepEqual({ ...rowStatus }, { 'uuid-2': 'ready' });
  clearSessionDrafts();
});

test('a send that ends after its cashier locked ends or gives back her draft put aside, not the one on the page, and speaks to her', async () => {
  for (const done of [true, false]) {
    clearSessionDrafts();
    claimDrafts(7);
    writeDraftField('order.table', '5');
    order.lines = [{ name: 'tea' }];
    const held = heldSend();
    const sending = sendDrafts(order, ['table', 'lines'], held.send);
    // She adds a line to the fresh form while it is sent, locks, and another cashier types her
    // own form.
    order.lines = [...order.lines, { name: 'cake' }];
    claimDrafts(8);
    writeDraftField('order.table', '9');
    // Her send ends now: the page keeps the other cashier's form.
    held.answer(done);
    await sending;
    keepNoteFor(held.sent, { text: 'done', kind: 'ok' });
    assert.equal(order.table, '9');
    assert.deepEqual(order.lines, []);
    assert.deepEqual(claimDrafts(8), [], 'the other cashier is told nothing');
    assert.deepEqual(claimDrafts(7), [{ text: 'done', kind: 'ok' }]);
    // What she added since stays alone: a send that did not go never joins it.
    const hers = [order.table, order.lines.map((line) => line.name)];
    assert.deepEqual(hers, ['', ['cake']]);
    assert.deepEqual(claimDrafts(7), [], 'a note is given once');
  }
  clearSessionDrafts();
});

test('a dialog begun anew is a new object, unchanged until a field is typed in', () => {
  clearSessionDrafts();
  const first = restartDraft('dialog', { name: 'چای', order: { id: 1 }, stray: 'x' });
  assert.equal(dialog(), first);
  assert.deepEqual({ ...first }, { name: 'چای', order: { id: 1 } });
  assert.equal(draftChanged(first), false);
  writeDraftField('dialog.name', 'قهوه');
  assert.equal(draftChanged(first), true);
  const second = restartDraft('dialog');
  assert.notEqual(second, first);
  assert.deepEqual({ ...second }, { name: '', order: null });
  assert.equal(draftChanged(second), false);
  // What still holds the first one (an answer for the form closed since) reaches nothing shown.
  writeDraftField('dialog.name', 'شیر');
  first.name = 'late';
  resetDraft(first);
  assert.deepEqual([first.name, second.name], ['late', 'شیر']);
  assert.throws(() => restartDraft('undeclared'));
  clearSessionDrafts();
});
