// The inventory's dialogs, drawn by the panel's modal layer from the inventory's drafts: the
// stock item form, a stock movement (in, out or by count) and an item's movements. Each field
// names the draft member it keeps (`data-draft`).

import { html } from '../../../../core/html.js';
import { persianDigits } from '../../../../core/digits.js';
import { serverDateLabel } from '../../../../core/dates.js';
import * as T from '../../../../core/texts/accounting_stock.js';
import {
  number,
  accActions,
  accCancelButton,
  accCloseButton,
  accField,
  accMoney,
  accQty,
  accSaveButton,
} from '../shared.js';
import { itemStockLine, quantityWithUnit } from './stock.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { dialogCard } from '../../../shared/dialog_frame.js';

function itemDialog(inventory, draft) {
  const panel = inventory.panel;
  const title = number(draft.id) === 0 ? T.ITEM_NEW_TITLE : T.ITEM_EDIT_TITLE;
  const decimal = (member) => html`inputmode="decimal" data-draft="accItem.${member}"`;
  const keeps = (member) => html`data-draft="accItem.${member}"`;
  return dialogCard({
    title,
    content: html`
      <div class="acc-form">
        ${accField(T.ITEM_NAME, 'acc-item-name', draft.name, T.ITEM_NAME_PLACEHOLDER, keeps('name'))}
        ${accField(T.ITEM_UNIT, 'acc-item-unit', draft.unit, T.ITEM_UNIT_PLACEHOLDER, keeps('unit'))}
        ${accField(T.ITEM_CATEGORY, 'acc-item-category', draft.category, T.ITEM_CATEGORY_PLACEHOLDER, keeps('category'))}
        ${accField(T.ITEM_GRAMS, 'acc-item-grams', text(draft.grams), T.ITEM_GRAMS_PLACEHOLDER, decimal('grams'))}
        ${accField(T.ITEM_REORDER, 'acc-item-reorder', text(draft.reorder), T.ITEM_REORDER_PLACEHOLDER, decimal('reorder'))}
        ${accField(T.NOTES, 'acc-item-notes', draft.notes, T.OPTIONAL, keeps('notes'))}
      </div>
      ${accActions(accSaveButton(panel, 'acc-item-save', T.SAVE), accCancelButton())}
    `,
  });
}

const STOCK_MODES = [
  ['in', T.MODE_IN],
  ['out', T.MODE_OUT],
  ['adjust', T.STOCK_ADJUST],
];

function stockDialog(inventory, draft) {
  const panel = inventory.panel;
  const item = inventory.findItem(draft.itemId);
  const segments = STOCK_MODES.map(([mode, label]) => {
    const active = mode === draft.mode;
    return html`
      <button
        type="button"
        class="acc-seg-btn${active ? ' active' : ''}"
        aria-pressed="${active ? 'true' : 'false'}"
        data-acc-stock-mode="${mode}"
      >${label}</button>
    `;
  });
  const adjust = draft.mode === 'adjust';
  const amount = accField(
    adjust ? T.ADJUST_AMOUNT : T.AMOUNT,
    'acc-stock-amount',
    draft.amount,
    adjust ? T.ADJUST_PLACEHOLDER : T.AMOUNT_PLACEHOLDER,
    html`inputmode="decimal" data-draft="accStock.amount"`,
  );
  const price =
    draft.mode === 'out'
      ? null
      : accField(
          T.STOCK_PRICE,
          'acc-stock-price',
          draft.price,
          T.STOCK_PRICE_PLACEHOLDER,
          html`inputmode="numeric" data-draft="accStock.price"`,
        );
  return dialogCard({
    title: T.STOCK_TITLE,
    content: html`
      <p class="acc-note">${itemStockLine(item)}</p>
      <div class="acc-seg">${segments}</div>
      <div class="acc-form">
        ${amount}
        ${price}
        ${accField(T.STOCK_NOTE, 'acc-stock-note', draft.note, '', html`data-draft="accStock.note"`)}
      </div>
      ${accActions(accSaveButton(panel, 'acc-stock-save', T.STOCK_SAVE), accCancelButton())}
    `,
  });
}

function movementRow(movement, unit) {
  const change = number(movement.qty_change);
  const details = [text(movement.reason), text(movement.note)].filter((part) => part !== '');
  return html`
    <div class="acc-line">
      <div class="acc-line-main">
        <strong>${text(movement.type_label)}</strong>
        ${details.map((part) => html`<small>${part}</small>`)}
        <small>${persianDigits(serverDateLabel(movement.date, true))}</small>
      </div>
      <div class="acc-line-side">
        <span class="${change < 0 ? 'bad' : 'ok'}">${quantityWithUnit(change, unit)}</span>
        <small>
          ${T.BALANCE_PREFIX}${accQty(movement.balance_after)}${T.UNIT_COST_MIDDLE}${accMoney(movement.unit_cost)}
        </small>
      </div>
    </div>
  `;
}

function movementsDialog(inventory) {
  const answer = inventory.movements;
  let content;
  if (!isRecord(answer)) {
    content = html`<div class="acc-empty">${T.LOADING}</div>`;
  } else {
    const item = isRecord(answer.item) ? answer.item : {};
    const movements = listOf(answer.movements).filter(isRecord);
    const list =
      movements.length === 0
        ? html`<div class="acc-empty">${T.MOVEMENTS_EMPTY}</div>`
        : html`
            <div class="acc-list">
              ${movements.map((movement) => movementRow(movement, item.unit))}
            </div>
          `;
    content = html`
      <p class="acc-note">${itemStockLine(item)}</p>
      ${list}
    `;
  }
  return dialogCard({
    title: T.MOVEMENTS_TITLE,
    content: html`${content}${accActions(accCloseButton())}`,
  });
}

// The inventory's dialogs for the modal layer: key, the draft that must be present, drawing.
// The drafts outlive their dialogs: a refused save keeps them, and each opening makes a fresh one.
export const INVENTORY_DIALOGS = [
  { key: 'acc-item', draft: (inventory) => inventory.itemDraft, draw: itemDialog },
  { key: 'acc-stock', draft: (inventory) => inventory.stockDraft, draw: stockDialog },
  { key: 'acc-movements', draft: (inventory) => inventory.movementsFor, draw: movementsDialog },
];
