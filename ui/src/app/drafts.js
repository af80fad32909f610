// What the cashier has typed or chosen on the lock screen and the local tabs and not yet sent.
// A field that takes part carries `data-draft` with its key: one listener on the page root
// copies its value into the draft on every input and change, and the screens draw the field's
// value from the draft, so no redraw (a toast, the poll, another action, a tab switch) changes
// what the cashier sees. A draft ends only when its send succeeds, when the cashier cancels, or
// at logout, which ends every draft of the session.
//
// A key that names one of `uiState`'s own text members (`orderTable`, `paymentMethod`...) is
// that member; any other key lives in `uiState.drafts`.

import { uiState } from './state.js';

function ownText(key) {
  return Object.hasOwn(uiState, key) && typeof uiState[key] === 'string';
}

// The draft of `key`, or `initial` while the cashier has not touched the field.
export function draftOf(key, initial = '') {
  if (ownText(key)) return uiState[key];
  return Object.hasOwn(uiState.drafts, key) ? uiState.drafts[key] : initial;
}

export function setDraft(key, value) {
  if (ownText(key)) uiState[key] = String(value ?? '');
  else uiState.drafts[key] = value;
}

// Ends the drafts of the given keys (after their send succeeded, or a cancel): the fields show
// their initial values at the next render.
export function dropDrafts(...keys) {
  for (const key of keys) {
    if (ownText(key)) uiState[key] = '';
    else delete uiState.drafts[key];
  }
}

// Ends every draft whose key starts with `prefix`.
export function dropDraftsUnder(prefix) {
  for (const key of Object.keys(uiState.drafts)) {
    if (key.startsWith(prefix)) delete uiState.drafts[key];
  }
}

// Logout: nothing typed in this session reaches the next one, which may be another cashier's or
// another business's.
export function clearSessionDrafts() {
  uiState.drafts = {};
  uiState.lines = [];
  uiState.paymentMethod = 'cash';
  uiState.orderLines = [];
  uiState.orderTable = '';
  uiState.orderNote = '';
  uiState.editingOrder = null;
}

function fieldValue(element) {
  return element.type === 'checkbox' ? element.checked : element.value;
}

// The one listener pair of the page root that keeps the drafts. It listens in the capture
// phase, so a field's own handler already finds the draft updated.
export function watchDraftFields(root) {
  const copy = (event) => {
    const element = event.target;
    if (!(element instanceof Element)) return;
    const key = element.getAttribute('data-draft');
    if (key === null) return;
    setDraft(key, fieldValue(element));
  };
  root.addEventListener('input', copy, true);
  root.addEventListener('change', copy, true);
}
