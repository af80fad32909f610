// How a purchase invoice is named wherever it shows (its card, its detail, the payment dialog,
// the deletion's question): its status as a label and a badge, its number, and whom it was
// bought from.

import { html } from '../../../../core/html.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_purchases.js';
import { text } from '../../../../core/values.js';

const STATUS_LABELS = {
  paid: T.STATUS_PAID,
  partial: T.STATUS_PARTIAL,
  unpaid: T.STATUS_UNPAID,
  ok: T.STATUS_OK,
};

// A status's label; any other status is shown as it is.
export function statusLabel(status) {
  const key = text(status);
  return Object.hasOwn(STATUS_LABELS, key) ? STATUS_LABELS[key] : key;
}

// The status badge: the status is also its class (escaped like any server value).
export function statusBadge(status) {
  return html`<span class="acc-badge ${text(status)}">${statusLabel(status)}</span>`;
}

// An invoice's number, else "# " and its id (in Persian digits when `persian`).
export function invoiceNumber(invoice, persian = true) {
  const no = text(invoice?.invoice_no);
  if (no !== '') return no;
  const id = text(invoice?.id);
  return T.ID_PREFIX + (persian ? persianDigits(id) : id);
}

// Whom an invoice was bought from: the supplier's name, or, for a cash purchase without a
// supplier, the words the invoice dialog offers for one.
export function supplierName(invoice) {
  const name = text(invoice?.supplier_name);
  return name.trim() === '' ? T.NO_SUPPLIER : name;
}
