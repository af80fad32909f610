// The purchase invoices' body: the status chips and the new invoice button, the count line with
// the totals of the invoices listed, and one card per invoice with its facts, its money and its
// buttons (the detail; paying the supplier while something remains and the user may pay).

import { html } from '../../../../core/html.js';
import { icon } from '../../../../core/icons.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_purchases.js';
import { number, count, accMoney } from '../shared.js';
import { invoiceNumber, statusBadge, supplierName } from './labels.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

const STATUS_CHIPS = [
  ['', T.CHIP_ALL],
  ['paid', T.STATUS_PAID],
  ['partial', T.STATUS_PARTIAL],
  ['unpaid', T.STATUS_UNPAID],
];

function toolbar(purchases) {
  const chosen = text(purchases.status);
  const chips = STATUS_CHIPS.map(([value, label]) => {
    const active = value === chosen;
    return html`
      <button
        type="button"
        class="acc-chip${active ? ' active' : ''}"
        aria-pressed="${active ? 'true' : 'false'}"
        data-acc-inv-status="${value}"
      >
        ${label}
      </button>
    `;
  });
  const add = purchases.accounting.can('invoiceManage')
    ? html`
        <button type="button" class="primary" data-acc-invoice-new>
          ${icon('plus', 16)}
          <span>${T.INVOICE_NEW}</span>
        </button>
      `
    : null;
  return html`
    <div class="acc-toolbar">
      <div class="acc-chips">${chips}</div>
      ${add}
    </div>
    <p class="acc-note">${T.PURCHASES_NOTE}</p>
  `;
}

function invoiceCard(purchases, invoice) {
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
    number(invoice.remaining) > 0 && purchases.accounting.can('paymentManage')
      ? html`
          <button type="button" class="primary" data-acc-invoice-pay="${id}">
            ${T.PAY_SUPPLIER}
          </button>
        `
      : null;
  return html`
    <article class="acc-purchase" data-acc-invoice="${id}">
      <div class="acc-purchase-head">
        <strong>${supplierName(invoice)}</strong>
        ${statusBadge(invoice.status)}
      </div>
      <div class="acc-inv-meta">${facts.map((fact) => html`<span>${fact}</span>`)}</div>
      <div class="acc-purchase-money">${T.TOTAL_PREFIX}${accMoney(invoice.total_amount)}${T.PAID_MIDDLE}${accMoney(invoice.paid_amount)}${T.REMAINING_MIDDLE}${accMoney(invoice.remaining)}</div>
      <div class="acc-inv-actions">
        <button type="button" class="ghost" data-acc-invoice-detail="${id}">
          ${T.INVOICE_DETAIL}
        </button>
        ${pay}
      </div>
    </article>
  `;
}

export function renderPurchasesBody(purchases) {
  const answer = purchases.answer;
  if (!isRecord(answer))
    return html`${toolbar(purchases)}${purchases.loadState(T.PURCHASES_EMPTY)}`;
  const summary = isRecord(answer.summary) ? answer.summary : {};
  const line = html`
    <p class="acc-count-line">
      ${count(summary.count)}${T.COUNT_MIDDLE}${accMoney(summary.total)}${T.PAID_MIDDLE}
      <span class="ok">${accMoney(summary.paid)}</span>
      ${T.REMAINING_MIDDLE}
      <span class="bad">${accMoney(summary.remaining)}</span>
    </p>
  `;
  const invoices = listOf(answer.invoices).filter(isRecord);
  const list =
    invoices.length === 0
      ? purchases.loadState(T.NONE_IN_STATUS)
      : html`
          <div class="acc-inv-grid">
            ${invoices.map((invoice) => invoiceCard(purchases, invoice))}
          </div>
        `;
  return html`${toolbar(purchases)}${line}${list}`;
}
