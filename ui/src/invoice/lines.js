// The quick invoice's lines, the same for the local tab and the panel's tab: the payment methods
// offered, one line read from the line form's texts (or the refusal the cashier sees), the list
// operations and the total. Pure: each side keeps its lines and its typed form where its own
// state lives and hands them in.

import {
  parseInteger,
  quantityRefusal,
  readQuantity,
  wholeNumberRefusal,
} from '../core/reading.js';
import { isRecord, listOf, text, wholePrice } from '../core/values.js';
import { TYPED_TEXT, typedTextRefusal } from '../core/typed_text.js';
import { lineAmount } from '../core/line_amount.js';
import * as T from '../core/texts/quick_invoice.js';

// A line's amount is the receipt's: its rounded gross less its discount, never below zero, so
// the table, the total and the printed receipt always agree.
export { lineAmount };

export const INVOICE_PAYMENTS = Object.freeze([
  ['cash', T.PAY_CASH],
  ['card', T.PAY_CARD],
  ['transfer', T.PAY_TRANSFER],
]);

// The payment method an invoice is recorded with: the chosen one when it is offered, else cash
// (the first), which is also where the choice starts again after each recorded invoice.
export function invoicePayment(chosen) {
  return INVOICE_PAYMENTS.some(([key]) => key === chosen) ? chosen : INVOICE_PAYMENTS[0][0];
}

// The line form with nothing typed: its fields' initial texts.
export function emptyLineForm() {
  return { name: '', qty: T.LINE_QTY_INITIAL, unit_price: '', discount: T.LINE_DISCOUNT_INITIAL };
}

// What the menu says of a line named exactly `name`: `{price}` of its active item of that name,
// `{refusal}` when the only items of that name are inactive (an inactive item is not sold, at
// its menu price or at a typed one), or `{price: 0}` when the menu has no such item.
function menuEntry(name, menu) {
  const named = listOf(menu).filter((entry) => isRecord(entry) && entry.name === name);
  const offered = named.find((entry) => entry.is_active !== false);
  if (offered) return { price: wholePrice(offered.price) };
  if (named.length > 0) return { refusal: T.INACTIVE_PREFIX + name + T.INACTIVE_SUFFIX };
  return { price: 0 };
}

// One line from the line form's texts {name, qty, unit_price, discount}: `{line}`, or
// `{refusal}` with the text the cashier is shown. An amount that is no plain whole number is
// refused first (it is never read as another number), then a quantity that is no number (never
// read as another number), then a name the register would refuse (too long, or holding a
// control character), then the name of an item the menu holds only as inactive; then a
// line without a name, a positive quantity or a price. An empty price is that of the active
// menu item of exactly that name, as the cashier who picked the name from the menu's
// suggestions expects.
export function readInvoiceLine(values, menu) {
  const refusal =
    wholeNumberRefusal(text(values?.unit_price)) ||
    wholeNumberRefusal(text(values?.discount)) ||
    quantityRefusal(text(values?.qty));
  if (refusal !== '') return { refusal };
  const name = text(values?.name).trim();
  const named = typedTextRefusal(name, TYPED_TEXT.lineName);
  if (named !== '') return { refusal: named };
  const fromMenu = name === '' ? { price: 0 } : menuEntry(name, menu);
  if (fromMenu.refusal) return { refusal: fromMenu.refusal };
  const qty = readQuantity(text(values?.qty));
  let unitPrice = parseInteger(text(values?.unit_price));
  if (unitPrice === 0) unitPrice = fromMenu.price;
  const discount = parseInteger(text(values?.discount));
  if (name === '' || !Number.isFinite(qty) || qty <= 0 || unitPrice <= 0) {
    return { refusal: T.LINE_INCOMPLETE };
  }
  return { line: { name, qty, unit_price: unitPrice, discount } };
}

// A line as the register records it: its four members, without what only the page keeps of it
// (whether its price was taken from the menu).
export function sentLine(line) {
  if (line === null || typeof line !== 'object' || Array.isArray(line)) return line;
  const { name, qty, unit_price: unitPrice, discount } = line;
  return { name, qty, unit_price: unitPrice, discount };
}

export function withLine(lines, line) {
  return [...listOf(lines), line];
}

// The lines without the one at `index`; an index that names no line changes nothing.
export function withoutLine(lines, index) {
  const list = listOf(lines);
  return Number.isInteger(index) && index >= 0 && index < list.length
    ? list.filter((_, at) => at !== index)
    : list;
}

export function invoiceTotal(lines) {
  return listOf(lines).reduce((sum, line) => sum + lineAmount(line), 0);
}
