// The purchase invoice dialogs, drawn by the panel's modal layer from their drafts: the new
// invoice with its lines, an invoice's detail with its items and payments, and a payment; and
// the controller methods that open the detail and record or delete a payment. After a payment
// changes, the detail and the list load afresh and the detail dialog shows again.

import { html } from '../../core/html.js';
import { amountFieldText } from '../../core/format.js';
import { persianDigits } from '../../core/digits.js';
import * as T from '../../core/texts/accounting_purchases.js';
import { wholeFrom, wholeRefusal } from '../shared/amounts.js';
import {
  number,
  accActions,
  accCancelButton,
  accCloseButton,
  accDateField,
  accField,
  accModal,
  accMoney,
  accQty,
  accSaveButton,
} from '../features/accounting/shared.js';
import { invoiceNumber, invoiceSummaryText, statusBadge, supplierName } from './purchases.js';
import { jalaliToday } from '../features/accounting/calendar.js';
import { isRecord, listOf, text } from '../../core/values.js';
import { whileBusy } from '../shared/busy.js';

function select(label, id, options) {
  return html`<label class="acc-field"><span>${label}</span><select id="${id}">${options}</select></label>`;
}

const option = (value, label, selected) =>
  html`<option value="${text(value)}" ${selected ? 'selected' : ''}>${label}</option>`;

function supplierOptions(panel, chosen) {
  const suppliers = isRecord(panel.accSuppliers)
    ? listOf(panel.accSuppliers.suppliers).filter(isRecord)
    : [];
  return [
    option('0', T.NO_SUPPLIER, chosen === '0'),
    ...suppliers.map((supplier) => {
      const company = text(supplier.company);
      const label =
        company === ''
          ? text(supplier.name)
          : text(supplier.name) + T.OPEN_PAREN + company + T.CLOSE_PAREN;
      return option(supplier.id, label, text(supplier.id) === chosen);
    }),
  ];
}

function warehouseOptions(panel, chosen) {
  const warehouses = isRecord(panel.accInvoices)
    ? listOf(panel.accInvoices.warehouses).filter(isRecord)
    : [];
  if (warehouses.length === 0) return [option('0', T.DEFAULT_WAREHOUSE, true)];
  const none = chosen === '' || chosen === '0';
  return warehouses.map((warehouse) => {
    const isDefault = warehouse.is_default === true;
    const label = text(warehouse.name) + (isDefault ? T.DEFAULT_SUFFIX : '');
    return option(warehouse.id, label, none ? isDefault : text(warehouse.id) === chosen);
  });
}

function lineRow(line, index, only) {
  const input = (name, placeholder, list = null) =>
    html`<input type="text" autocomplete="off" data-acc-inv-field="${name}" data-index="${index}" placeholder="${placeholder}" value="${text(line[name])}" ${list ? html`list="${list}"` : ''} aria-label="${placeholder}">`;
  return html`<div class="acc-inv-line" data-acc-inv-line="${index}">${input('name', T.LINE_NAME, 'acc-inv-names')}${input('unit', T.LINE_UNIT)}${input('grams', T.LINE_GRAMS)}${input('quantity', T.LINE_QUANTITY)}${input('unitPrice', T.LINE_PRICE)}<button type="button" class="ghost danger" data-acc-inv-remove="${index}" ${only ? 'disabled' : ''}>${T.DELETE}</button></div>`;
}

// The column titles over the lines: a filled field no longer shows its placeholder.
const LINE_HEAD = html`<div class="acc-inv-line acc-inv-line-head" aria-hidden="true">${[T.LINE_NAME, T.LINE_UNIT, T.LINE_GRAMS, T.LINE_QUANTITY, T.LINE_PRICE].map((title) => html`<span>${title}</span>`)}<span></span></div>`;

function invoiceDialog(panel, draft) {
  const lines = listOf(draft.lines);
  const names = listOf(panel.accInvoiceItems)
    .filter(isRecord)
    .map((item) => html`<option value="${text(item.name)}"></option>`);
  const content = html`<div class="acc-form"><div class="form-row">${select(T.SUPPLIER, 'acc-inv-supplier', supplierOptions(panel, text(draft.supplierId)))}${accField(T.INVOICE_NO, 'acc-inv-no', draft.invoiceNo, T.OPTIONAL)}</div><div class="form-row">${select(T.WAREHOUSE, 'acc-inv-warehouse', warehouseOptions(panel, text(draft.warehouseId)))}${accDateField(panel, 'invoiceDate', T.INVOICE_DATE, draft.date)}</div>${accField(T.DISCOUNT_TOTAL, 'acc-inv-discount', draft.discount, T.ZERO_PLACEHOLDER, html`inputmode="numeric"`)}</div><p class="acc-hint">${T.LINES_HINT}</p><datalist id="acc-inv-names">${names}</datalist><div class="acc-inv-lines">${LINE_HEAD}${lines.map((line, index) => lineRow(line, index, lines.length <= 1))}</div><button type="button" class="ghost" data-acc-inv-add>${T.LINE_ADD}</button><div class="acc-form acc-inv-foot">${accField(T.NOTES, 'acc-inv-note', draft.note, '')}</div><p class="acc-inv-summary" id="acc-inv-summary" aria-live="polite">${invoiceSummaryText(draft)}</p>${accActions(accSaveButton(panel, 'acc-invoice-save', T.INVOICE_SAVE), accCancelButton())}`;
  return accModal({ title: T.INVOICE_NEW, content, wide: true });
}

const row = (label, value) =>
  html`<div class="acc-details-item"><span>${label}</span><span>${value}</span></div>`;

function itemRow(item) {
  const grams = number(item.grams_per_unit);
  const unit =
    text(item.unit) + (grams > 0 ? T.PER_UNIT_MIDDLE + accQty(grams) + T.GRAMS_SUFFIX : '');
  return html`<div class="acc-line"><div class="acc-line-main"><strong>${text(item.name)}</strong><small>${unit}${T.COMMA_JOIN}${accQty(item.quantity)}${T.TIMES}${accMoney(item.unit_price)}</small></div><div class="acc-line-side"><span>${accMoney(item.amount)}</span></div></div>`;
}

function paymentRow(panel, payment) {
  const note = text(payment.note);
  const remove = panel.accCap('paymentManage')
    ? html`<button type="button" class="ghost danger" data-acc-payment-delete="${text(payment.id)}">${T.DELETE}</button>`
    : null;
  return html`<div class="acc-line" data-acc-payment="${text(payment.id)}"><div class="acc-line-main"><strong>${text(payment.method_label)}</strong><small>${persianDigits(text(payment.date))}${note === '' ? '' : T.DASH_JOIN + note}</small></div><div class="acc-line-side"><span>${accMoney(payment.amount)}</span>${remove}</div></div>`;
}

function detailDialog(panel) {
  const detail = panel.accInvoiceDetail;
  if (!isRecord(detail) || !isRecord(detail.invoice)) {
    return accModal({
      title: T.DETAIL_TITLE,
      wide: true,
      content: html`<div class="acc-empty">${T.LOADING}</div>${accActions(accCloseButton())}`,
    });
  }
  const invoice = detail.invoice;
  const items = listOf(detail.items).filter(isRecord);
  const payments = listOf(detail.payments).filter(isRecord);
  const rows = [
    row(T.SUPPLIER, html`${supplierName(invoice)} ${statusBadge(invoice.status)}`),
    row(T.INVOICE_NO, invoiceNumber(invoice)),
    row(T.DATE, persianDigits(text(invoice.date))),
    text(invoice.warehouse_name) === ''
      ? null
      : row(T.DETAIL_WAREHOUSE, text(invoice.warehouse_name)),
    row(T.DETAIL_GROSS, accMoney(invoice.gross_amount)),
    row(T.DETAIL_DISCOUNT, T.MINUS + accMoney(invoice.discount_amount)),
    row(T.DETAIL_TOTAL, accMoney(invoice.total_amount)),
    row(T.DETAIL_PAID, html`<span class="ok">${accMoney(invoice.paid_amount)}</span>`),
    row(T.DETAIL_REMAINING, html`<span class="bad">${accMoney(invoice.remaining)}</span>`),
    text(invoice.note) === '' ? null : row(T.NOTES, text(invoice.note)),
  ];
  const itemList =
    items.length === 0
      ? html`<div class="acc-empty">${T.DETAIL_NO_ITEMS}</div>`
      : html`<div class="acc-list">${items.map(itemRow)}</div>`;
  const paymentList =
    payments.length === 0
      ? html`<div class="acc-empty">${T.DETAIL_NO_PAYMENTS}</div>`
      : html`<div class="acc-list">${payments.map((payment) => paymentRow(panel, payment))}</div>`;
  const id = text(invoice.id);
  const buttons = [];
  if (panel.accCap('paymentManage')) {
    buttons.push(
      html`<button type="button" class="primary" data-acc-invoice-pay="${id}" ${number(invoice.remaining) > 0 ? '' : 'disabled'}>${T.PAY}</button>`,
    );
  }
  if (panel.accCap('invoiceManage')) {
    buttons.push(
      html`<button type="button" class="danger" data-acc-invoice-delete="${id}">${T.INVOICE_DELETE}</button>`,
    );
  }
  buttons.push(accCloseButton());
  return accModal({
    title: T.DETAIL_TITLE,
    wide: true,
    content: html`<div class="acc-details">${rows}</div><h4 class="acc-block-title">${T.DETAIL_ITEMS}</h4>${itemList}<h4 class="acc-block-title">${T.DETAIL_PAYMENTS}</h4>${paymentList}${accActions(...buttons)}`,
  });
}

// The payment methods of the detail as [key, label] pairs; "cash" alone when it has none.
export function paymentMethodChoices(panel) {
  const methods = isRecord(panel.accInvoiceDetail) ? panel.accInvoiceDetail.methods : null;
  const pairs = isRecord(methods)
    ? Object.entries(methods).map(([key, label]) => [key, text(label)])
    : [];
  return pairs.length > 0 ? pairs : [['cash', T.METHOD_CASH]];
}

function paymentDialog(panel, draft) {
  const invoice =
    isRecord(panel.accInvoiceDetail) && isRecord(panel.accInvoiceDetail.invoice)
      ? panel.accInvoiceDetail.invoice
      : { id: draft.invoiceId };
  const head =
    T.INVOICE_WORD +
    invoiceNumber(invoice) +
    T.OPEN_PAREN +
    supplierName(invoice) +
    T.PAYMENT_REMAINING_MIDDLE +
    accMoney(invoice.remaining);
  const methods = paymentMethodChoices(panel).map(([key, label]) =>
    option(key, label, key === text(draft.method)),
  );
  return accModal({
    title: T.PAYMENT_TITLE,
    content: html`<p class="acc-note">${head}</p><div class="acc-form">${accField(T.PAYMENT_AMOUNT, 'acc-pay-amount', draft.amount, T.ZERO_PLACEHOLDER, html`inputmode="numeric"`)}${select(T.PAYMENT_METHOD, 'acc-pay-method', methods)}${accDateField(panel, 'paymentDate', T.DATE, draft.date)}${accField(T.NOTES, 'acc-pay-note', draft.note, '')}</div>${accActions(accSaveButton(panel, 'acc-payment-save', T.PAY), accCancelButton())}`,
  });
}

export const ACC_PURCHASE_DIALOGS = [
  { key: 'acc-invoice', draft: 'accInvoiceDraft', draw: invoiceDialog },
  { key: 'acc-invoice-detail', draft: 'accInvoiceDetailFor', draw: detailDialog },
  { key: 'acc-payment', draft: 'accPaymentDraft', draw: paymentDialog },
];

export const paymentMethods = {
  // Fetches an invoice's detail; true when it came. A failure shows its message.
  async accFetchInvoiceDetail(id) {
    try {
      this.accInvoiceDetail = await this.fetchAccInvoice(number(id));
      this.accInvoiceDetailFor = number(id);
      return true;
    } catch (error) {
      this.fail(error);
      return false;
    }
  },

  async accOpenInvoiceDetail(id) {
    if (!this.online) return false;
    if (!(await this.accFetchInvoiceDetail(id))) return false;
    this.modal = 'acc-invoice-detail';
    this.rerender();
    return true;
  },

  async accOpenPayment(id) {
    if (!this.accCap('paymentManage')) return false;
    const loaded =
      isRecord(this.accInvoiceDetail) &&
      isRecord(this.accInvoiceDetail.invoice) &&
      number(this.accInvoiceDetail.invoice.id) === number(id);
    if (!loaded && !(await this.accFetchInvoiceDetail(id))) return false;
    const remaining = number(this.accInvoiceDetail?.invoice?.remaining);
    this.accPaymentDraft = {
      invoiceId: number(id),
      amount: remaining > 0 ? amountFieldText(remaining) : '',
      method: paymentMethodChoices(this)[0][0],
      date: jalaliToday(this.accNow()),
      note: '',
    };
    this.modal = 'acc-payment';
    this.rerender();
    return true;
  },

  // After a payment changed: the detail and the list load afresh, the detail shows again.
  async accBackToDetail(invoiceId) {
    this.modal = 'acc-invoice-detail';
    this.accInvoiceDetailFor = number(invoiceId);
    this.rerender();
    await Promise.all([this.accFetchInvoiceDetail(invoiceId), this.accReload('purchases')]);
    this.rerender();
  },

  async accSavePayment() {
    const draft = this.accPaymentDraft;
    if (!this.accCap('paymentManage') || !isRecord(draft)) return false;
    const refusal = wholeRefusal(draft.amount);
    if (refusal !== '') {
      this.host?.toast?.(refusal, 'error');
      return false;
    }
    const amount = wholeFrom(draft.amount);
    if (!(amount > 0)) {
      this.host?.toast?.(T.PAYMENT_POSITIVE, 'error');
      return false;
    }
    // A supplier is never paid more than the invoice still owes: the excess would read as a
    // negative remainder on a settled invoice.
    const invoice = this.accInvoiceDetail?.invoice;
    const remaining = Math.max(0, number(invoice?.remaining));
    if (isRecord(invoice) && number(invoice.id) === number(draft.invoiceId) && amount > remaining) {
      this.host?.toast?.(T.PAYMENT_ABOVE_REMAINING + accMoney(remaining), 'error');
      return false;
    }
    const done = await whileBusy(this, async () => {
      this.rerender();
      try {
        await this.postAccInvoicePay(draft);
      } catch (error) {
        this.fail(error);
        return false;
      }
      this.host?.toast?.(T.PAYMENT_SAVED);
      this.accPaymentDraft = null;
      return true;
    });
    this.rerender();
    if (done === true) await this.accBackToDetail(draft.invoiceId);
    return done === true;
  },

  accDeletePayment(paymentId) {
    if (!this.accCap('paymentManage')) return;
    const invoiceId = number(this.accInvoiceDetail?.invoice?.id);
    this.accConfirm(T.PAYMENT_DELETE_TITLE, T.PAYMENT_DELETE_MESSAGE, T.DELETE, true, async () => {
      await this.postAccPaymentDelete(number(paymentId));
      this.host?.toast?.(T.PAYMENT_DELETED);
      this.closeModal();
      await this.accBackToDetail(invoiceId);
    });
    this.rerender();
  },
};
