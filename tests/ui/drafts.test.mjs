// The drafts of what the cashier typed and has not sent: whose they are when the register passes
// from one cashier to another, and which state a field's key may write.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { uiState } from '../../ui/src/app/state.js';
import {
  claimDrafts,
  clearSessionDrafts,
  draftOf,
  dropDraftsAsSent,
  draftsOf,
  setDraft,
} from '../../ui/src/app/drafts.js';

// What a cashier sees of the session's unsent work.
const onScreen = () => ({
  lines: uiState.lines.map((line) => line.name),
  paymentMethod: uiState.paymentMethod,
  orderLines: uiState.orderLines.map((line) => line.name),
  orderTable: uiState.orderTable,
  editingOrder: uiState.editingOrder,
  expense: draftOf('expense.amount'),
  pin: draftOf('unlock.pin'),
});

const CLEAN = { lines: [], paymentMethod: 'cash', orderLines: [], orderTable: '',
                editingOrder: null, expense: '', pin: '' };

function typeWork(name) {
  uiState.lines = [{ name }];
  setDraft('paymentMethod', 'card');
  uiState.orderLines = [{ name: `${name}-order` }];
  setDraft('orderTable', name);
  uiState.editingOrder = `${name}-uuid`;
  setDraft('expense.amount', `${name}-amount`);
}

test('unsent work is its cashier\'s: another cashier starts clean, its cashier finds it again', () => {
  clearSessionDrafts();
  claimDrafts(7);
  typeWork('first');
  const first = { lines: ['first'], paymentMethod: 'card', orderLines: ['first-order'],
                  orderTable: 'first', editingOrder: 'first-uuid', expense: 'first-amount',
                  pin: '' };
  assert.deepEqual(onScreen(), first);
  // The same cashier unlocking keeps everything; an unknown user changes nothing.
  for (const same of [7, null, undefined]) {
    claimDrafts(same);
    assert.deepEqual(onScreen(), first, String(same));
  }
  // What is typed on the lock screen belongs to whoever signs in.
  setDraft('unlock.pin', '5678');
  claimDrafts(8);
  assert.deepEqual(onScreen(), { ...CLEAN, pin: '5678' });
  setDraft('unlock.pin', '');
  typeWork('second');
  claimDrafts(7);
  assert.deepEqual(onScreen(), first);
  claimDrafts(8);
  assert.deepEqual(onScreen(), { ...first, lines: ['second'], orderLines: ['second-order'],
                                 orderTable: 'second', editingOrder: 'second-uuid',
                                 expense: 'second-amount' });
  // Logout ends every cashier's work, the one put aside included.
  clearSessionDrafts();
  assert.deepEqual(onScreen(), CLEAN);
  claimDrafts(7);
  assert.deepEqual(onScreen(), CLEAN);
  clearSessionDrafts();
});

test('a field\'s key writes its draft, never the page\'s own state', () => {
  clearSessionDrafts();
  const page = { view: uiState.view, version: uiState.version, busy: uiState.busy };
  for (const key of ['view', 'version', 'busy', 'boot', 'drafts', 'constructor']) {
    setDraft(key, 'typed');
    assert.deepEqual({ view: uiState.view, version: uiState.version, busy: uiState.busy }, page,
                     key);
    assert.equal(draftOf(key), 'typed', key);
  }
  setDraft('__proto__', { view: 'typed' });
  assert.equal(Object.getPrototypeOf(uiState.drafts), Object.prototype);
  assert.equal(uiState.view, page.view);
  clearSessionDrafts();
});

test('a sent draft ends unless it was typed anew while the send ran', () => {
  clearSessionDrafts();
  setDraft('expense.amount', '100');
  setDraft('expense.category', 'حمل');
  const sent = draftsOf(['expense.amount', 'expense.category']);
  setDraft('expense.amount', '200');
  dropDraftsAsSent(sent);
  assert.deepEqual(draftsOf(['expense.amount', 'expense.category']),
                   { 'expense.amount': '200', 'expense.category': '' });
  clearSessionDrafts();
});
