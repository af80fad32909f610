// The panel's quick invoice: free lines typed by the cashier, recorded as a local sales invoice
// whatever the connection, its receipt printed at once, then sent to the server while online.
// The receipt is printed before the sync starts: the native side runs one command at a time,
// and a sync on a slow network may take many seconds, which a customer waiting for the receipt
// must not notice. A print failure keeps its own text; a failed sync stays in the register's
// queue and is not reported here.

import { commands } from '../core/commands.js';
import { codeText } from '../core/digits.js';
import { parseDecimal, parseInteger, wholeNumberRefusal } from '../core/reading.js';
import { printReceiptImage } from '../print/receipt_print.js';
import { lineAmount } from '../print/receipt_canvas.js';
import * as T from '../core/texts/panel_entry.js';
import { wholePrice } from './cart.js';
import { isRecord, listOf, text } from '../core/values.js';

export const INVOICE_PAYMENTS = Object.freeze([
  ['cash', T.PAY_CASH],
  ['card', T.PAY_CARD],
  ['transfer', T.PAY_TRANSFER],
]);

// One line from the line form's texts {name, qty, unit_price, discount}, or null when the name
// or the price is missing. An empty or zero quantity is one; an empty price is that of the
// menu item of exactly that name.
export function readInvoiceLine(values, menu) {
  const name = text(values?.name).trim();
  const typedQty = parseDecimal(text(values?.qty));
  const qty = typedQty > 0 ? typedQty : 1;
  let unitPrice = parseInteger(text(values?.unit_price));
  if (unitPrice === 0) {
    const item = listOf(menu).find((entry) => isRecord(entry) && entry.name === name);
    unitPrice = item ? wholePrice(item.price) : 0;
  }
  const discount = parseInteger(text(values?.discount));
  if (name === '' || unitPrice <= 0) return null;
  return { name, qty, unit_price: unitPrice, discount };
}

// The line form with nothing typed: its fields' initial texts.
export function emptyInvoiceForm() {
  return { name: '', qty: T.LINE_QTY_INITIAL, unit_price: '', discount: T.LINE_DISCOUNT_INITIAL };
}

export function invoiceTotal(lines) {
  return listOf(lines).reduce((sum, line) => sum + lineAmount(line), 0);
}

export const quickInvoiceMethods = {
  // Appends a line from the form's texts (the typed `invoiceForm` when none are given); a
  // refused one shows the error toast and keeps what was typed. An added line starts the form
  // again. Gives whether a line was added.
  addInvoiceLine(values = this.invoiceForm) {
    const refusal =
      wholeNumberRefusal(text(values?.unit_price)) || wholeNumberRefusal(text(values?.discount));
    if (refusal !== '') {
      this.host?.toast?.(refusal, 'error');
      return false;
    }
    const line = readInvoiceLine(values, this.salesMenu());
    if (!line) {
      this.host?.toast?.(T.LINE_INCOMPLETE, 'error');
      return false;
    }
    this.invoiceLines = [...listOf(this.invoiceLines), line];
    this.invoiceForm = emptyInvoiceForm();
    return true;
  },

  removeInvoiceLine(index) {
    const lines = listOf(this.invoiceLines);
    if (Number.isInteger(index) && index >= 0 && index < lines.length) {
      this.invoiceLines = lines.filter((_, at) => at !== index);
    }
  },

  // Records the lines as a local invoice, prints its receipt, and online syncs it. Gives
  // whether the invoice was recorded; a refused one keeps its lines for the cashier to correct.
  async submitInvoice() {
    if (this.busy || listOf(this.invoiceLines).length === 0) return false;
    this.busy = true;
    this.rerender();
    let result;
    try {
      result = await commands.createInvoice(this.invoiceLines, this.invoicePayment);
    } catch (error) {
      this.fail(error);
      this.busy = false;
      await this.host?.refreshStatus?.();
      this.rerender();
      return false;
    }
    this.invoiceLines = [];
    const number = codeText(text(result?.receipt?.local_number ?? result?.document?.local_number));
    this.host?.toast?.(T.INVOICE_PREFIX + number + T.INVOICE_RECORDED_SUFFIX);
    await this.loadToday();
    this.rerender();
    try {
      await printReceiptImage(result?.receipt);
    } catch {
      this.host?.toast?.(T.INVOICE_NOT_PRINTED, 'error');
    }
    this.busy = false;
    this.rerender();
    if (this.online) {
      try {
        await commands.syncNow();
      } catch {
        // the invoice stays queued; the status shows it
      }
      await this.loadToday();
    }
    await this.host?.refreshStatus?.();
    this.rerender();
    return true;
  },
};
