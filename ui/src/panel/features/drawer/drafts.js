// The shift drawer's drafts: the close-and-handover form, and what this user typed for each
// handover waiting for them, kept across the drawer's reloads while they still apply.

import { declareDraft, resetDraft } from '../../../app/drafts.js';
import { PAYMENT_METHODS } from '../../../core/defaults.js';
import { isRecord, listOf, text } from '../../../core/values.js';

// The close form: each method's counted amount by its key, the receiver, the shift label and
// the note.
export const closeDraft = declareDraft('drawerClose', {
  cash: '',
  card: '',
  transfer: '',
  receiverId: '',
  shiftLabel: '',
  note: '',
});

// Each waiting handover's amounts received by method and the receiver's note, under
// "<handover id>:<method key>" and "<handover id>:note".
export const handoverDrafts = declareDraft('drawerHandover', {}, { keyed: true });

export const handoverMember = (id, name) => `${text(id)}:${name}`;

// The counts as one amount per method key.
export function countedOf(draft) {
  return Object.fromEntries(PAYMENT_METHODS.map(({ key }) => [key, text(draft[key])]));
}

// What was typed for the handover `id`: {received (by method key), note}.
export function handoverTyped(id) {
  const typed = (name) => text(handoverDrafts[handoverMember(id, name)]);
  return {
    received: Object.fromEntries(PAYMENT_METHODS.map(({ key }) => [key, typed(key)])),
    note: typed('note'),
  };
}

// The drafts after a drawer answer: the close form keeps what was typed while a drawer is open
// and starts again without one; what was typed for a handover stays while it still waits.
export function syncDrawerDrafts(drawer, pendingIncoming) {
  if (!drawer) resetDraft(closeDraft);
  const waiting = new Set(
    listOf(pendingIncoming)
      .filter((entry) => isRecord(entry) && entry.id !== undefined && entry.id !== null)
      .map((entry) => text(entry.id)),
  );
  const gone = Object.keys(handoverDrafts).filter(
    (member) => !waiting.has(member.slice(0, member.lastIndexOf(':'))),
  );
  if (gone.length > 0) resetDraft(handoverDrafts, ...gone);
}

// The handover `id` confirmed: what was typed for it ends.
export function endHandoverDraft(id) {
  const prefix = handoverMember(id, '');
  const ended = Object.keys(handoverDrafts).filter((member) => member.startsWith(prefix));
  if (ended.length > 0) resetDraft(handoverDrafts, ...ended);
}

// The receiver chosen in the close form as a number; 0 when none is chosen.
export function receiverOf(draft) {
  const id = Number(draft?.receiverId);
  return Number.isFinite(id) ? id : 0;
}
