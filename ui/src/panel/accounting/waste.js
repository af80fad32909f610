// The accounting section's waste: the list of recorded waste with its reason and date filters,
// the controller methods that record and delete waste, and the preview of the waste dialog,
// which tells the stock and the estimated cost of what is being recorded.

import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import { persianDigits } from '../../core/digits.js';
import * as T from '../../core/texts/accounting_stock.js';
import { decimalFrom } from '../shared/amounts.js';
import {
  number,
  count,
  accDateField,
  accLoadState,
  accMoney,
  accQty,
} from '../features/accounting/shared.js';
import { jalaliToday } from '../features/accounting/calendar.js';
import { quantityWithUnit } from './inventory.js';
import { isRecord, listOf, text } from '../../core/values.js';

// The waste reasons of the answer as [key, label] pairs, in the server's order.
export function wasteReasons(panel) {
  const reasons = isRecord(panel.accWaste) ? panel.accWaste.reasons : null;
  return isRecord(reasons) ? Object.entries(reasons).map(([key, label]) => [key, text(label)]) : [];
}

export const emptyWasteFilter = () => ({ reason: '', from: '', to: '' });

function toolbar(panel) {
  const filter = isRecord(panel.accWasteFilter) ? panel.accWasteFilter : emptyWasteFilter();
  const options = wasteReasons(panel).map(
    ([key, label]) =>
      html`<option value="${key}" ${key === text(filter.reason) ? 'selected' : ''}>${label}</option>`,
  );
  const add = panel.accCap('wasteRegister')
    ? html`<button type="button" class="primary" data-acc-waste-new>${icon('plus', 16)}<span>${T.WASTE_NEW}</span></button>`
    : null;
  return html`<div class="acc-toolbar"><div class="acc-filters"><label class="acc-field"><span>${T.WASTE_REASON_FILTER}</span><select id="acc-waste-reason-filter"><option value="">${T.WASTE_ALL_REASONS}</option>${options}</select></label>${accDateField(panel, 'wasteFrom', T.DATE_FROM, filter.from)}${accDateField(panel, 'wasteTo', T.DATE_TO, filter.to)}<button type="button" class="ghost acc-apply" data-acc-waste-apply>${T.APPLY}</button></div>${add}</div><p class="acc-note">${T.WASTE_NOTE}</p>`;
}

function wasteRow(panel, entry) {
  const remove = panel.accCap('inventoryManage')
    ? html`<button type="button" class="ghost danger" data-acc-waste-delete="${text(entry.id)}">${T.DELETE}</button>`
    : null;
  const note = text(entry.note);
  return html`<div class="acc-line" data-acc-waste-row="${text(entry.id)}"><div class="acc-line-main"><strong>${text(entry.item_name)}${T.DASH_JOIN}${text(entry.reason_label)}</strong>${note === '' ? null : html`<small>${note}</small>`}<small>${persianDigits(text(entry.date))}${T.UNIT_COST_MIDDLE}${accMoney(entry.unit_cost)}</small></div><div class="acc-line-side"><span>${quantityWithUnit(entry.qty, entry.item_unit)}${T.COMMA_JOIN}${accMoney(entry.amount)}</span>${remove}</div></div>`;
}

export function renderWasteBody(panel) {
  const answer = panel.accWaste;
  if (!isRecord(answer))
    return html`${toolbar(panel)}${accLoadState(panel, 'waste', T.WASTE_EMPTY)}`;
  const summary = isRecord(answer.summary) ? answer.summary : {};
  const line =
    count(summary.count) +
    T.WASTE_COUNT_MIDDLE +
    accQty(summary.qty) +
    T.WASTE_AMOUNT_MIDDLE +
    accMoney(summary.amount);
  const totals = listOf(answer.reason_totals)
    .filter(isRecord)
    .map(
      (total) =>
        text(total.label) +
        T.LABEL_JOIN +
        accMoney(total.amount) +
        T.OPEN_PAREN +
        count(total.count) +
        T.CLOSE_PAREN,
    );
  const entries = listOf(answer.items).filter(isRecord);
  const list =
    entries.length === 0
      ? accLoadState(panel, 'waste', T.WASTE_NONE_IN_RANGE)
      : html`<div class="acc-list">${entries.map((entry) => wasteRow(panel, entry))}</div>`;
  return html`${toolbar(panel)}<p class="acc-count-line">${line}<br><small class="muted">${totals.join(T.COMMA_JOIN)}</small></p>${list}`;
}

// The stock items the waste dialog offers: the inventory answer's, else the purchase invoice's.
export function wasteItemChoices(panel) {
  if (isRecord(panel.accInventory)) return listOf(panel.accInventory.items).filter(isRecord);
  return listOf(panel.accInvoiceItems).filter(isRecord);
}

// The preview's text for the draft: the chosen item's stock and average cost and, for a
// quantity above 0, the estimated cost of the waste. Null when an item is chosen but unknown.
export function wastePreviewText(panel, draft) {
  if (number(draft?.itemId) === 0) return T.PREVIEW_NO_ITEM;
  const item = panel.accFindItem(draft.itemId);
  if (!item) return null;
  const qty = decimalFrom(draft.qty);
  const base =
    T.PREVIEW_STOCK +
    quantityWithUnit(item.quantity, item.unit) +
    T.PREVIEW_COST_MIDDLE +
    accMoney(item.unit_cost);
  return qty > 0 ? base + T.PREVIEW_ESTIMATE_MIDDLE + accMoney(qty * number(item.unit_cost)) : base;
}

export const wasteMethods = {
  async accOpenWaste() {
    if (!this.accCap('wasteRegister')) return;
    const first = wasteReasons(this)[0];
    this.accWasteDraft = {
      itemId: 0,
      qty: '',
      date: jalaliToday(this.accNow()),
      reason: first ? first[0] : 'spoiled',
      note: '',
    };
    this.modal = 'acc-waste';
    this.rerender();
    // The stock the dialog shows and weighs the waste against is the current one: an answer
    // from before a change of stock loads afresh.
    if (!isRecord(this.accInventory) || !this.accLoaded.has('inventory')) {
      await this.accLoad('inventory');
      this.rerender();
    }
  },

  async accSaveWaste() {
    const draft = this.accWasteDraft;
    if (!this.accCap('wasteRegister') || !isRecord(draft)) return false;
    if (number(draft.itemId) === 0 || !(decimalFrom(draft.qty) > 0)) {
      this.host?.toast?.(T.WASTE_REQUIRED, 'error');
      return false;
    }
    if (text(draft.reason) === '') {
      this.host?.toast?.(T.WASTE_REASON_REQUIRED, 'error');
      return false;
    }
    const send = async () => {
      const saved = await this.accSubmit(
        () =>
          this.postAccWasteRegister({
            itemId: number(draft.itemId),
            qty: draft.qty,
            reason: draft.reason,
            date: draft.date,
            note: draft.note,
          }),
        T.WASTE_SAVED,
        'waste',
      );
      // The stock fell: the inventory loads afresh when it is shown or weighed next.
      if (saved) this.accLoaded.delete('inventory');
      return saved;
    };
    if (this.accAskShortfall(draft.itemId, decimalFrom(draft.qty), 'acc-waste', send)) return false;
    return send();
  },

  accDeleteWaste(id) {
    if (!this.accCap('inventoryManage')) return;
    const movementId = number(id);
    this.accConfirmDelete(
      T.WASTE_DELETE_TITLE,
      T.WASTE_DELETE_MESSAGE,
      async () => {
        await this.postAccWasteDelete(movementId);
        this.accLoaded.delete('inventory'); // the stock came back
      },
      T.WASTE_DELETED,
      'waste',
    );
  },
};
