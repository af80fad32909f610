// What the shift drawer's buttons do: opening a drawer, counting and closing it with its
// handover to a colleague, and confirming a colleague's handover with the amounts received. All
// three need the server: offline the opening is refused with its message and the other two do
// nothing. After each success the drawer is loaded again, which rebuilds the close and handover
// drafts; a failure is shown and leaves every draft as typed.

import * as T from '../../../core/texts/panel_money.js';
import { OFFLINE_DRAWER_OPEN_REFUSED } from '../../../core/texts/panel.js';
import { refuse, sendShowing, whileBusy } from '../../shared/busy.js';
import { resetDraft } from '../../../app/drafts.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import { countedOf, endHandoverDraft, handoverTyped, receiverOf } from './drafts.js';

export async function openDrawer(drawer) {
  const panel = drawer.panel;
  if (!panel.online) return refuse(panel, OFFLINE_DRAWER_OPEN_REFUSED);
  return whileBusy(panel, async () => {
    const send = () => drawer.requests.postDrawerOpen();
    if (!(await sendShowing(panel, send, T.DRAWER_OPENED))) return false;
    await drawer.load();
    panel.rerender();
    return true;
  });
}

// Sends the typed counts (whole numbers, never below 0) with the receiver, the shift label and
// the note. The close form is busy while it runs; a second press meanwhile does nothing.
export async function closeDrawer(drawer) {
  const panel = drawer.panel;
  const draft = drawer.closeDraft;
  if (!panel.online || drawer.closing) return false;
  if (receiverOf(draft) === 0) return refuse(panel, T.RECEIVER_REQUIRED);
  drawer.closing = true;
  panel.rerender();
  const sent = { ...draft, counted: countedOf(draft) };
  const done = await sendShowing(
    panel,
    () => drawer.requests.postDrawerClose(sent),
    T.DRAWER_CLOSED,
  );
  drawer.closing = false;
  if (!done) return false;
  resetDraft(draft);
  await drawer.load();
  panel.rerender();
  return true;
}

// Confirms the handover `id` with its draft's received amounts (none typed count as 0) and note.
export async function confirmHandover(drawer, id) {
  const panel = drawer.panel;
  const waiting = listOf(drawer.data?.pending_incoming).find(
    (entry) => isRecord(entry) && entry.id !== undefined && text(entry.id) === text(id),
  );
  if (!panel.online || !waiting) return false;
  const typed = handoverTyped(id);
  return whileBusy(panel, async () => {
    const send = () => drawer.requests.postHandoverConfirm(waiting.id, typed);
    if (!(await sendShowing(panel, send, T.HANDOVER_CONFIRMED))) return false;
    endHandoverDraft(id);
    await drawer.load();
    panel.rerender();
    return true;
  });
}
