// The accounting section's waste: the list of recorded waste under its reason and date filters,
// and the dialog that records waste, whose preview tells the stock and the estimated cost of
// what is being recorded. It owns the list's answer, its filter and the dialog's draft, which
// outlives the dialog. The stock items it offers and weighs come from the inventory.

import * as T from '../../../../core/texts/accounting_stock.js';
import { decimalFrom } from '../../../shared/amounts.js';
import { number, accMoney } from '../shared.js';
import { AccountingSection } from '../section.js';
import { quantityWithUnit } from '../inventory/stock.js';
import * as requests from './requests.js';
import { emptyWasteFilter, renderWasteBody } from './view.js';
import { WASTE_DIALOGS } from './dialogs.js';
import { bindWaste } from './wiring.js';
import { deleteWaste, openWaste, saveWaste } from './actions.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { declareDraft } from '../../../../app/drafts.js';

// The filter's dates, each reloading the list when picked or cleared.
const FILTER_DATES = ['filter.from', 'filter.to'];

declareDraft('accWaste', { itemId: '0', qty: '', date: '', reason: '', note: '' });

export class WasteSection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'waste');
    // The server paths, as functions of the values they send.
    this.requests = requests;
    this.filter = emptyWasteFilter();
    // The dialog's draft once opened: each opening begins the declared draft anew. The item is
    // the chosen option's value, its id.
    this.draft = null;
    this.dialogs = WASTE_DIALOGS;
  }

  fetch() {
    return this.requests.fetchWaste(isRecord(this.filter) ? this.filter : {});
  }

  isFilterDate(path) {
    return FILTER_DATES.includes(path);
  }

  // The waste reasons of the answer as [key, label] pairs, in the server's order.
  reasons() {
    const reasons = isRecord(this.answer) ? this.answer.reasons : null;
    return isRecord(reasons)
      ? Object.entries(reasons).map(([key, label]) => [key, text(label)])
      : [];
  }

  // The stock items the dialog offers: the inventory's answer, else the purchase invoice's.
  itemChoices() {
    const stock = this.accounting.inventory.answer;
    if (isRecord(stock)) return listOf(stock.items).filter(isRecord);
    return listOf(this.accounting.purchases.items).filter(isRecord);
  }

  // The preview's text for the draft: the chosen item's stock and average cost and, for a
  // quantity above 0, the estimated cost of the waste. Null when an item is chosen but unknown.
  previewText(draft) {
    if (number(draft?.itemId) === 0) return T.PREVIEW_NO_ITEM;
    const item = this.accounting.inventory.findItem(draft.itemId);
    if (!item) return null;
    const qty = decimalFrom(draft.qty);
    const base =
      T.PREVIEW_STOCK +
      quantityWithUnit(item.quantity, item.unit) +
      T.PREVIEW_COST_MIDDLE +
      accMoney(item.unit_cost);
    return qty > 0
      ? base + T.PREVIEW_ESTIMATE_MIDDLE + accMoney(qty * number(item.unit_cost))
      : base;
  }

  openWaste() {
    return openWaste(this);
  }

  saveWaste() {
    return saveWaste(this);
  }

  deleteWaste(id) {
    deleteWaste(this, id);
  }

  body() {
    return renderWasteBody(this);
  }

  bind(root) {
    bindWaste(this, root);
  }
}
