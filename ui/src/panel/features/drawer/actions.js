// What the shift drawer's buttons do: opening a drawer, counting and closing it with its
// handover to a colleague, and confirming a colleague's handover with the amounts received. All
// three need the server: offline the opening is refused with its message and the other two do
// nothing. After each success the drawer is loaded again, which rebuilds the close and handover
// drafts; a failure is shown and leaves every draft as typed.

import * as T from '../../../core/texts/panel_money.js';
import { OFFLINE_DRAWER_OPEN_REFUSED } from '../../../core/texts/panel.js';
import { refuse, sendShowing, whileBusy } from '../../shared/busy.js';
import { emptyDrawerDraft, receiverOf } from './drafts.js';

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
  if (!panel.online || draft?.busy === true) return false;
  if (receiverOf(draft) === 0) return refuse(panel, T.RECEIVER_REQUIRED);
  draft.busy = true;
  panel.rerender();
  const done = await sendShowing(
    panel,
    () => drawer.requests.postDrawerClose(draft),
    T.DRAWER_CLOSED,
  );
  draft.busy = false;
  if (!done) return false;
  drawer.closeDraft = emptyDrawerDraft();
  await drawer.load();
  panel.rerender();
  return true;
}

// Confirms the handover `id` with its draft's received amounts (none typed count as 0) and note.
export async function confirmHandover(drawer, id) {
  const panel = drawer.panel;
  const drafts = drawer.handoverDrafts;
  const draft = drafts && Object.hasOwn(drafts, id) ? drafts[id] : null;
  if (!panel.online || !draft) return false;
  return whileBusy(panel, async () => {
    const send = () => drawer.requests.postHandoverConfirm(draft.handoverId ?? id, draft);
    if (!(await sendShowing(panel, send, T.HANDOVER_CONFIRMED))) return false;
    delete drawer.handoverDrafts[id];
    await drawer.load();
    panel.rerender();
    return true;
  });
}
