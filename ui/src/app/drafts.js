// The page's one store of drafts: what the cashier has typed or chosen and not yet sent, on the
// lock screen, the local tabs and the panel alike. Each screen or feature declares its draft
// once, by name, with its members and the value each starts at, and gets back a plain object
// it owns: it draws its fields from the object's members and changes them as its actions run.
// The store keeps the object for the page's life, so a redraw, a reload of a list or a new
// panel controller finds the same object, with what was typed in it.
//
// A field takes part by naming its draft and member in `data-draft` ("order.table": draft
// `order`, member `table`). One listener pair on the page root copies the field's value into
// that member on every input and change, before the field's own handlers run. A name that no
// draft declared, a member the draft does not have, or one that holds no field's value (a
// cart's lines, a dialog's order) is refused: no field's markup reaches the page's own state,
// another draft's structure or any prototype.
//
// Every form sends what was typed through the send path (sends.js `sendDrafts`), which reads and
// ends drafts through the few functions marked for it below. A draft ends only when its send
// succeeds, when the cashier cancels, or at logout. Drafts are the cashier's who typed them: another cashier unlocking the register finds every form as
// declared, and what the previous one left is put aside until that cashier unlocks again
// (claimDrafts), with what a send of theirs that ended meanwhile had to say. The lock screen's own
// drafts belong to whoever is signing in, to no session.
//
// Main thread only, like the page.

// Declared drafts by name: {draft, template, initial, session, keyed}. `template` holds the
// members the draft starts with; `initial` gives a fresh copy of them.
const declared = new Map();
// The same entries by draft object.
const entries = new WeakMap();

// The drafts the cashier changed since they began (a field typed in, a line added): a panel
// dialog whose draft is here does not close on a stray click beside it.
let changed = new WeakSet();

// How often each cashier ended each draft (reset it, or ended it as sent): draft → owner →
// count. A send whose answer never came is the same send when pressed again only from its draft
// not ended since (draftEdition), whatever was typed into it meanwhile; the lock's putting aside
// and back ends nothing.
const editions = new WeakMap();

function countEdit(draft, by = owner) {
  const counts = editions.get(draft) ?? new Map();
  counts.set(by, (counts.get(by) ?? 0) + 1);
  editions.set(draft, counts);
}

// The declared draft's edition for the cashier on the page: the same text until it is ended;
// null for an object that is no declared draft.
export function draftEdition(draft) {
  if (!entries.has(draft)) return null;
  return `${owner}:${editions.get(draft)?.get(owner) ?? 0}`;
}

// Keys no keyed draft takes as a member: they name the prototype's own parts.
const isPrototypeKey = (key) => key === '__proto__' || key in Object.prototype;

// Puts `value` under `key` as the object's own member, never through a setter of its prototype.
function putOwn(object, key, value) {
  Object.defineProperty(object, key, {
    value,
    writable: true,
    enumerable: true,
    configurable: true,
  });
}

function copyOf(value) {
  if (Array.isArray(value)) return [...value];
  if (value !== null && typeof value === 'object') return { ...value };
  return value;
}

// Declares the draft `name` with its `members` (member → the value it starts with) and returns
// its object. A draft already declared is returned as it is, with what it holds (the object it
// was last begun with, restartDraft).
// `session: false` marks a draft of the lock screen, no session's. `keyed: true` marks a draft
// whose members are the rows it was typed for (an order's chosen status by the order's id):
// any key but a prototype's is a member, and one never typed reads as the row's own value.
export function declareDraft(name, members = {}, { session = true, keyed = false } = {}) {
  const known = declared.get(name);
  if (known) return known.draft;
  const template = { ...members };
  const initial = () => {
    const fresh = {};
    for (const [member, value] of Object.entries(template)) putOwn(fresh, member, copyOf(value));
    return fresh;
  };
  const draft = initial();
  const entry = { name, draft, template, initial, session, keyed };
  declared.set(name, entry);
  entries.set(draft, entry);
  return draft;
}

// The members of `draft` back to the values they started with: all of them (and nothing
// else), or those named.
export function resetDraft(draft, ...members) {
  const entry = entries.get(draft);
  if (!entry) return;
  countEdit(draft);
  clearMembers(entry, draft, members);
}

function clearMembers(entry, draft, members) {
  const fresh = entry.initial();
  const names = members.length > 0 ? members : [...Object.keys(draft), ...Object.keys(fresh)];
  for (const member of names) {
    if (Object.hasOwn(fresh, member)) draft[member] = fresh[member];
    else delete draft[member];
  }
  if (members.length === 0) changed.delete(draft);
}

// Begins the draft `name` anew for a new form (a dialog opened again): a fresh object with
// every member as declared, then `values` for the members the draft has. The object the draft
// had before is let go: what still holds it (an answer that came late for the form closed
// since) writes into nothing the page shows, and an action can tell its form was begun anew by
// the object's identity. Returns the new object.
export function restartDraft(name, values = {}) {
  const entry = declared.get(name);
  if (!entry) throw new Error(`no draft is declared as ${name}`);
  const draft = entry.initial();
  for (const [member, value] of Object.entries(values)) {
    if (Object.hasOwn(draft, member)) draft[member] = value;
  }
  entries.delete(entry.draft);
  entry.draft = draft;
  entries.set(draft, entry);
  return draft;
}

// The member `key` of a keyed draft, or `fallback` while nothing was typed for it.
export function keyedMember(draft, key, fallback = '') {
  return Object.hasOwn(draft, key) ? draft[key] : fallback;
}

// The named members of `draft` as they are now, with the cashier whose draft it is: a send that
// ends after another cashier unlocked ends or gives back the sender's draft, put aside, and
// leaves the one on the page alone. What `sendDrafts` takes; a write with no form of its own
// takes none (`draftsOf({}, [])`) to know its sender.
export function draftsOf(draft, members) {
  return {
    draft,
    name: entries.get(draft)?.name ?? null,
    owner,
    values: Object.fromEntries(members.map((member) => [member, copyOf(draft[member])])),
  };
}

// Whether the cashier who sent `sent` (draftsOf) is the one whose session the page shows.
export function senderPresent(sent) {
  return sent?.owner === owner;
}

// Where the sender's members are now: the draft on the page while that cashier's session is on
// it, else what was put aside for that cashier (null when nothing was).
function senderMembers(sent) {
  if (senderPresent(sent)) return sent.draft;
  const entry = entries.get(sent.draft);
  return entry ? (putAside.get(sent.owner)?.get(entry.name) ?? null) : null;
}

function sameValue(a, b) {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  try {
    return JSON.stringify(a) === JSON.stringify(b);
  } catch {
    return false;
  }
}

// What the send path (sends.js) reads and ends of a draft. Not for the forms themselves.

// The declared draft `name` as the page has it now, or null.
export function currentDraft(name) {
  return declared.get(name)?.draft ?? null;
}

// The draft's members as declared, fresh; null for an object that is no declared draft (one
// begun anew since).
export function freshMembers(draft) {
  return entries.get(draft)?.initial() ?? null;
}

// The send `sent` went: its draft's edition ends for its cashier.
export function endEdition(sent) {
  countEdit(sent.draft, sent.owner);
}

// Whether `draft` is the declared draft the page holds now (not one begun anew since).
export function draftIsCurrent(draft) {
  return entries.has(draft);
}

// Run when every cashier's work ends (logout, another business).
const endings = [];
export function onSessionsEnd(end) {
  endings.push(end);
}

export { copyOf, putOwn, sameValue, senderMembers };

// What a send that ended after its cashier locked has to say is kept for that cashier, by user
// id, and given to the page when that cashier's session begins again (claimDrafts).
const notes = new Map();

export function keepNoteFor(sent, note) {
  if (sent?.owner === null || sent?.owner === undefined) return;
  notes.set(sent.owner, [...(notes.get(sent.owner) ?? []), note]);
}

export function markDraftChanged(draft) {
  if (draft !== null && typeof draft === 'object') changed.add(draft);
}

export function draftChanged(draft) {
  return draft !== null && typeof draft === 'object' && changed.has(draft);
}

// Writes a field's value into the member its `data-draft` names; false when the name is
// refused (see above).
export function writeDraftField(path, value) {
  if (typeof path !== 'string') return false;
  const cut = path.indexOf('.');
  if (cut <= 0) return false;
  const entry = declared.get(path.slice(0, cut));
  const member = path.slice(cut + 1);
  if (!entry || member === '') return false;
  if (entry.keyed) {
    if (isPrototypeKey(member)) return false;
    putOwn(entry.draft, member, value);
  } else {
    if (!Object.hasOwn(entry.template, member)) return false;
    const kind = typeof entry.template[member];
    if (kind !== 'string' && kind !== 'boolean') return false;
    entry.draft[member] = kind === 'boolean' ? value === true : String(value ?? '');
  }
  changed.add(entry.draft);
  return true;
}

// The cashier (user id) whose session the drafts are, and what other cashiers of this register
// left unsent when they locked it: user id → draft name → members. Nothing draws what is put
// aside; it comes back when its cashier unlocks again, and logout ends it with the rest.
let owner = null;
const putAside = new Map();

function sessionDrafts() {
  return [...declared.entries()].filter(([, entry]) => entry.session);
}

// The session's drafts taken off the page, which is left with every form as declared.
function takeSession() {
  const taken = new Map();
  for (const [name, entry] of sessionDrafts()) {
    taken.set(name, { ...entry.draft });
    clearMembers(entry, entry.draft, []);
  }
  return taken;
}

function putBack(taken) {
  for (const [name, members] of taken) {
    const entry = declared.get(name);
    if (!entry) continue;
    for (const [member, value] of Object.entries(members)) putOwn(entry.draft, member, value);
  }
}

// A cashier's session begins (an unlock or a sign-in): the drafts on the page are that
// cashier's. The same cashier finds them as left; another cashier starts with every form empty,
// and what the previous one left is put aside until that cashier unlocks again. Nothing one
// cashier typed is ever recorded under another's name. Gives the notes kept for the cashier
// (keepNoteFor), oldest first, for the page to show.
export function claimDrafts(userId) {
  if (userId === null || userId === undefined) return [];
  const kept = notes.get(userId) ?? [];
  notes.delete(userId);
  if (userId === owner) return kept;
  if (owner !== null) {
    putAside.set(owner, takeSession());
    const own = putAside.get(userId);
    putAside.delete(userId);
    if (own) putBack(own);
  }
  owner = userId;
  return kept;
}

// The register went over to another business without a logout: nothing typed for the old one
// is recorded for the new one, neither what is on the page nor what other cashiers put aside.
// The drafts on the page stay their cashier's.
export function endSessionDrafts() {
  for (const [, entry] of sessionDrafts()) resetDraft(entry.draft);
  putAside.clear();
  notes.clear();
  for (const end of endings) end();
}

// Logout: nothing typed in this session reaches the next one, which may be another cashier's or
// another business's; what other cashiers put aside ends too, and so does the lock screen's.
export function clearSessionDrafts() {
  for (const entry of declared.values()) resetDraft(entry.draft);
  changed = new WeakSet();
  owner = null;
  putAside.clear();
  notes.clear();
  for (const end of endings) end();
}

function fieldValue(element) {
  return element.type === 'checkbox' ? element.checked : element.value;
}

// A choice (a list, a box) is taken from its change; a field typed in is taken from its input
// events alone. Its change comes on Enter or when it loses the focus, with the text it held
// then: after a press that emptied its draft (a form sent by Enter in it, drawn anew), that text
// would be written back into the emptied draft and go with the next entry.
function choiceField(element) {
  return element.tagName === 'SELECT' || element.type === 'checkbox' || element.type === 'radio';
}

// The one listener pair of the page root that keeps the drafts. It listens in the capture
// phase, so a field's own handler already finds the draft updated.
export function watchDraftFields(root) {
  const copy = (event) => {
    const element = event.target;
    if (!(element instanceof Element)) return;
    if (event.type === 'change' && !choiceField(element)) return;
    const path = element.getAttribute('data-draft');
    if (path !== null) writeDraftField(path, fieldValue(element));
  };
  root.addEventListener('input', copy, true);
  root.addEventListener('change', copy, true);
}
