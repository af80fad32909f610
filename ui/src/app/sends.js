// The send path of the page's forms: `sendDrafts` is the one way a form sends what the cashier
// typed (drafts.js keeps what is typed; this module decides what becomes of it once pressed).
//
// What goes is the draft as it stood at the press. A form that stays on the page for the next
// entry (an expense, an order, a quick invoice) begins afresh at once, so every key typed after
// the press goes to the next entry. A send that does not go (refused, failed, thrown) comes back
// to its own entry only: into the form when the form is still that draft and nothing was typed
// or chosen there since; otherwise it is kept apart, named by its figures under the form, for the
// cashier to bring back (into an empty form) or let go. It is never joined to what was typed
// since: a number or a phone is never two entries' digits, an order never gets another's lines.
// A send whose answer was lost (the write may have arrived) puts nothing back and is kept
// nowhere: the panel's write guard names it in its message and in the question asked before the
// same send goes again.
//
// Main thread only, like the page.

import {
  copyOf,
  currentDraft,
  draftIsCurrent,
  draftsOf,
  endEdition,
  freshMembers,
  markDraftChanged,
  onSessionsEnd,
  putOwn,
  sameValue,
  senderMembers,
  senderPresent,
} from './drafts.js';

// The sends on their way, by draft name: a second press of the same form says it waits.
const onTheirWay = new Map();

// Whether a send of the form whose draft is `draft` (or one begun anew from the same
// declaration) is on its way.
export function sendOnItsWay(draft) {
  const name = draftsOf(draft, []).name;
  return name !== null && (onTheirWay.get(name) ?? 0) > 0;
}

function countOnTheirWay(name, step) {
  if (name === null) return;
  const count = (onTheirWay.get(name) ?? 0) + step;
  if (count > 0) onTheirWay.set(name, count);
  else onTheirWay.delete(name);
}

// The sends whose answer was lost, as marked by the write guard.
const lost = new WeakSet();

// The write guard's word that the answer of the send `sent` (draftsOf) was lost: the write may
// have arrived, so nothing of it is given back.
export function sendLost(sent) {
  if (sent !== null && typeof sent === 'object') lost.add(sent);
}

// The entries kept apart: {id, name (the draft's), owner, values, label, after (the whole draft
// as it stood once emptied at the press)}, oldest first.
let keptApart = [];
let nextId = 1;
onSessionsEnd(() => {
  keptApart = [];
});

// The whole of `members` as plain values.
function snapshot(members) {
  return Object.fromEntries(Object.keys(members).map((key) => [key, copyOf(members[key])]));
}

function sameMembers(a, b) {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  return [...keys].every((key) => sameValue(a[key], b[key]));
}

// The sent members begin afresh on the form, at the press; gives the whole draft as then left.
function startAfresh(sent) {
  const members = senderMembers(sent);
  const fresh = freshMembers(sent.draft);
  if (!members || !fresh) return null;
  for (const member of Object.keys(sent.values)) {
    if (Object.hasOwn(fresh, member)) members[member] = fresh[member];
    else delete members[member];
  }
  return snapshot(members);
}

// A send that did not go: into the form when it is still that entry's draft, untouched since the
// press; else kept apart under it, named by `label`.
function giveBack(sent, after, label) {
  if (lost.has(sent) || after === null) return;
  const members = senderMembers(sent);
  const untouched =
    members !== null &&
    (!senderPresent(sent) || draftIsCurrent(sent.draft)) &&
    sameMembers(snapshot(members), after);
  if (untouched) {
    for (const [member, value] of Object.entries(sent.values))
      putOwn(members, member, copyOf(value));
    markDraftChanged(sent.draft);
    return;
  }
  const named = typeof label === 'function' ? String(label(sent.values) ?? '') : '';
  putApart(sent, sent.values, named, after);
}

function putApart(sent, values, label, after) {
  keptApart.push({ id: nextId++, name: sent.name, owner: sent.owner, values, label, after });
}

// Keeps `values` of the form whose draft is `draft` apart, named by `label`: an entry of the
// cashier on the page that the form cannot take now, since it holds another.
export function keepApart(draft, values, label) {
  const fresh = freshMembers(draft);
  if (fresh !== null) putApart(draftsOf(draft, []), snapshot(values), label, fresh);
}

// Ends the members of `sent` that still hold the value sent: what the cashier changed while the
// send ran stays as changed. `remainders` may give, by member, what stays of a member changed
// since (a cart that grew keeps only its new lines): remainder(now, sentValue).
function endKept(sent, remainders) {
  const members = senderMembers(sent);
  const fresh = freshMembers(sent.draft);
  if (!members || !fresh) return;
  endEdition(sent);
  for (const [member, value] of Object.entries(sent.values)) {
    if (sameValue(members[member], value)) {
      if (Object.hasOwn(fresh, member)) members[member] = fresh[member];
      else delete members[member];
    } else if (typeof remainders[member] === 'function') {
      members[member] = remainders[member](members[member], value);
    }
  }
}

// The one way a form sends what the cashier typed. The members named are taken as they stand at
// the press, and what goes out is exactly that (`send(values, sent)` gets a copy). A form that
// stays on the page for the next entry (`fresh`, the default) begins those members afresh at
// once, before `send` runs; a field it cleared stays cleared whenever the answer comes. `send`
// runs at once (its first, synchronous part draws the fresh form busy) and resolves truthy once
// what was sent is done with: recorded, or found done. One that did not go comes back to its own
// entry only (see above); `label(values)` names it by its figures when it is kept apart.
//
// A value shown while it goes (`fresh: false`: a row's chosen status, a price, a dialog's form,
// which takes no input while it is sent) stays on the page meanwhile; once done, its members
// still as sent end and those changed since stay (`remainders` as for endKept).
//
// Gives what `send` gave; a throw is given back first and thrown on.
export async function sendDrafts(
  draft,
  members,
  send,
  { fresh = true, label, remainders = {} } = {},
) {
  const sent = draftsOf(draft, members);
  const after = fresh ? startAfresh(sent) : null;
  countOnTheirWay(sent.name, 1);
  let outcome;
  try {
    outcome = await send(
      Object.fromEntries(Object.entries(sent.values).map(([key, value]) => [key, copyOf(value)])),
      sent,
    );
  } catch (error) {
    if (fresh) giveBack(sent, after, label);
    throw error;
  } finally {
    countOnTheirWay(sent.name, -1);
  }
  if (!outcome) {
    if (fresh) giveBack(sent, after, label);
  } else if (fresh) {
    // The send went: its draft's edition ends, so a write remembered from it (an answer that
    // never came) is not taken for a later send of the same figures.
    endEdition(sent);
  } else {
    endKept(sent, remainders);
  }
  return outcome;
}

// The entries of the draft `name` kept apart for the cashier on the page: {id, label,
// restorable}. One can be brought back only into the form as it stands empty: each member as
// declared, or as the press left it.
export function keptApartOf(name) {
  const draft = currentDraft(name);
  const fresh = draft === null ? null : freshMembers(draft);
  const emptyFor = (entry) =>
    fresh !== null &&
    Object.keys({ ...draft, ...fresh }).every(
      (member) =>
        sameValue(draft[member], fresh[member]) || sameValue(draft[member], entry.after[member]),
    );
  return keptApart
    .filter((entry) => entry.name === name && senderPresent(entry))
    .map((entry) => ({ id: entry.id, label: entry.label, restorable: emptyFor(entry) }));
}

// Brings the entry `id` back into its form, when it may be (keptApartOf); gives whether it did.
export function restoreKeptApart(id) {
  const entry = keptApart.find((kept) => kept.id === id && senderPresent(kept));
  if (!entry || !keptApartOf(entry.name).some((kept) => kept.id === id && kept.restorable)) {
    return false;
  }
  const draft = currentDraft(entry.name);
  for (const [member, value] of Object.entries(entry.values)) putOwn(draft, member, copyOf(value));
  markDraftChanged(draft);
  keptApart = keptApart.filter((kept) => kept !== entry);
  return true;
}

// Lets the entry `id` go: nothing of it is sent.
export function dropKeptApart(id) {
  const before = keptApart.length;
  keptApart = keptApart.filter((kept) => !(kept.id === id && senderPresent(kept)));
  return keptApart.length < before;
}
