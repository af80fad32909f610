// The suppliers' body (the search, the new supplier button, the count line with what the
// business owes in all, and one row per supplier with what it is owed) and the supplier form's
// dialog, whose fields name the draft members they keep (`data-draft`).

import { html } from '../../../../core/html.js';
import { icon } from '../../../../core/icons.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_stock.js';
import {
  number,
  accActions,
  accCancelButton,
  accField,
  accMoney,
  accSaveButton,
} from '../shared.js';
import { isRecord, text } from '../../../../core/values.js';
import { dialogCard } from '../../../shared/dialog_frame.js';

function toolbar(suppliers) {
  const add = suppliers.accounting.can('supplierManage')
    ? html`
        <button type="button" class="primary" data-acc-sup-new>
          ${icon('plus', 16)}
          <span>${T.SUP_NEW}</span>
        </button>
      `
    : null;
  return html`
    <div class="acc-toolbar">
      <div class="acc-search">
        <input
          type="search"
          id="acc-sup-search"
          autocomplete="off"
          placeholder="${T.SUP_SEARCH_PLACEHOLDER}"
          value="${text(suppliers.search)}"
        >
        <button type="button" class="ghost" data-acc-sup-search>${T.SEARCH}</button>
      </div>
      ${add}
    </div>
  `;
}

function supplierRow(suppliers, supplier) {
  const id = text(supplier.id);
  const contact = [text(supplier.company), persianDigits(text(supplier.phone))]
    .filter((part) => part !== '')
    .join(T.COMMA_JOIN);
  const description = text(supplier.description);
  const small = description === '' ? contact : contact + T.DASH_JOIN + description;
  const buttons = suppliers.accounting.can('supplierManage')
    ? html`
        <span class="acc-inv-tools">
          <button type="button" class="ghost" data-acc-sup-edit="${id}">${T.EDIT}</button>
          <button type="button" class="ghost danger" data-acc-sup-delete="${id}">${T.DELETE}</button>
        </span>
      `
    : null;
  return html`
    <div class="acc-line" data-acc-sup-row="${id}">
      <div class="acc-line-main">
        <strong>${text(supplier.name)}</strong>
        <small>${small}</small>
        ${buttons}
      </div>
      <div class="acc-line-side">
        <small>${T.SUP_PAYABLE}</small>
        <strong>${accMoney(supplier.payable)}</strong>
      </div>
    </div>
  `;
}

export function renderSuppliersBody(suppliers) {
  const answer = suppliers.answer;
  if (!isRecord(answer)) return html`${toolbar(suppliers)}${suppliers.loadState(T.SUP_EMPTY)}`;
  const list = suppliers.list();
  const line =
    persianDigits(String(list.length)) + T.SUP_COUNT_MIDDLE + accMoney(answer.total_payable);
  const rows =
    list.length === 0
      ? suppliers.loadState(T.SUP_NONE_FOUND)
      : html`
          <div class="acc-list">
            ${list.map((supplier) => supplierRow(suppliers, supplier))}
          </div>
        `;
  return html`
    ${toolbar(suppliers)}
    <p class="acc-count-line">${line}</p>
    ${rows}
  `;
}

export function supplierDialog(suppliers, draft) {
  const title = number(draft.id) === 0 ? T.SUP_NEW : T.SUP_EDIT_TITLE;
  const phone = accField(
    T.SUP_PHONE,
    'acc-supplier-phone',
    draft.phone,
    T.SUP_PHONE_PLACEHOLDER,
    html`inputmode="tel" data-draft="accSupplier.phone"`,
  );
  return dialogCard({
    title,
    content: html`
      <div class="acc-form">
        ${accField(T.SUP_NAME, 'acc-supplier-name', draft.name, T.SUP_NAME_PLACEHOLDER, html`data-draft="accSupplier.name"`)}
        ${accField(T.SUP_COMPANY, 'acc-supplier-company', draft.company, T.OPTIONAL, html`data-draft="accSupplier.company"`)}
        ${phone}
        ${accField(T.NOTES, 'acc-supplier-desc', draft.description, T.OPTIONAL, html`data-draft="accSupplier.description"`)}
      </div>
      ${accActions(accSaveButton(suppliers.panel, 'acc-supplier-save', T.SAVE), accCancelButton())}
    `,
  });
}
