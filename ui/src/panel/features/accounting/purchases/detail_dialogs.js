// An invoice's detail dialog (its facts and money, its items, its payments with their delete
// buttons, and the pay and delete buttons the user's capabilities allow) and the payment
// dialog over it, with the payment methods the detail names.

import { html } from '../../../../core/html.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_purchases.js';
import {
  number,
  accActions,
  accCancelButton,
  accCloseButton,
  accDateField,
  accField,
  accMoney,
  accQty,
  accSaveButton,
} from '../shared.js';
import { invoiceNumber, statusBadge, supplierName } from './labels.js';
import { option, select } from './invoice_dialog.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { dialogCard } from '../../../shared/dialog_frame.js';

const row = (label, value) => html`
  <div class="acc-details-item">
    <span>${label}</span>
    <span>${value}</span>
  </div>
`;

function itemRow(item) {
  const grams = number(item.grams_per_unit);
  const unit =
    text(item.unit) + (grams > 0 ? T.PER_UNIT_MIDDLE + accQty(grams) + T.GRAMS_SUFFIX : '');
  return html`
    <div class="acc-line">
      <div class="acc-line-main">
        <strong>${text(item.name)}</strong>
        <small>${unit}${T.COMMA_JOIN}${accQty(item.quantity)}${T.TIMES}${accMoney(item.unit_price)}</small>
      </div>
      <div class="acc-line-side">
        <span>${accMoney(item.amount)}</span>
      </div>
    </div>
  `;
}

function paymentRow(purchases, payment) {
  const note = text(payment.note);
  const remove = purchases.accounting.can('paymentManage')
    ? html`
        <button type="button" class="ghost danger" data-acc-payment-delete="${text(payment.id)}">
          ${T.DELETE}
        </button>
      `
    : null;
  return html`
    <div class="acc-line" data-acc-payment="${text(payment.id)}">
      <div class="acc-line-main">
        <strong>${text(payment.method_label)}</strong>
        <small>${persianDigits(text(payment.date))}${note === '' ? '' : T.DASH_JOIN + note}</small>
      </div>
      <div class="acc-line-side">
        <span>${accMoney(payment.amount)}</span>
        ${remove}
      </div>
    </div>
  `;
}

function detailButtons(purchases, invoice) {
  const id = text(invoice.id);
  const buttons = [];
  if (purchases.accounting.can('paymentManage')) {
    buttons.push(html`
      <button
        type="button"
        class="primary"
        data-acc-invoice-pay="${id}"
        ${number(invoice.remaining) > 0 ? '' : 'disabled'}
      >
        ${T.PAY}
      </button>
    `);
  }
  if (purchases.accounting.can('invoiceManage')) {
    buttons.push(html`
      <button type="button" class="danger" data-acc-invoice-delete="${id}">
        ${T.INVOICE_DELETE}
      </button>
    `);
  }
  buttons.push(accCloseButton());
  return buttons;
}

export function detailDialog(purchases) {
  const detail = purchases.detail;
  if (!isRecord(detail) || !isRecord(detail.invoice)) {
    return dialogCard({
      title: T.DETAIL_TITLE,
      wide: true,
      content: html`
        <div class="acc-empty">${T.LOADING}</div>
        ${accActions(accCloseButton())}
      `,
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
      : html`
          <div class="acc-list">
            ${payments.map((payment) => paymentRow(purchases, payment))}
          </div>
        `;
  return dialogCard({
    title: T.DETAIL_TITLE,
    wide: true,
    content: html`
      <div class="acc-details">${rows}</div>
      <h4 class="acc-block-title">${T.DETAIL_ITEMS}</h4>
      ${itemList}
      <h4 class="acc-block-title">${T.DETAIL_PAYMENTS}</h4>
      ${paymentList}
      ${accActions(...detailButtons(purchases, invoice))}
    `,
  });
}

// The payment methods of the detail as [key, label] pairs; "cash" alone when it has none.
export function paymentMethodChoices(purchases) {
  const methods = isRecord(purchases.detail) ? purchases.detail.methods : null;
  const pairs = isRecord(methods)
    ? Object.entries(methods).map(([key, label]) => [key, text(label)])
    : [];
  return pairs.length > 0 ? pairs : [['cash', T.METHOD_CASH]];
}

export function paymentDialog(purchases, draft) {
  const panel = purchases.panel;
  const invoice =
    isRecord(purchases.detail) && isRecord(purchases.detail.invoice)
      ? purchases.detail.invoice
      : { id: draft.invoiceId };
  const head =
    T.INVOICE_WORD +
    invoiceNumber(invoice) +
    T.OPEN_PAREN +
    supplierName(invoice) +
    T.PAYMENT_REMAINING_MIDDLE +
    accMoney(invoice.remaining);
  const methods = paymentMethodChoices(purchases).map(([key, label]) =>
    option(key, label, key === text(draft.method)),
  );
  const amount = accField(
    T.PAYMENT_AMOUNT,
    'acc-pay-amount',
    draft.amount,
    T.ZERO_PLACEHOLDER,
    html`inputmode="numeric" data-draft="accPayment.amount"`,
  );
  return dialogCard({
    title: T.PAYMENT_TITLE,
    content: html`
      <p class="acc-note">${head}</p>
      <div class="acc-form">
        ${amount}
        ${select(T.PAYMENT_METHOD, 'acc-pay-method', methods, 'accPayment.method')}
        ${accDateField(panel, 'purchases.paymentDraft.date', T.DATE, draft.date)}
        ${accField(T.NOTES, 'acc-pay-note', draft.note, '', html`data-draft="accPayment.note"`)}
      </div>
      ${accActions(accSaveButton(panel, 'acc-payment-save', T.PAY), accCancelButton())}
    `,
  });
}
