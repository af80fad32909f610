// The panel's one open dialog and its confirmation: destructive actions ask first through
// `openConfirm`, and the confirmation's button runs the action it was given. The action itself
// closes the dialog on success, or shows its failure and leaves the dialog open for a retry.

import { clearDialogDrafts } from './modal.js';

// The drafts that belong to a dialog and go with it; the menu, expense, drawer and accounting
// drafts outlive their dialogs.
const DIALOG_DRAFTS = [
  'discountDraft',
  'settleDraft',
  'trashDraft',
  'assignDraft',
  'pagerDraft',
  'confirmDraft',
];

export const confirmMethods = {
  // draft: {title, message, label, danger, run, back}. `back`, when given, is the dialog the
  // question was asked from: closing the confirmation returns to it, with its draft as it was.
  openConfirm(draft) {
    this.confirmDraft = draft;
    this.modal = 'confirm';
  },

  accConfirm(title, message, label, danger, run) {
    this.openConfirm({ title, message, label, danger, run });
  },

  closeModal() {
    // The date picker closed without a pick gives way to the dialog it was opened from, whose
    // draft is still there.
    if (this.modal === 'acc-calendar' && this.accCalendarReturn) {
      this.modal = this.accCalendarReturn;
      this.accCalendarReturn = null;
      this.accCalendar = null;
      return;
    }
    if (this.modal === 'confirm' && typeof this.confirmDraft?.back === 'string') {
      this.modal = this.confirmDraft.back;
      this.confirmDraft = null;
      return;
    }
    this.modal = null;
    for (const key of DIALOG_DRAFTS) this[key] = null;
    clearDialogDrafts(this);
  },

  // The confirmation's button: runs the action once at a time (a press while it runs is
  // dropped) and redraws when it has finished, whichever way it ended.
  async runConfirm() {
    const draft = this.confirmDraft;
    if (!draft || typeof draft.run !== 'function' || draft.running === true) return;
    draft.running = true;
    try {
      await draft.run();
    } catch (error) {
      this.fail(error);
    } finally {
      draft.running = false;
      this.rerender();
    }
  },
};
