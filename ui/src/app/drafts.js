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
// Every form sends what was typed through `sendDrafts`: what goes is the draft as it stood at the
// press, a form that stays for the next entry starts afresh at once, and a send that does not go
// gives back what it carried. A draft ends only when its send succeeds, when the cashier cancels,
// or at logout. Drafts are
// the cashier's who typed them: another cashier unlocking the register finds every form as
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

// Ends the members of `sent` that still hold the value sent: what the cashier changed while the
// send ran stays as changed. `remainders` may give, by member, what stays of a member changed
// since (a cart that grew keeps only its new lines): remainder(now, sentValue).
function endKept(sent, remainders) {
  const members = senderMembers(sent);
  const entry = entries.get(sent.draft);
  if (!members || !entry) return;
  countEdit(sent.draft, sent.owner);
  const fresh = entry.initial();
  for (const [member, value] of Object.entries(sent.values)) {
    if (sameValue(members[member], value)) {
      if (Object.hasOwn(fresh, member)) members[member] = fresh[member];
      else delete members[member];
    } else if (typeof remainders[member] === 'function') {
      members[member] = remainders[member](members[member], value);
    }
  }
}

// The sent members begin afresh on the form, at the press.
function startAfresh(sent) {
  const members = senderMembers(sent);
  const entry = entries.get(sent.draft);
  if (!members || !entry) return;
  const fresh = entry.initial();
  for (const member of Object.keys(sent.values)) {
    if (Object.hasOwn(fresh, member)) members[member] = fresh[member];
    else delete members[member];
  }
}

// A member given back after a send that did not go: the form as it would stand had the answer
// come before the keys typed since. A member left as it began since the press holds what was
// sent again; text typed since into a field that began empty follows the sent text, and lines
// added since follow the sent lines; any other change made since (a choice, a field that began
// with a value of its own) stands. `joins` may give a member's own: join(sentValue, now).
function givenBack(member, value, now, start, joins) {
  if (sameValue(now, start)) return copyOf(value);
  if (sameValue(value, start)) return now;
  if (typeof joins[member] === 'function') return joins[member](value, now);
  if (Array.isArray(value) && Array.isArray(now)) return [...value, ...now];
  if (typeof value === 'string' && typeof now === 'string' && start === '') return value + now;
  return now;
}

function giveBack(sent, joins) {
  const members = senderMembers(sent);
  const entry = entries.get(sent.draft);
  if (!members || !entry) return;
  const fresh = entry.initial();
  for (const [member, value] of Object.entries(sent.values)) {
    const start = Object.hasOwn(fresh, member) ? fresh[member] : undefined;
    const now = Object.hasOwn(members, member) ? members[member] : undefined;
    const back = givenBack(member, value, now, start, joins);
    if (back === undefined) delete members[member];
    else putOwn(members, member, back);
  }
  changed.add(sent.draft);
}

// The one way a form sends what the cashier typed. The members named are taken as they stand at
// the press, and what goes out is exactly that (`send(values, sent)` gets a copy). A form that
// stays on the page for the next entry (`fresh`, the default: an expense, an order) begins
// those members afresh at once, before `send` runs, so every key the cashier types after the
// press goes to the fresh form and never into what was sent; a field it cleared stays cleared
// whenever the answer comes. `send` runs at once (its first, synchronous part draws the fresh
// form busy) and resolves truthy once what was sent is done with: recorded, or found done.
//
// A send that did not go (refused, failed, left without an answer, or throwing) gives the cashier
// back what she sent, without wiping what she typed since: the form stands as it would had the
// answer come before her later keys (see givenBack; `joins` by member for a member of its own
// kind). A value shown while it goes (`fresh: false`: a row's chosen status, a price, a dialog's
// form, which takes no input while it is sent) stays on the page meanwhile; once done, its
// members still as sent end and those changed since stay (`remainders` as for endKept).
//
// Gives what `send` gave; a throw is given back first and thrown on.
export async function sendDrafts(
  draft,
  members,
  send,
  { fresh = true, joins = {}, remainders = {} } = {},
) {
  const sent = draftsOf(draft, members);
  if (fresh) startAfresh(sent);
  let outcome;
  try {
    outcome = await send(
      Object.fromEntries(Object.entries(sent.values).map(([key, value]) => [key, copyOf(value)])),
      sent,
    );
  } catch (error) {
    if (fresh) giveBack(sent, joins);
    throw error;
  }
  if (!outcome) {
    if (fresh) giveBack(sent, joins);
  } else if (fresh) {
    // The send went: its draft's edition ends, so a write remembered from it (an answer that
    // never came) is not taken for a later send of the same figures.
    countEdit(sent.draft, sent.owner);
  } else {
    endKept(sent, remainders);
  }
  return outcome;
}

// Sets `member` of the draft `sent` (draftsOf) was taken from, wherever its cashier's members are
// now (on the page, or put aside while another cashier works).
export function setSenderDraft(sent, member, value) {
  const members = senderMembers(sent);
  if (members) members[member] = value;
}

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
}

// Logout: nothing typed in this session reaches the next one, which may be another cashier's or
// another business's; what other cashiers put aside ends too, and so does the lock screen's.
export function clearSessionDrafts() {
  for (const entry of declared.values()) resetDraft(entry.draft);
  changed = new WeakSet();
  owner = null;
  putAside.clear();
  notes.clear();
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
    const path = element.getAttribute('data-draft');
    if (path !== null) writeDraftField(path, fieldValue(element));
  };
  root.addEventListener('input', copy, true);
  root.addEventListener('change', copy, true);
}
