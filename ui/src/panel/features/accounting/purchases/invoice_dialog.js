// The new purchase invoice's dialog, drawn from its draft: the supplier (or a cash purchase
// without one), the invoice number, the warehouse, the date, the discount, the lines with the
// stock item names offered by the datalist, the note and the summary of its sums. The invoice's
// own fields name the draft member they keep (`data-draft`); a line's fields carry data
// attributes that the wiring reads back into that line, and Enter in them moves on to the next
// field (`data-form-line`) rather than recording the invoice.

import { html } from '../../../../core/html.js';
import * as T from '../../../../core/texts/accounting_purchases.js';
import { accActions, accCancelButton, accDateField, accField, accSaveButton } from '../shared.js';
import { invoiceSummaryText } from './lines.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { dialogCard } from '../../../shared/dialog_frame.js';

// A choice whose value the draft member `draft` ("name.member") keeps.
export function select(label, id, options, draft) {
  return html`
    <label class="acc-field">
      <span>${label}</span>
      <select id="${id}" data-draft="${draft}">${options}</select>
    </label>
  `;
}

export const option = (value, label, selected) =>
  html`<option value="${text(value)}" ${selected ? 'selected' : ''}>${label}</option>`;

function supplierOptions(purchases, chosen) {
  const answer = purchases.accounting.suppliers.answer;
  const suppliers = isRecord(answer) ? listOf(answer.suppliers).filter(isRecord) : [];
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

function warehouseOptions(purchases, chosen) {
  const warehouses = isRecord(purchases.answer)
    ? listOf(purchases.answer.warehouses).filter(isRecord)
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
  const input = (name, placeholder, list = null) => html`
    <input
      type="text"
      autocomplete="off"
      data-acc-inv-field="${name}"
      data-index="${index}"
      placeholder="${placeholder}"
      value="${text(line[name])}"
      ${list ? html`list="${list}"` : ''}
      aria-label="${placeholder}"
    >
  `;
  return html`
    <div class="acc-inv-line" data-acc-inv-line="${index}" data-form-line>
      ${input('name', T.LINE_NAME, 'acc-inv-names')}
      ${input('unit', T.LINE_UNIT)}
      ${input('grams', T.LINE_GRAMS)}
      ${input('quantity', T.LINE_QUANTITY)}
      ${input('unitPrice', T.LINE_PRICE)}
      <button
        type="button"
        class="ghost danger"
        data-acc-inv-remove="${index}"
        ${only ? 'disabled' : ''}
      >
        ${T.DELETE}
      </button>
    </div>
  `;
}

// The column titles over the lines: a filled field no longer shows its placeholder.
const LINE_TITLES = [T.LINE_NAME, T.LINE_UNIT, T.LINE_GRAMS, T.LINE_QUANTITY, T.LINE_PRICE];
const LINE_HEAD = html`
  <div class="acc-inv-line acc-inv-line-head" aria-hidden="true">
    ${LINE_TITLES.map((title) => html`<span>${title}</span>`)}
    <span></span>
  </div>
`;

export function invoiceDialog(purchases, draft) {
  const panel = purchases.panel;
  const lines = listOf(draft.lines);
  const names = listOf(purchases.items)
    .filter(isRecord)
    .map((item) => html`<option value="${text(item.name)}"></option>`);
  const suppliers = supplierOptions(purchases, text(draft.supplierId));
  const warehouses = warehouseOptions(purchases, text(draft.warehouseId));
  const content = html`
    <div class="acc-form">
      <div class="form-row">
        ${select(T.SUPPLIER, 'acc-inv-supplier', suppliers, 'accInvoice.supplierId')}
        ${accField(T.INVOICE_NO, 'acc-inv-no', draft.invoiceNo, T.OPTIONAL, html`data-draft="accInvoice.invoiceNo"`)}
      </div>
      <div class="form-row">
        ${select(T.WAREHOUSE, 'acc-inv-warehouse', warehouses, 'accInvoice.warehouseId')}
        ${accDateField(panel, 'purchases.draft.date', T.INVOICE_DATE, draft.date)}
      </div>
      ${accField(T.DISCOUNT_TOTAL, 'acc-inv-discount', draft.discount, T.ZERO_PLACEHOLDER, html`inputmode="numeric" data-draft="accInvoice.discount"`)}
    </div>
    <p class="acc-hint">${T.LINES_HINT}</p>
    <datalist id="acc-inv-names">${names}</datalist>
    <div class="acc-inv-lines">
      ${LINE_HEAD}
      ${lines.map((line, index) => lineRow(line, index, lines.length <= 1))}
    </div>
    <button type="button" class="ghost" data-acc-inv-add>${T.LINE_ADD}</button>
    <div class="acc-form acc-inv-foot">${accField(T.NOTES, 'acc-inv-note', draft.note, '', html`data-draft="accInvoice.note"`)}</div>
    <p class="acc-inv-summary" id="acc-inv-summary" aria-live="polite">${invoiceSummaryText(draft)}</p>
    ${accActions(accSaveButton(panel, 'acc-invoice-save', T.INVOICE_SAVE), accCancelButton())}
  `;
  return dialogCard({ title: T.INVOICE_NEW, content, wide: true });
}
