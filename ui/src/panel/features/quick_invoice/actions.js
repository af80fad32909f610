// What the quick invoice's buttons do, as the panel's side of the one quick-invoice flow
// (invoice/): the line reading, the list operations and the record → print → sync sequence are
// the flow's; the lines, the typed form and the payment are the feature's, the busy flag, the
// toasts and today's ledger the panel's. While online the panel sends the invoice right after
// its print.

import { listOf } from '../../../core/values.js';
import {
  emptyLineForm,
  invoiceTotal,
  readInvoiceLine,
  withLine,
  withoutLine,
} from '../../../invoice/lines.js';
import { recordInvoice } from '../../../invoice/record.js';
import { refuse } from '../../shared/busy.js';
import { resetDraft } from '../../../app/drafts.js';
import { sendDrafts } from '../../../app/sends.js';
import { entryFigures, linesFigure } from '../../../app/kept_apart_view.js';
import { moneyText } from '../../shared/format.js';
import { tellSender } from '../../shared/writes.js';
import { INVOICE_NOT_ON_REGISTER } from '../../../core/texts/panel_entry.js';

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

// The feature's side of the flow. Its toasts go to the cashier who pressed (`sent`, drafts.js
// draftsOf): a record that ends after she locked and another cashier unlocked gives back or ends
// her lines, put aside, and speaks to her when she is back.
function panelSide(invoice) {
  const panel = invoice.panel;
  let sender = null;
  return {
    lines: () => listOf(invoice.lines),
    send: (action) =>
      sendDrafts(
        invoice.draft,
        ['lines', 'payment'],
        (values, sent) => {
          sender = sent;
          return action(values);
        },
        {
          label: (sent) =>
            entryFigures(linesFigure(sent.lines), moneyText(invoiceTotal(listOf(sent.lines)))),
        },
      ),
    // The invoice's own busy flag: an order or a list action waiting on the server never holds
    // up a sale, which the register records on its own.
    busy: () => invoice.busy === true,
    setBusy: (flag) => {
      invoice.busy = flag;
    },
    // Online the register's refusal of the operation is not about an offline permit: it is told
    // as the register's own rule.
    refused: async (error) => {
      const local = error?.code === 'not_allowed' && panel.online;
      panel.fail(local ? { message: INVOICE_NOT_ON_REGISTER, code: 'not_allowed' } : error);
      await panel.host?.refreshStatus?.();
    },
    reload: () => panel.loadToday(),
    syncs: () => panel.online,
    settled: () => panel.host?.refreshStatus?.(),
    rerender: () => panel.rerender(),
    toast: (text, kind) => tellSender(panel, sender, text, kind),
  };
}

// Records the lines as a local invoice, prints its receipt, and online syncs it. Gives whether
// the invoice was recorded; a refused one gives its lines back for the cashier to correct.
export function submitInvoice(invoice) {
  return recordInvoice(panelSide(invoice));
}
