// The inventory's server paths: the stock item list, an item saved or deleted, a stock movement
// (in, out or by count) and an item's movements. Each takes the values of its form (typed texts
// or numbers) and builds the body members the server reads; whether the user may send it is the
// calling action's concern.

import { request, read } from '../../../shared/relay.js';
import { wholeFrom, decimalFrom } from '../../../shared/amounts.js';
import { asciiDigits } from '../../../../core/digits.js';
import { text } from '../../../../core/values.js';

const trimmed = (value) => text(value).trim();
const numberOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

// The search goes to the server in the ASCII digits it stores and matches, however it was typed.
export function fetchInventory({ search, category } = {}) {
  return read('/accounting/inventory/list', {
    search: asciiDigits(text(search)),
    category: text(category),
  });
}

// A stock item's save body from its form's values.
export function stockItemBody(values) {
  return {
    id: numberOf(values?.id),
    name: trimmed(values?.name),
    unit: trimmed(values?.unit),
    category: trimmed(values?.category),
    grams_per_unit: decimalFrom(values?.gramsPerUnit),
    reorder_level: decimalFrom(values?.reorderLevel),
    notes: trimmed(values?.notes),
  };
}

// A stock item's save body from the item as the list gives it.
export const stockItemFields = (item) =>
  stockItemBody({
    ...item,
    gramsPerUnit: String(item?.grams_per_unit ?? ''),
    reorderLevel: String(item?.reorder_level ?? ''),
  });

export function saveItem(values, write) {
  return request('/accounting/inventory/save', stockItemBody(values), write);
}

export function deleteItem(id, write) {
  return request('/accounting/inventory/delete', { id }, write);
}

export function moveStock(values, write) {
  return request(
    '/accounting/inventory/stock',
    {
      item_id: values?.itemId,
      mode: values?.mode,
      amount: decimalFrom(values?.amount),
      unit_price: wholeFrom(values?.unitPrice),
      note: text(values?.note),
    },
    write,
  );
}

export function fetchMovements(itemId) {
  return read('/accounting/inventory/movements', { item_id: itemId });
}
