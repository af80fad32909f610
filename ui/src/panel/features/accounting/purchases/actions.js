// What the purchase invoices' buttons do: a new invoice's dialog opened (with the suppliers,
// the invoice list's warehouses and the stock item names loaded first when missing), the
// invoice checked and recorded, and an invoice deleted behind its confirmation. Recording or
// deleting an invoice changes the stock, so the inventory loads afresh when next shown. A
// refusal keeps the dialog with its draft.

import * as T from '../../../../core/texts/accounting_purchases.js';
import { decimalFrom, wholeFrom, wholeRefusal } from '../../../shared/amounts.js';
import { refuse } from '../../../shared/busy.js';
import { number } from '../shared.js';
import { jalaliToday } from '../calendar.js';
import { confirmDeletion, submitDialog } from '../saving.js';
import { backToDetail } from './payments.js';
import { emptyInvoiceLine, invoiceSums, keptInvoiceLines } from './lines.js';
import { invoiceNumber, supplierName } from './labels.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { restartDraft } from '../../../../app/drafts.js';

// The warehouse a new invoice goes to: the default one, else the first, else 0.
function defaultWarehouse(purchases) {
  const warehouses = isRecord(purchases.answer)
    ? listOf(purchases.answer.warehouses).filter(isRecord)
    : [];
  const chosen = warehouses.find((warehouse) => warehouse.is_default === true) ?? warehouses[0];
  return chosen ? text(chosen.id) : '0';
}

// The stock items offered by name in the invoice lines; a failure leaves the list empty.
export async function loadInvoiceItems(purchases) {
  try {
    const answer = await purchases.requests.fetchStockItems();
    purchases.items = isRecord(answer) ? listOf(answer.items).filter(isRecord) : [];
  } catch {
    purchases.items = [];
  }
}

export async function openInvoice(purchases) {
  const { accounting, panel } = purchases;
  if (!accounting.can('invoiceManage')) return;
  const loads = [];
  if (!isRecord(accounting.suppliers.answer)) loads.push(accounting.load('suppliers'));
  if (!isRecord(purchases.answer)) loads.push(accounting.load(purchases.key));
  if (listOf(purchases.items).length === 0) loads.push(loadInvoiceItems(purchases));
  await Promise.all(loads);
  purchases.draft = restartDraft('accInvoice', {
    warehouseId: defaultWarehouse(purchases),
    date: jalaliToday(accounting.now()),
    lines: [emptyInvoiceLine()],
  });
  panel.modal = 'acc-invoice';
  panel.rerender();
}

export async function saveInvoice(purchases) {
  const { accounting, panel } = purchases;
  const draft = purchases.draft;
  if (!accounting.can('invoiceManage') || !isRecord(draft)) return false;
  const lines = keptInvoiceLines(draft, purchases.items);
  if (lines.length === 0) return refuse(panel, T.LINES_REQUIRED);
  // A line without its unit price is refused, never recorded at zero cost.
  const unpriced = lines.find((line) => text(line.unitPrice).trim() === '');
  if (unpriced)
    return refuse(
      panel,
      T.LINE_PRICE_MISSING + text(unpriced.name).trim() + T.LINE_PRICE_MISSING_END,
    );
  const refusal = wholeRefusal(draft.discount, ...lines.map((line) => line.unitPrice));
  if (refusal !== '') return refuse(panel, refusal);
  // The discount is weighed against the lines that are sent.
  const { sum } = invoiceSums({ lines });
  if (wholeFrom(draft.discount) > sum) return refuse(panel, T.DISCOUNT_TOO_LARGE);
  const saved = await submitDialog(
    accounting,
    (write) =>
      purchases.requests.postInvoiceSave(
        {
          invoiceNo: draft.invoiceNo,
          supplierId: draft.supplierId,
          warehouseId: draft.warehouseId,
          invoiceDate: draft.date,
          discountAmount: draft.discount,
          note: draft.note,
          items: lines.map((line) => ({
            inventory_item_id: number(line.inventoryItemId),
            name: text(line.name).trim(),
            unit: text(line.unit).trim(),
            grams_per_unit: decimalFrom(line.grams),
            quantity: decimalFrom(line.quantity),
            unit_price: wholeFrom(line.unitPrice),
          })),
        },
        write,
      ),
    T.INVOICE_SAVED,
    purchases.key,
  );
  if (saved) {
    // The stock grew, and new names became stock items: both lists load afresh.
    accounting.loaded.delete('inventory');
    purchases.items = [];
  }
  return saved;
}

export function deleteInvoice(purchases) {
  const { accounting } = purchases;
  const invoice = isRecord(purchases.detail) ? purchases.detail.invoice : null;
  if (!accounting.can('invoiceManage') || !isRecord(invoice)) return;
  const id = number(invoice.id);
  confirmDeletion(accounting, {
    title: T.INVOICE_DELETE_TITLE,
    message:
      T.INVOICE_WORD +
      invoiceNumber(invoice) +
      T.FROM_MIDDLE +
      supplierName(invoice) +
      T.INVOICE_DELETE_SUFFIX,
    label: T.INVOICE_DELETE,
    send: async (write) => {
      const answer = await purchases.requests.postInvoiceDelete(id, write);
      purchases.detail = null;
      purchases.detailFor = null;
      // The stock its lines brought in went with it.
      accounting.loaded.delete('inventory');
      return answer;
    },
    success: T.INVOICE_DELETED,
    key: purchases.key,
    // Based on what the invoice had been paid as its detail showed it: paid meanwhile on
    // another device, nothing is sent and its paid figure is named; removed elsewhere, it is
    // told so.
    write: {
      basis: {
        seen: { paid: paidOf(invoice) },
        read: async () => {
          const answer = await purchases.requests.fetchInvoices('');
          const now = listOf(answer?.invoices).find(
            (entry) => isRecord(entry) && number(entry.id) === id,
          );
          return now ? { paid: paidOf(now) } : null;
        },
        // The detail shows again with the newer figures; a removed invoice leaves the list.
        moved: (now) => (now ? backToDetail(purchases, id) : accounting.reload(purchases.key)),
      },
    },
  });
}

// What an invoice has been paid, as its detail or the list gives it.
const paidOf = (invoice) => number(invoice?.paid_amount ?? invoice?.paid);
