// The accounting section's inventory: the stock item list under its search and category, the
// item form, stock movements in, out and by count, an item's movements and the deletion of an
// item. It owns the list's answer and filters and the drafts of its dialogs, which outlive the
// dialogs (a refused save keeps them; each opening makes a fresh one). The waste and the
// purchase invoice weigh and name their stock items through it.

import { listOf, isRecord } from '../../../../core/values.js';
import { number } from '../shared.js';
import { AccountingSection } from '../section.js';
import * as requests from './requests.js';
import { renderInventoryBody } from './view.js';
import { INVENTORY_DIALOGS } from './dialogs.js';
import { bindInventory } from './wiring.js';
import { declareDraft } from '../../../../app/drafts.js';
import {
  askShortfall,
  deleteItem,
  emptyItemDraft,
  emptyStockDraft,
  loadMovements,
  openItem,
  openStock,
  saveItem,
  saveStock,
} from './actions.js';

declareDraft('accItem', emptyItemDraft());
declareDraft('accStock', emptyStockDraft());

export class InventorySection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'inventory');
    // The server paths, as functions of the values they send.
    this.requests = requests;
    this.search = '';
    this.category = '';
    // The dialogs' drafts once opened: each opening begins its declared draft anew.
    this.itemDraft = null;
    this.stockDraft = null;

    // An item's movements as the server gave them, and the item they belong to while their
    // dialog is open.
    this.movements = null;
    this.movementsFor = null;
    this.dialogs = INVENTORY_DIALOGS;
  }

  fetch() {
    return this.requests.fetchInventory({ search: this.search, category: this.category });
  }

  // The stock items of the answer (none before one).
  items() {
    return isRecord(this.answer) ? listOf(this.answer.items) : [];
  }

  // An item by id: from the inventory's answer, else from the purchase invoice's item list.
  findItem(id) {
    const wanted = number(id);
    const same = (item) => isRecord(item) && number(item.id) === wanted;
    return this.items().find(same) ?? listOf(this.accounting.purchases.items).find(same) ?? null;
  }

  askShortfall(itemId, qty, back, send) {
    return askShortfall(this, itemId, qty, back, send);
  }

  openItem(id) {
    openItem(this, id);
  }

  saveItem() {
    return saveItem(this);
  }

  deleteItem(id) {
    deleteItem(this, id);
  }

  openStock(id, mode = 'in') {
    openStock(this, id, mode);
  }

  saveStock() {
    return saveStock(this);
  }

  loadMovements(id) {
    return loadMovements(this, id);
  }

  body() {
    return renderInventoryBody(this);
  }

  bind(root) {
    bindInventory(this, root);
  }
}
