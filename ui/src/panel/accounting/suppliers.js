// The accounting section's suppliers: the list with its search and what the business owes each
// supplier, and the controller methods that add, change and delete a supplier.

import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import { persianDigits } from '../../core/digits.js';
import * as T from '../../core/texts/accounting_stock.js';
import { number, accLoadState, accMoney } from '../features/accounting/shared.js';
import { isRecord, listOf, text } from '../../core/values.js';

function suppliersOf(panel) {
  return isRecord(panel.accSuppliers) ? listOf(panel.accSuppliers.suppliers).filter(isRecord) : [];
}

function toolbar(panel) {
  const add = panel.accCap('supplierManage')
    ? html`<button type="button" class="primary" data-acc-sup-new>${icon('plus', 16)}<span>${T.SUP_NEW}</span></button>`
    : null;
  return html`<div class="acc-toolbar"><div class="acc-search"><input type="search" id="acc-sup-search" autocomplete="off" placeholder="${T.SUP_SEARCH_PLACEHOLDER}" value="${text(panel.accSupplierSearch)}"><button type="button" class="ghost" data-acc-sup-search>${T.SEARCH}</button></div>${add}</div>`;
}

function supplierRow(panel, supplier) {
  const id = text(supplier.id);
  const contact = [text(supplier.company), text(supplier.phone)]
    .filter((part) => part !== '')
    .join(T.COMMA_JOIN);
  const description = text(supplier.description);
  const small = description === '' ? contact : contact + T.DASH_JOIN + description;
  const buttons = panel.accCap('supplierManage')
    ? html`<span class="acc-inv-tools"><button type="button" class="ghost" data-acc-sup-edit="${id}">${T.EDIT}</button><button type="button" class="ghost danger" data-acc-sup-delete="${id}">${T.DELETE}</button></span>`
    : null;
  return html`<div class="acc-line" data-acc-sup-row="${id}"><div class="acc-line-main"><strong>${text(supplier.name)}</strong><small>${small}</small>${buttons}</div><div class="acc-line-side"><small>${T.SUP_PAYABLE}</small><strong>${accMoney(supplier.payable)}</strong></div></div>`;
}

export function renderSuppliersBody(panel) {
  const answer = panel.accSuppliers;
  if (!isRecord(answer))
    return html`${toolbar(panel)}${accLoadState(panel, 'suppliers', T.SUP_EMPTY)}`;
  const suppliers = suppliersOf(panel);
  const line =
    persianDigits(String(suppliers.length)) + T.SUP_COUNT_MIDDLE + accMoney(answer.total_payable);
  const list =
    suppliers.length === 0
      ? accLoadState(panel, 'suppliers', T.SUP_NONE_FOUND)
      : html`<div class="acc-list">${suppliers.map((supplier) => supplierRow(panel, supplier))}</div>`;
  return html`${toolbar(panel)}<p class="acc-count-line">${line}</p>${list}`;
}

export const emptySupplierDraft = () => ({
  id: 0,
  name: '',
  company: '',
  phone: '',
  description: '',
});

export const supplierMethods = {
  accFindSupplier(id) {
    return suppliersOf(this).find((supplier) => number(supplier.id) === number(id)) ?? null;
  },

  accOpenSupplier(id) {
    if (!this.accCap('supplierManage')) return;
    const supplier = number(id) === 0 ? null : this.accFindSupplier(id);
    this.accSupplierDraft = supplier
      ? {
          id: number(supplier.id),
          name: text(supplier.name),
          company: text(supplier.company),
          phone: text(supplier.phone),
          description: text(supplier.description),
        }
      : emptySupplierDraft();
    this.modal = 'acc-supplier';
    this.rerender();
  },

  async accSaveSupplier() {
    const draft = this.accSupplierDraft;
    if (!this.accCap('supplierManage') || !isRecord(draft)) return false;
    if (text(draft.name).trim() === '') {
      this.host?.toast?.(T.SUP_REQUIRED, 'error');
      return false;
    }
    return this.accSubmit(() => this.postAccSupplierSave(draft), T.SUP_SAVED, 'suppliers');
  },

  accDeleteSupplier(id) {
    if (!this.accCap('supplierManage')) return;
    const supplier = this.accFindSupplier(id);
    const supplierId = number(id);
    this.accConfirmDelete(
      T.SUP_DELETE_TITLE,
      T.SUP_DELETE_PREFIX + text(supplier?.name) + T.SUP_DELETE_SUFFIX,
      () => this.postAccSupplierDelete(supplierId),
      T.SUP_DELETED,
      'suppliers',
    );
  },
};
