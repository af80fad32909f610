// The accounting section's requests, one method per path like the panel's other requests
// (requests.js): `fetch…` reads, `post…` changes. Each takes the values of its form (typed
// texts or numbers) and builds the body members the server reads; whether the user may send
// it (the section's view rule, the capability of a save) is the calling action's concern.

import { asciiDigits } from '../core/digits.js';
import { wholeFrom, decimalFrom } from './shared/amounts.js';
import { text } from '../core/values.js';

const trimmed = (value) => text(value).trim();
// What a person typed to search by or to dial: Persian and Arabic-Indic digits go to the server
// as the ASCII digits it stores and matches.
const typedDigits = (value) => asciiDigits(text(value));
const numberOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

export const accountingRequestMethods = {
  // Inventory, stock movements and waste.
  fetchAccInventory({ search, category } = {}) {
    return this.request('/accounting/inventory/list', {
      search: typedDigits(search),
      category: text(category),
    });
  },

  postAccInventorySave(values) {
    return this.request('/accounting/inventory/save', {
      id: numberOf(values?.id),
      name: trimmed(values?.name),
      unit: trimmed(values?.unit),
      category: trimmed(values?.category),
      grams_per_unit: decimalFrom(values?.gramsPerUnit),
      reorder_level: decimalFrom(values?.reorderLevel),
      notes: trimmed(values?.notes),
    });
  },

  postAccInventoryDelete(id) {
    return this.request('/accounting/inventory/delete', { id });
  },

  postAccStock(values) {
    return this.request('/accounting/inventory/stock', {
      item_id: values?.itemId,
      mode: values?.mode,
      amount: decimalFrom(values?.amount),
      unit_price: wholeFrom(values?.unitPrice),
      note: text(values?.note),
    });
  },

  fetchAccMovements(itemId) {
    return this.request('/accounting/inventory/movements', { item_id: itemId });
  },

  fetchAccWaste({ reason, from, to } = {}) {
    return this.request('/accounting/waste/list', {
      reason: text(reason),
      from: text(from),
      to: text(to),
    });
  },

  postAccWasteRegister(values) {
    return this.request('/accounting/waste/register', {
      item_id: values?.itemId,
      qty: decimalFrom(values?.qty),
      reason: text(values?.reason),
      date: text(values?.date),
      note: text(values?.note),
    });
  },

  postAccWasteDelete(movementId) {
    return this.request('/accounting/waste/delete', { movement_id: movementId });
  },
};
