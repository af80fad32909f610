// The quick invoice's lines: the payment methods offered, one line read from the line form's
// texts, the form with nothing typed, and the invoice's total.

import { parseDecimal, parseInteger } from '../../../core/reading.js';
import { lineAmount } from '../../../print/receipt_canvas.js';
import * as T from '../../../core/texts/panel_entry.js';
import { wholePrice } from '../../shared/menu_items.js';
import { isRecord, listOf, text } from '../../../core/values.js';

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
