// How an accounting dialog sends: a save that closes its dialog and loads its sub-section again,
// and a deletion asked about first. A refused request shows the server's message and leaves the
// dialog (or the confirmation) open with its draft, so the user may correct and retry.

import * as T from '../../../core/texts/accounting_stock.js';
import { whileBusy } from '../../shared/busy.js';
import { alreadyTold, mayGo, sendWrite, tellSender } from '../../shared/writes.js';
import { draftsOf, senderPresent } from '../../../app/drafts.js';

// A save of an accounting dialog: one request at a time; on success the toast, the dialog
// closes and the sub-section `key` loads again. Resolves true when it was saved. Every save is a
// write of the panel's one guard (shared/writes.js): one whose answer never came is said so and
// its sub-section reloaded, and the same save again is checked (`unsure`: {key, already?}, when
// the sub-section knows how) or asked about first, from over its dialog.
// `unsure` may name the dialog's `draft`: a save pressed again after its answer never came is the
// same send only from that draft as it was sent; the same figures typed in a dialog opened anew
// are a save of their own.
export async function submitDialog(accounting, send, success, key, unsure = null) {
  const panel = accounting.panel;
  const { draft = {}, ...described } = unsure ?? {};
  // The cashier who saves: a save that ends after she locked speaks to her when she is back.
  const sent = draftsOf(draft, []);
  const write = {
    ...described,
    reload: () => accounting.reload(key),
    back: panel.modal ?? undefined,
    sent,
  };
  if (unsure && !(await mayGo(panel, write))) return false;
  const done = await whileBusy(panel, async () => {
    panel.rerender();
    const outcome = await sendWrite(panel, write, send);
    if (!outcome.done) return false;
    if (!outcome.already) tellSender(panel, sent, success);
    if (senderPresent(sent)) panel.closeModal();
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
      try {
        await send();
      } catch (error) {
        // Told already (it may have arrived): the reloaded list shows whether it went.
        if (alreadyTold(error) || error?.already === true) {
          panel.fail(error);
          panel.closeModal();
          return;
        }
        throw error;
      }
      panel.host?.toast?.(success);
      panel.closeModal();
      panel.rerender();
      await accounting.reload(key);
    },
  });
  panel.rerender();
}
