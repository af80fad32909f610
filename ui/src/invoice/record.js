// The quick invoice's record → print → sync sequence, one for the local tab and the panel's tab.
// The invoice is recorded as a local sales invoice whatever the connection and its receipt
// printed at once from the receipt the record's answer carries (never built a second time, so a
// list that fails to reload leaves no recorded invoice unprinted). The one toast comes after the
// print and names the invoice's number either way: a cashier whose printer failed knows which
// receipt to print again from today's list.
//
// A side that syncs sends the queue only after the print: the native side runs one command at a
// time, and a sync on a slow network may take many seconds, which a customer waiting for the
// receipt must not notice. The busy flag is cleared before the sync, so the next invoice can be
// typed and recorded meanwhile; a failed sync stays in the register's queue and is not reported
// here.
//
// The side owns its state, its redraw and its toasts and hands them in:
//   lines()                the lines on the page (nothing is recorded without one);
//   send(action)           sends its draft's lines and payment method as they stand at the press
//                          (drafts.js sendDrafts): the lines go and the method is cash again at
//                          once, for the next invoice; `action({lines, payment})` gives whether
//                          they were recorded, and lines that were not come back;
//   busy(), setBusy(flag)  its one-action-at-a-time flag, drawn on its button;
//   refused(error)         shows a refused record (the lines come back for the cashier to
//                          correct);
//   reload()               what lists the new document (today's ledger), after the record and
//                          after the sync; a failure there is the side's to show;
//   syncs()                whether the invoice is sent to the server right after its print;
//   settled()              the side's last step (the panel refreshes the register's status);
//   rerender(), toast(text, kind).

import { commands } from '../core/commands.js';
import { codeText } from '../core/digits.js';
import { listOf, text } from '../core/values.js';
import { printReceiptImage } from '../print/receipt_print.js';
import * as T from '../core/texts/quick_invoice.js';
import { invoicePayment, sentLine } from './lines.js';
import { SEND_WAITS } from '../core/texts/sends.js';

// The rows of the lines priced from the menu (marked `menu_price` when they were added).
export function menuPricedRows(lines) {
  return listOf(lines).flatMap((line, row) => (line?.menu_price === true ? [row] : []));
}

async function printRecorded(result, toast) {
  const number = codeText(text(result?.receipt?.local_number ?? result?.document?.local_number));
  try {
    await printReceiptImage(result?.receipt);
    toast(T.INVOICE_PREFIX + number + T.INVOICE_PRINTED);
  } catch {
    toast(T.INVOICE_PREFIX + number + T.INVOICE_NOT_PRINTED, 'error');
  }
}

async function syncRecorded(side) {
  try {
    await commands.syncNow();
  } catch {
    // the invoice stays queued; the status shows it
  }
  await side.reload();
  side.rerender();
}

// Records the side's lines, prints the receipt and, where the side syncs, sends it. Gives
// whether the invoice was recorded. Nothing happens while the side has no lines, nor while its
// last invoice is still being recorded (which is said).
export async function recordInvoice(side) {
  if (side.busy()) {
    side.toast(SEND_WAITS, 'error');
    return false;
  }
  if (listOf(side.lines()).length === 0) return false;
  let result = null;
  const recorded = await side.send(async (sent) => {
    const lines = listOf(sent.lines);
    // The button shows at once that the invoice is being recorded.
    side.setBusy(true);
    side.rerender();
    try {
      // A line whose price was taken from the menu is checked against the menu by the record
      // itself, so no sync can reprice it between a check and the record.
      const payment = invoicePayment(sent.payment);
      result = await commands.createInvoice(lines.map(sentLine), payment, menuPricedRows(lines));
      return true;
    } catch (error) {
      side.setBusy(false);
      await side.refused(error);
      return false;
    }
  });
  if (!recorded) {
    side.rerender();
    return false;
  }
  try {
    await side.reload();
    side.rerender();
    await printRecorded(result, side.toast);
  } finally {
    side.setBusy(false);
    side.rerender();
  }
  if (side.syncs()) await syncRecorded(side);
  await side.settled();
  side.rerender();
  return true;
}
