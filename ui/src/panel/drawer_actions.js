// The shift drawer actions of the panel: opening a drawer, counting and closing it with its
// handover to a colleague, and confirming a colleague's handover with the amounts received. All
// three need the server: offline the opening is refused with its message (offline.js) and the
// other two do nothing. After each success the drawer data is loaded again, which rebuilds the
// close and handover drafts; a failure is shown and leaves every draft as typed.

import * as T from '../core/texts/panel_money.js';
import { emptyDrawerDraft } from './loaders.js';
import { refuse, sendShowing, whileBusy } from './shared/busy.js';

export { paymentAmounts } from './shared/amounts.js';

// The receiver chosen in the close form as a number; 0 when none is chosen.
export function receiverOf(draft) {
  const id = Number(draft?.receiverId);
  return Number.isFinite(id) ? id : 0;
}

export const drawerActionMethods = {
  async openDrawer() {
    if (!this.online) return this.localOpenDrawer();
    return whileBusy(this, async () => {
      if (!(await sendShowing(this, () => this.postDrawerOpen(), T.DRAWER_OPENED))) return false;
      await this.loadDrawer();
      this.rerender();
      return true;
    });
  },

  // Sends the typed counts (whole numbers, never below 0) with the receiver, the shift label and
  // the note. The close form is busy while it runs; a second press meanwhile does nothing.
  async closeDrawer() {
    if (!this.online || this.drawerDraft?.busy === true) return false;
    if (receiverOf(this.drawerDraft) === 0) return refuse(this, T.RECEIVER_REQUIRED);
    this.drawerDraft.busy = true;
    this.rerender();
    const done = await sendShowing(
      this,
      () => this.postDrawerClose(this.drawerDraft),
      T.DRAWER_CLOSED,
    );
    this.drawerDraft.busy = false;
    if (!done) return false;
    this.drawerDraft = emptyDrawerDraft();
    await this.loadDrawer();
    this.rerender();
    return true;
  },

  // Confirms the handover `id` with its draft's received amounts (none typed count as 0) and note.
  async confirmHandover(id) {
    const drafts = this.handoverDrafts;
    const draft = drafts && Object.hasOwn(drafts, id) ? drafts[id] : null;
    if (!this.online || !draft) return false;
    return whileBusy(this, async () => {
      const send = () => this.postHandoverConfirm(draft.handoverId ?? id, draft);
      if (!(await sendShowing(this, send, T.HANDOVER_CONFIRMED))) return false;
      delete this.handoverDrafts[id];
      await this.loadDrawer();
      this.rerender();
      return true;
    });
  },
};
