// What the quick invoice's buttons do. The invoice is recorded as a local sales invoice whatever
// the connection, its receipt printed at once from the receipt the record's answer carries, then
// sent to the server while online. The receipt is printed before the sync starts: the native
// side runs one command at a time, and a sync on a slow network may take many seconds, which a
// customer waiting for the receipt must not notice. A print failure keeps its own text; a failed
// sync stays in the register's queue and is not reported here.

import { commands } from '../../../core/commands.js';
import { codeText } from '../../../core/digits.js';
import { wholeNumberRefusal } from '../../../core/reading.js';
import { printReceiptImage } from '../../../print/receipt_print.js';
import * as T from '../../../core/texts/panel_entry.js';
import { listOf, text } from '../../../core/values.js';
import { refuse } from '../../shared/busy.js';
import { emptyInvoiceForm, readInvoiceLine } from './lines.js';

// Appends a line from the form's texts (the typed form when none are given); a refused one shows
// the error toast and keeps what was typed. An added line starts the form again. Gives whether a
// line was added.
export function addInvoiceLine(invoice, values = invoice.form) {
  const panel = invoice.panel;
  const refusal =
    wholeNumberRefusal(text(values?.unit_price)) || wholeNumberRefusal(text(values?.discount));
  if (refusal !== '') return refuse(panel, refusal);
  const line = readInvoiceLine(values, panel.salesMenu());
  if (!line) return refuse(panel, T.LINE_INCOMPLETE);
  invoice.lines = [...listOf(invoice.lines), line];
  invoice.form = emptyInvoiceForm();
  return true;
}

export function removeInvoiceLine(invoice, index) {
  const lines = listOf(invoice.lines);
  if (Number.isInteger(index) && index >= 0 && index < lines.length) {
    invoice.lines = lines.filter((_, at) => at !== index);
  }
}

// Records the lines as a local invoice, prints its receipt, and online syncs it. Gives whether
// the invoice was recorded; a refused one keeps its lines for the cashier to correct.
export async function submitInvoice(invoice) {
  const panel = invoice.panel;
  if (panel.busy || listOf(invoice.lines).length === 0) return false;
  panel.busy = true;
  panel.rerender();
  let result;
  try {
    result = await commands.createInvoice(invoice.lines, invoice.payment);
  } catch (error) {
    panel.fail(error);
    panel.busy = false;
    await panel.host?.refreshStatus?.();
    panel.rerender();
    return false;
  }
  invoice.lines = [];
  const number = codeText(text(result?.receipt?.local_number ?? result?.document?.local_number));
  panel.host?.toast?.(T.INVOICE_PREFIX + number + T.INVOICE_RECORDED_SUFFIX);
  await panel.loadToday();
  panel.rerender();
  try {
    await printReceiptImage(result?.receipt);
  } catch {
    panel.host?.toast?.(T.INVOICE_NOT_PRINTED, 'error');
  }
  panel.busy = false;
  panel.rerender();
  if (panel.online) {
    try {
      await commands.syncNow();
    } catch {
      // the invoice stays queued; the status shows it
    }
    await panel.loadToday();
  }
  await panel.host?.refreshStatus?.();
  panel.rerender();
  return true;
}
