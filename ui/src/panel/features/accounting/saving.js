// How an accounting dialog sends: a save that closes its dialog and loads its sub-section again,
// and a deletion asked about first. A refused request shows the server's message and leaves the
// dialog (or the confirmation) open with its draft, so the user may correct and retry.

import * as T from '../../../core/texts/accounting_stock.js';
import { whileBusy } from '../../shared/busy.js';
import { mayGo, sendWrite } from '../../shared/writes.js';

// A save of an accounting dialog: one request at a time; on success the toast, the dialog
// closes and the sub-section `key` loads again. Resolves true when it was saved. With `unsure`
// ({key, already?}) the save is a write that may go unanswered (shared/writes.js): one whose
// answer never came is said so and its sub-section reloaded, and the same save again asks first
// from over its dialog.
export async function submitDialog(accounting, send, success, key, unsure = null, again = {}) {
  const panel = accounting.panel;
  const write = unsure && {
    ...unsure,
    reload: () => accounting.reload(key),
    back: panel.modal ?? undefined,
  };
  if (write) {
    const resend = () => submitDialog(accounting, send, success, key, unsure, { resend: true });
    if (!(await mayGo(panel, write, resend, { confirmed: again.resend === true }))) return false;
  }
  const done = await whileBusy(panel, async () => {
    panel.rerender();
    if (write) {
      const outcome = await sendWrite(panel, write, send);
      if (!outcome.done) return false;
    } else {
      try {
        await send();
      } catch (error) {
        panel.fail(error);
        return false;
      }
    }
    panel.host?.toast?.(success);
    panel.closeModal();
    return true;
  });
  panel.rerender();
  if (done === true) await accounting.reload(key);
  return done === true;
}

// A deletion asks first; the confirmation's button sends it, and on success the confirmation
// closes and the sub-section `key` loads again. A refusal leaves the confirmation open.
export function confirmDeletion(accounting, { title, message, send, success, key }) {
  const panel = accounting.panel;
  panel.openConfirm({
    title,
    message,
    label: T.DELETE,
    danger: true,
    run: async () => {
      await send();
      panel.host?.toast?.(success);
      panel.closeModal();
      panel.rerender();
      await accounting.reload(key);
    },
  });
  panel.rerender();
}
