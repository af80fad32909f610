// The lines of a new purchase invoice: an empty line, the invoice's sums and their summary
// text, a line matched to a stock item by its name (and let go of it once renamed), and the
// lines the invoice sends. A line books its stock to an item only while it still names that
// item.

import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_purchases.js';
import { decimalFrom, wholePreview } from '../../../shared/amounts.js';
import { number, accMoney } from '../shared.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

export const emptyInvoiceLine = () => ({
  inventoryItemId: 0,
  name: '',
  unit: '',
  grams: '',
  quantity: '',
  unitPrice: '',
});

// The invoice's sums: the lines' quantity (decimal) × unit price (whole), and what remains of it
// after the discount, never below 0.
export function invoiceSums(draft) {
  const sum = listOf(draft?.lines).reduce(
    (total, line) => total + decimalFrom(line?.quantity) * wholePreview(line?.unitPrice),
    0,
  );
  return { sum, final: Math.max(0, sum - wholePreview(draft?.discount)) };
}

export function invoiceSummaryText(draft) {
  const { sum, final } = invoiceSums(draft);
  return T.SUMMARY_SUM + accMoney(sum) + T.SUMMARY_FINAL + accMoney(final);
}

const sameName = (a, b) => text(a).trim() === text(b).trim();

// A line keeps its stock item only while its name, trimmed, is still that item's name: renamed
// to anything else (or naming an item no longer listed) it has no stock item.
export function keepLineItem(line, items) {
  if (number(line.inventoryItemId) === 0) return line;
  const item = listOf(items).find(
    (entry) => isRecord(entry) && number(entry.id) === number(line.inventoryItemId),
  );
  if (!item || !sameName(item.name, line.name)) line.inventoryItemId = 0;
  return line;
}

// A line whose name equals a stock item's name takes that item, and its unit and grams per unit
// where those fields are empty (grams in Persian digits, ungrouped, so they read back the same).
// Returns the matched item, or null.
export function matchLineItem(line, items) {
  const item = listOf(items).find(
    (entry) => isRecord(entry) && text(line.name).trim() !== '' && sameName(entry.name, line.name),
  );
  if (!item) {
    keepLineItem(line, items);
    return null;
  }
  line.inventoryItemId = number(item.id);
  if (text(line.unit) === '') line.unit = text(item.unit);
  const grams = number(item.grams_per_unit);
  if (text(line.grams) === '' && grams > 0) line.grams = persianDigits(String(grams));
  return item;
}

// The lines the invoice sends: those with a name or a stock item and a quantity above 0.
export function keptInvoiceLines(draft, items) {
  return listOf(draft?.lines)
    .map((line) => keepLineItem({ ...line }, items))
    .filter(
      (line) =>
        (text(line.name).trim() !== '' || number(line.inventoryItemId) !== 0) &&
        decimalFrom(line.quantity) > 0,
    );
}
