// What the quick invoice's buttons do, as the panel's side of the one quick-invoice flow
// (invoice/): the line reading, the list operations and the record → print → sync sequence are
// the flow's; the lines, the typed form and the payment are the feature's, the busy flag, the
// toasts and today's ledger the panel's. While online the panel sends the invoice right after
// its print.

import { listOf } from '../../../core/values.js';
import { emptyLineForm, readInvoiceLine, withLine, withoutLine } from '../../../invoice/lines.js';
import { recordInvoice } from '../../../invoice/record.js';
import { refuse } from '../../shared/busy.js';
import { draftsOf, dropDraftsAsSent, resetDraft } from '../../../app/drafts.js';
import { tellSender } from '../../shared/writes.js';

// Appends a line from the form's texts (the typed form when none are given); a refused one shows
// the error toast and keeps what was typed. An added line starts the form again. Gives whether a
// line was added.
export function addInvoiceLine(invoice, values = invoice.form) {
  const { line, refusal } = readInvoiceLine(values, invoice.panel.salesMenu());
  if (!line) return refuse(invoice.panel, refusal);
  invoice.lines = withLine(invoice.lines, line);
  resetDraft(invoice.draft, ...Object.keys(emptyLineForm()));
  return true;
}

export function removeInvoiceLine(invoice, index) {
  invoice.lines = withoutLine(invoice.lines, index);
}

// The feature's side of the flow. `sent` is the draft as the invoice was pressed: a record that
// ends after its cashier locked and another unlocked ends her lines, put aside, and speaks to
// her when she is back.
function panelSide(invoice, sent) {
  const panel = invoice.panel;
  return {
    lines: () => listOf(invoice.lines),
    payment: () => invoice.payment,
    // The invoice's own busy flag: an order or a list action waiting on the server never holds
    // up a sale, which the register records on its own.
    busy: () => invoice.busy === true,
    setBusy: (flag) => {
      invoice.busy = flag;
    },
    // The recorded lines go; lines added since stay, and so does a payment method chosen since.
    recorded: (lines) => {
      dropDraftsAsSent(sent, {
        lines: (now) => listOf(now).filter((line) => !lines.includes(line)),
      });
    },
    refused: async (error) => {
      panel.fail(error);
      await panel.host?.refreshStatus?.();
    },
    reload: () => panel.loadToday(),
    syncs: () => panel.online,
    settled: () => panel.host?.refreshStatus?.(),
    rerender: () => panel.rerender(),
    toast: (text, kind) => tellSender(panel, sent, text, kind),
  };
}

// Records the lines as a local invoice, prints its receipt, and online syncs it. Gives whether
// the invoice was recorded; a refused one keeps its lines for the cashier to correct.
export function submitInvoice(invoice) {
  return recordInvoice(panelSide(invoice, draftsOf(invoice.draft, ['lines', 'payment'])));
}
