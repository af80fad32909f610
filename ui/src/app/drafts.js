// What the cashier has typed or chosen on the lock screen and the local tabs and not yet sent.
// A field that takes part carries `data-draft` with its key: one listener on the page root
// copies its value into the draft on every input and change, and the screens draw the field's
// value from the draft, so no redraw (a toast, the poll, another action, a tab switch) changes
// what the cashier sees. A draft ends only when its send succeeds, when the cashier cancels, or
// at logout, which ends every draft of the session. Drafts are the cashier's who typed them:
// another cashier signing in on the register never sees them (claimDrafts).
//
// The keys of the few fields whose draft is a text member of `uiState` of the same name are
// listed here; any other key lives in `uiState.drafts`, so no field's key can ever write the
// page's own state (its view, its version, its busy flag).

import { uiState } from './state.js';

const MEMBER_DRAFTS = new Set(['orderTable', 'orderNote', 'paymentMethod']);

function ownText(key) {
  return MEMBER_DRAFTS.has(key);
}

// The draft of `key`, or `initial` while the cashier has not touched the field.
export function draftOf(key, initial = '') {
  if (ownText(key)) return uiState[key];
  return Object.hasOwn(uiState.drafts, key) ? uiState.drafts[key] : initial;
}

// Puts `value` under `key` as the object's own member, "__proto__" too: no key of a field ever
// reaches the drafts' prototype.
function putOwn(object, key, value) {
  Object.defineProperty(object, key, {
    value,
    writable: true,
    enumerable: true,
    configurable: true,
  });
}

export function setDraft(key, value) {
  if (ownText(key)) uiState[key] = String(value ?? '');
  else putOwn(uiState.drafts, key, value);
}

// Ends the drafts of the given keys (after their send succeeded, or a cancel): the fields show
// their initial values at the next render.
export function dropDrafts(...keys) {
  for (const key of keys) {
    if (ownText(key)) uiState[key] = '';
    else delete uiState.drafts[key];
  }
}

// The drafts of `keys` as they are now, {key: value}, to end them once what they hold is sent.
export function draftsOf(keys) {
  return Object.fromEntries(keys.map((key) => [key, draftOf(key)]));
}

// Ends the drafts of `sent` ({key: value}, draftsOf) that still hold the value sent: what the
// cashier typed while the send ran stays as typed.
export function dropDraftsAsSent(sent) {
  for (const [key, value] of Object.entries(sent)) {
    if (draftOf(key) === value) dropDrafts(key);
  }
}

// Ends every draft whose key starts with `prefix`.
export function dropDraftsUnder(prefix) {
  for (const key of Object.keys(uiState.drafts)) {
    if (key.startsWith(prefix)) delete uiState.drafts[key];
  }
}

// The members of `uiState` that hold a session's unsent work besides `drafts`, with the value
// each starts at.
const SESSION_MEMBERS = Object.freeze({
  lines: () => [],
  paymentMethod: () => 'cash',
  orderLines: () => [],
  orderTable: () => '',
  orderNote: () => '',
  editingOrder: () => null,
});

// Drafts of the lock screen's own fields: they belong to whoever is signing in, not to a session.
const isSignInKey = (key) => key.startsWith('unlock.') || key.startsWith('login.');

// The cashier (user id) whose session the drafts on the page are, and what other cashiers of
// this register left unsent when they locked it, by user id. Nothing draws the drafts put aside;
// they come back when their cashier unlocks again, and logout ends them with the rest.
let owner = null;
const putAside = new Map();

// The session's drafts taken off the page, leaving it with empty forms.
function takeSession() {
  const taken = { drafts: {} };
  const kept = {};
  for (const [key, value] of Object.entries(uiState.drafts)) {
    putOwn(isSignInKey(key) ? kept : taken.drafts, key, value);
  }
  uiState.drafts = kept;
  for (const [member, initial] of Object.entries(SESSION_MEMBERS)) {
    taken[member] = uiState[member];
    uiState[member] = initial();
  }
  return taken;
}

function putBack(taken) {
  for (const [key, value] of Object.entries(taken.drafts)) putOwn(uiState.drafts, key, value);
  for (const member of Object.keys(SESSION_MEMBERS)) uiState[member] = taken[member];
}

// A cashier's session begins (an unlock or a sign-in): the drafts on the page are that
// cashier's. The same cashier finds them as left; another cashier starts with empty forms, and
// what the previous one left is put aside until that cashier unlocks again. Nothing one cashier
// typed is ever recorded under another's name.
export function claimDrafts(userId) {
  if (userId === null || userId === undefined || userId === owner) return;
  if (owner !== null) {
    putAside.set(owner, takeSession());
    const own = putAside.get(userId);
    putAside.delete(userId);
    if (own) putBack(own);
  }
  owner = userId;
}

// Logout: nothing typed in this session reaches the next one, which may be another cashier's or
// another business's; what other cashiers put aside ends too.
export function clearSessionDrafts() {
  uiState.drafts = {};
  for (const [member, initial] of Object.entries(SESSION_MEMBERS)) uiState[member] = initial();
  owner = null;
  putAside.clear();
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
