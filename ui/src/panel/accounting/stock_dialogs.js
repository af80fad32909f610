// The supplier form, drawn by the panel's modal layer from its draft. The fields carry fixed ids
// that the binders read back into the draft.

import { html } from '../../core/html.js';
import * as T from '../../core/texts/accounting_stock.js';
import {
  number,
  accActions,
  accCancelButton,
  accField,
  accModal,
  accSaveButton,
} from '../features/accounting/shared.js';

function supplierDialog(panel, draft) {
  const title = number(draft.id) === 0 ? T.SUP_NEW : T.SUP_EDIT_TITLE;
  return accModal({
    title,
    content: html`<div class="acc-form">${accField(T.SUP_NAME, 'acc-supplier-name', draft.name, T.SUP_NAME_PLACEHOLDER)}${accField(T.SUP_COMPANY, 'acc-supplier-company', draft.company, T.OPTIONAL)}${accField(T.SUP_PHONE, 'acc-supplier-phone', draft.phone, T.SUP_PHONE_PLACEHOLDER, html`inputmode="tel"`)}${accField(T.NOTES, 'acc-supplier-desc', draft.description, T.OPTIONAL)}</div>${accActions(accSaveButton(panel, 'acc-supplier-save', T.SAVE), accCancelButton())}`,
  });
}

// The supplier form for the modal layer: key, the draft that must be present, drawing.
export const ACC_STOCK_DIALOGS = [
  { key: 'acc-supplier', draft: 'accSupplierDraft', draw: supplierDialog },
];
