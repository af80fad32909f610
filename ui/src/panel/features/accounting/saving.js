// How an accounting dialog sends: a save that closes its dialog and loads its sub-section again,
// and a deletion asked about first. A refused request shows the server's message and leaves the
// dialog (or the confirmation) open with its draft, so the user may correct and retry.

import * as T from '../../../core/texts/accounting_stock.js';
import { whileBusy } from '../../shared/busy.js';
import { mayGo, sendWrite, tellSender } from '../../shared/writes.js';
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

// A deletion asks first; the confirmation's button sends it (`send(write)`), and on success the
// confirmation closes and the sub-section `key` loads again. `write` says more of the deletion
// than its path and body (shared/writes.js), above all the record it is based on: a record
// another device changed or removed meanwhile is judged just before the send, nothing goes and
// `moved` shows the list as it now stands, the confirmation closed. A refusal of the server
// leaves the confirmation open for a retry.
export function confirmDeletion(
  accounting,
  { title, message, label = T.DELETE, send, success, key, write = {} },
) {
  const panel = accounting.panel;
  panel.openConfirm({
    title,
    message,
    label,
    danger: true,
    run: async () => {
      const sent = draftsOf({}, []);
      const described = { reload: () => accounting.reload(key), sent, ...write };
      if (write.basis) described.basis = closingOver(panel, accounting, key, write.basis);
      const outcome = await sendWrite(panel, described, send);
      // A refusal leaves the confirmation open for a retry (a record that moved closed it
      // already); one that may have arrived, or that the guard ended, closes it over the list
      // read again, which shows whether it went.
      if (!outcome.done && !outcome.unsure && !outcome.ended) return;
      if (outcome.done && !outcome.already) tellSender(panel, sent, success);
      panel.closeModal();
      panel.rerender();
      await accounting.reload(key);
    },
  });
  panel.rerender();
}

// A deletion's basis whose record moved: the confirmation closes over the list read again.
function closingOver(panel, accounting, key, basis) {
  return {
    ...basis,
    moved: async (now, verdict) => {
      if (panel.modal === 'confirm') panel.closeModal();
      await (basis.moved ? basis.moved(now, verdict) : accounting.reload(key));
      panel.rerender();
    },
  };
}
