// The waste dialog, drawn by the panel's modal layer from the waste's draft: the stock item with
// its stock, the preview of what is being recorded, the amount and date, the reason and a note.
// Each field names the draft member it keeps (`data-draft`); the wiring redraws the preview.

import { html } from '../../../../core/html.js';
import * as T from '../../../../core/texts/accounting_stock.js';
import {
  number,
  accActions,
  accCancelButton,
  accDateField,
  accField,
  accSaveButton,
} from '../shared.js';
import { quantityWithUnit } from '../inventory/stock.js';
import { text } from '../../../../core/values.js';
import { dialogCard } from '../../../shared/dialog_frame.js';

function wasteDialog(waste, draft) {
  const panel = waste.panel;
  const chosen = number(draft.itemId);
  const items = waste.itemChoices().map(
    (item) => html`
      <option value="${text(item.id)}" ${number(item.id) === chosen ? 'selected' : ''}>
        ${text(item.name)}${T.OPEN_PAREN}${quantityWithUnit(item.quantity, item.unit)}${T.CLOSE_PAREN}
      </option>
    `,
  );
  const reasons = waste.reasons().map(
    ([key, label]) => html`
      <option value="${key}" ${key === text(draft.reason) ? 'selected' : ''}>${label}</option>
    `,
  );
  const preview = waste.previewText(draft) ?? T.PREVIEW_NO_ITEM;
  const qty = accField(
    T.AMOUNT,
    'acc-waste-qty',
    draft.qty,
    T.WASTE_QTY_PLACEHOLDER,
    html`inputmode="decimal" data-draft="accWaste.qty"`,
  );
  return dialogCard({
    title: T.WASTE_TITLE,
    content: html`
      <div class="acc-form">
        <label class="acc-field">
          <span>${T.WASTE_ITEM}</span>
          <select id="acc-waste-item" data-draft="accWaste.itemId">
            <option value="0">${T.WASTE_ITEM_NONE}</option>
            ${items}
          </select>
        </label>
        <p class="acc-hint" id="acc-waste-preview" aria-live="polite">${preview}</p>
        <div class="form-row">
          ${qty}
          ${accDateField(panel, 'waste.draft.date', T.DATE, draft.date)}
        </div>
        <label class="acc-field">
          <span>${T.WASTE_REASON}</span>
          <select id="acc-waste-reason" data-draft="accWaste.reason">${reasons}</select>
        </label>
        ${accField(T.NOTES, 'acc-waste-note', draft.note, T.OPTIONAL, html`data-draft="accWaste.note"`)}
      </div>
      ${accActions(accSaveButton(panel, 'acc-waste-save', T.WASTE_NEW), accCancelButton())}
    `,
  });
}

// The waste's dialog for the modal layer: key, the draft that must be present, drawing. The
// draft outlives the dialog: a refused save keeps it, and each opening makes a fresh one.
export const WASTE_DIALOGS = [
  { key: 'acc-waste', draft: (waste) => waste.draft, draw: wasteDialog },
];
