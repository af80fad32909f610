// The accounting section's purchase invoices: the invoice list with its status chips and totals,
// the invoice draft's lines matched to stock items by name, and the controller methods that
// record and delete an invoice. A line books its stock to an item only while it still names
// that item; every change goes to the server, and a refusal keeps the dialog with its draft.

import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import { persianDigits } from '../../core/digits.js';
import * as T from '../../core/texts/accounting_purchases.js';
import { decimalFrom, wholeFrom, wholePreview, wholeRefusal } from '../shared/amounts.js';
import { number, count, accLoadState, accMoney } from '../features/accounting/shared.js';
import { jalaliToday } from '../features/accounting/calendar.js';
import { isRecord, listOf, text } from '../../core/values.js';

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

const STATUS_CHIPS = [
  ['', T.CHIP_ALL],
  ['paid', T.STATUS_PAID],
  ['partial', T.STATUS_PARTIAL],
  ['unpaid', T.STATUS_UNPAID],
];

function toolbar(panel) {
  const chosen = text(panel.accInvoiceStatus);
  const chips = STATUS_CHIPS.map(([value, label]) => {
    const active = value === chosen;
    return html`<button type="button" class="acc-chip${active ? ' active' : ''}" aria-pressed="${active ? 'true' : 'false'}" data-acc-inv-status="${value}">${label}</button>`;
  });
  const add = panel.accCap('invoiceManage')
    ? html`<button type="button" class="primary" data-acc-invoice-new>${icon('plus', 16)}<span>${T.INVOICE_NEW}</span></button>`
    : null;
  return html`<div class="acc-toolbar"><div class="acc-chips">${chips}</div>${add}</div><p class="acc-note">${T.PURCHASES_NOTE}</p>`;
}

function invoiceCard(panel, invoice) {
  const id = text(invoice.id);
  const facts = [
    T.NUMBER_PREFIX + invoiceNumber(invoice, false),
    T.DATE_PREFIX + persianDigits(text(invoice.date)),
    count(invoice.item_count) + T.UNIT_ITEM,
  ];
  if (text(invoice.warehouse_name) !== '')
    facts.push(T.WAREHOUSE_PREFIX + text(invoice.warehouse_name));
  if (text(invoice.note) !== '') facts.push(text(invoice.note));
  const pay =
    number(invoice.remaining) > 0 && panel.accCap('paymentManage')
      ? html`<button type="button" class="primary" data-acc-invoice-pay="${id}">${T.PAY_SUPPLIER}</button>`
      : null;
  return html`<article class="acc-purchase" data-acc-invoice="${id}"><div class="acc-purchase-head"><strong>${supplierName(invoice)}</strong>${statusBadge(invoice.status)}</div><div class="acc-inv-meta">${facts.map((fact) => html`<span>${fact}</span>`)}</div><div class="acc-purchase-money">${T.TOTAL_PREFIX}${accMoney(invoice.total_amount)}${T.PAID_MIDDLE}${accMoney(invoice.paid_amount)}${T.REMAINING_MIDDLE}${accMoney(invoice.remaining)}</div><div class="acc-inv-actions"><button type="button" class="ghost" data-acc-invoice-detail="${id}">${T.INVOICE_DETAIL}</button>${pay}</div></article>`;
}

export function renderPurchasesBody(panel) {
  const answer = panel.accInvoices;
  if (!isRecord(answer))
    return html`${toolbar(panel)}${accLoadState(panel, 'purchases', T.PURCHASES_EMPTY)}`;
  const summary = isRecord(answer.summary) ? answer.summary : {};
  const line = html`<p class="acc-count-line">${count(summary.count)}${T.COUNT_MIDDLE}${accMoney(summary.total)}${T.PAID_MIDDLE}<span class="ok">${accMoney(summary.paid)}</span>${T.REMAINING_MIDDLE}<span class="bad">${accMoney(summary.remaining)}</span></p>`;
  const invoices = listOf(answer.invoices).filter(isRecord);
  const list =
    invoices.length === 0
      ? accLoadState(panel, 'purchases', T.NONE_IN_STATUS)
      : html`<div class="acc-inv-grid">${invoices.map((invoice) => invoiceCard(panel, invoice))}</div>`;
  return html`${toolbar(panel)}${line}${list}`;
}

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

// The warehouse a new invoice goes to: the default one, else the first, else 0.
function defaultWarehouse(panel) {
  const warehouses = isRecord(panel.accInvoices)
    ? listOf(panel.accInvoices.warehouses).filter(isRecord)
    : [];
  const chosen = warehouses.find((warehouse) => warehouse.is_default === true) ?? warehouses[0];
  return chosen ? text(chosen.id) : '0';
}

export function accPurchaseFields() {
  return {
    accInvoiceStatus: '',
    accInvoiceItems: [],
    accInvoiceDraft: null,
    accInvoiceDetail: null,
    accInvoiceDetailFor: null,
    accPaymentDraft: null,
    accPricingDraft: null,
  };
}

export const purchaseMethods = {
  async accOpenInvoice() {
    if (!this.accCap('invoiceManage')) return;
    const loads = [];
    if (!isRecord(this.accSuppliers)) loads.push(this.accLoad('suppliers'));
    if (!isRecord(this.accInvoices)) loads.push(this.accLoad('purchases'));
    if (listOf(this.accInvoiceItems).length === 0) loads.push(this.accLoadInvoiceItems());
    await Promise.all(loads);
    this.accInvoiceDraft = {
      supplierId: '0',
      invoiceNo: '',
      warehouseId: defaultWarehouse(this),
      date: jalaliToday(this.accNow()),
      discount: '',
      note: '',
      lines: [emptyInvoiceLine()],
    };
    this.modal = 'acc-invoice';
    this.rerender();
  },

  // The stock items offered by name in the invoice lines; a failure leaves the list empty.
  async accLoadInvoiceItems() {
    try {
      const answer = await this.fetchAccInventory({ search: '', category: '' });
      this.accInvoiceItems = isRecord(answer) ? listOf(answer.items).filter(isRecord) : [];
    } catch {
      this.accInvoiceItems = [];
    }
  },

  async accSaveInvoice() {
    const draft = this.accInvoiceDraft;
    if (!this.accCap('invoiceManage') || !isRecord(draft)) return false;
    const lines = keptInvoiceLines(draft, this.accInvoiceItems);
    if (lines.length === 0) {
      this.host?.toast?.(T.LINES_REQUIRED, 'error');
      return false;
    }
    const refusal = wholeRefusal(draft.discount, ...lines.map((line) => line.unitPrice));
    if (refusal !== '') {
      this.host?.toast?.(refusal, 'error');
      return false;
    }
    // The discount is weighed against the lines that are sent.
    const { sum } = invoiceSums({ lines });
    if (wholeFrom(draft.discount) > sum) {
      this.host?.toast?.(T.DISCOUNT_TOO_LARGE, 'error');
      return false;
    }
    const saved = await this.accSubmit(
      () =>
        this.postAccInvoiceSave({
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
        }),
      T.INVOICE_SAVED,
      'purchases',
    );
    if (saved) {
      // The stock grew, and new names became stock items: both lists load afresh.
      this.accLoaded.delete('inventory');
      this.accInvoiceItems = [];
    }
    return saved;
  },

  async accDeleteInvoice() {
    const invoice = isRecord(this.accInvoiceDetail) ? this.accInvoiceDetail.invoice : null;
    if (!this.accCap('invoiceManage') || !isRecord(invoice)) return;
    const id = number(invoice.id);
    this.accConfirm(
      T.INVOICE_DELETE_TITLE,
      T.INVOICE_WORD +
        invoiceNumber(invoice) +
        T.FROM_MIDDLE +
        supplierName(invoice) +
        T.INVOICE_DELETE_SUFFIX,
      T.INVOICE_DELETE,
      true,
      async () => {
        await this.postAccInvoiceDelete(id);
        this.host?.toast?.(T.INVOICE_DELETED);
        this.closeModal();
        this.accInvoiceDetail = null;
        this.accInvoiceDetailFor = null;
        this.accLoaded.delete('inventory');
        this.rerender();
        await this.accReload('purchases');
      },
    );
    this.rerender();
  },
};
