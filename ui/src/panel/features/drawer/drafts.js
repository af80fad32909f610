// The shift drawer's drafts: the close-and-handover form and one draft per handover waiting for
// this user, kept across the drawer's reloads while they still apply.

import { isRecord, listOf, text } from '../../../core/values.js';

const MONEY_CHANNELS = ['cash', 'card', 'transfer'];

function emptyReceived() {
  return { cash: '', card: '', transfer: '' };
}

// The close-and-handover form with nothing typed.
export function emptyDrawerDraft() {
  return { counted: {}, receiverId: '', shiftLabel: '', note: '', busy: false };
}

// The drafts after a drawer answer: the close draft keeps what was typed while a drawer is
// open and is reset without one; one handover draft per waiting handover, kept when it was
// there before.
export function syncedDrawerDrafts(drawer, pendingIncoming, drawerDraft, handoverDrafts) {
  let close;
  if (drawer) {
    const counted = {};
    for (const key of MONEY_CHANNELS) counted[key] = text(drawerDraft?.counted?.[key]);
    close = { ...drawerDraft, counted };
  } else {
    close = emptyDrawerDraft();
  }
  const handovers = {};
  for (const entry of listOf(pendingIncoming)) {
    if (!isRecord(entry) || entry.id === undefined || entry.id === null) continue;
    const old = handoverDrafts?.[entry.id];
    handovers[entry.id] = old ?? { handoverId: entry.id, received: emptyReceived(), note: '' };
  }
  return { drawerDraft: close, handoverDrafts: handovers };
}

// The receiver chosen in the close form as a number; 0 when none is chosen.
export function receiverOf(draft) {
  const id = Number(draft?.receiverId);
  return Number.isFinite(id) ? id : 0;
}
