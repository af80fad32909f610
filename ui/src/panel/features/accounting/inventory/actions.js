// What the inventory's buttons do: the item form opened and saved, an item deleted behind its
// confirmation, a stock movement opened and saved (a take-out beyond the stock on hand asked
// about first) and an item's movements fetched into their dialog. Every change goes to the
// server; a refused request leaves its dialog and draft as they were, so the user may correct
// and retry. Each takes the inventory sub-section.

import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_stock.js';
import { decimalFrom } from '../../../shared/amounts.js';
import { refuse } from '../../../shared/busy.js';
import { number } from '../shared.js';
import { confirmDeletion, submitDialog } from '../saving.js';
import { shortfallMessage, stockShortfall } from './stock.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { restartDraft } from '../../../../app/drafts.js';
import { takeNewerCopy, valuesCopy } from '../../../shared/newer_copy.js';

// A number as its dialog field shows it (Persian digits), empty for 0: the draft holds what the
// field shows, so a redraw never changes it.
const fieldText = (value) => (number(value) === 0 ? '' : persianDigits(String(number(value))));

export const emptyStockDraft = () => ({ itemId: 0, mode: 'in', amount: '', price: '', note: '' });

export const emptyItemDraft = () => ({
  id: 0,
  name: '',
  unit: '',
  category: '',
  grams: '',
  reorder: '',
  notes: '',
});

// Taking `qty` of an item out beyond its stock on hand asks first, naming the shortfall. The
// confirmation's button returns to the dialog `back` and sends from there (`send`), so a refusal
// keeps that dialog and its draft; declining returns to it with what was typed, nothing sent.
// False when the stock covers it or the item is not known: nothing was asked.
export function askShortfall(inventory, itemId, qty, back, send) {
  const panel = inventory.panel;
  const item = inventory.findItem(itemId);
  const missing = item ? stockShortfall(item, qty) : 0;
  if (!(missing > 0)) return false;
  panel.openConfirm({
    title: T.SHORTFALL_TITLE,
    message: shortfallMessage(item, qty, missing),
    label: T.SHORTFALL_CONFIRM,
    danger: false,
    back,
    run: async () => {
      panel.confirmDraft = null;
      panel.modal = back;
      await send();
    },
  });
  panel.rerender();
  return true;
}

export function openItem(inventory, id) {
  if (!inventory.accounting.can('inventoryManage')) return;
  const item = number(id) === 0 ? null : inventory.findItem(id);
  // The item as the form took it in: its save is based on it.
  inventory.itemSeen = item ? inventory.requests.stockItemFields(item) : null;
  inventory.itemDraft = restartDraft('accItem', item ? itemValues(item) : {});
  inventory.itemOpened = valuesCopy(inventory.itemDraft);
  inventory.panel.modal = 'acc-item';
  inventory.panel.rerender();
}

export async function saveItem(inventory) {
  const draft = inventory.itemDraft;
  if (!inventory.accounting.can('inventoryManage') || !isRecord(draft)) return false;
  if (text(draft.name).trim() === '' || text(draft.unit).trim() === '') {
    return refuse(inventory.panel, T.ITEM_REQUIRED);
  }
  return submitDialog(
    inventory.accounting,
    (write) =>
      inventory.requests.saveItem(
        {
          id: draft.id,
          name: draft.name,
          unit: draft.unit,
          category: draft.category,
          gramsPerUnit: draft.grams,
          reorderLevel: draft.reorder,
          notes: draft.notes,
        },
        write,
      ),
    T.ITEM_SAVED,
    inventory.key,
    {
      key: JSON.stringify(['stock-item', { ...draft }]),
      basis: itemBasis(inventory, number(draft.id)),
    },
  );
}

// A stock item as the form's members.
const itemValues = (item) => ({
  id: number(item.id),
  name: text(item.name),
  unit: text(item.unit),
  category: text(item.category),
  grams: fieldText(item.grams_per_unit),
  reorder: fieldText(item.reorder_level),
  notes: text(item.notes),
});

// An item edit's basis: the item as the form took it in, read again from the whole list.
// Stopped by a change of a field she changed too, the form takes the newer copy beside what she
// typed (shared/newer_copy.js).
function itemBasis(inventory, id) {
  const seen = inventory.itemSeen;
  if (id === 0 || number(seen?.id) !== id) return undefined;
  let fresh = null;
  return {
    seen,
    read: async () => {
      fresh = await itemNow(inventory, id, (item) => item);
      return fresh ? inventory.requests.stockItemFields(fresh) : null;
    },
    moved: () => {
      const draft = inventory.itemDraft;
      if (fresh && isRecord(draft) && number(draft.id) === id) {
        inventory.itemOpened = takeNewerCopy(draft, inventory.itemOpened, itemValues(fresh));
        inventory.itemSeen = inventory.requests.stockItemFields(fresh);
      }
      return inventory.accounting.reload(inventory.key);
    },
  };
}

// The stock item `id` as the whole list holds it now, in the terms `fields` gives; null when the
// list no longer holds it.
async function itemNow(inventory, id, fields) {
  const answer = await inventory.requests.fetchInventory({ search: '', category: '' });
  const now = listOf(answer?.items).find((entry) => number(entry?.id) === id);
  return isRecord(now) ? fields(now) : null;
}

// An item's stock on hand, as a stock movement and a deletion are based on it.
const stockOf = (item) => ({ onHand: number(item?.quantity) });

export function deleteItem(inventory, id) {
  if (!inventory.accounting.can('inventoryManage')) return;
  const item = inventory.findItem(id);
  const itemId = number(id);
  confirmDeletion(inventory.accounting, {
    title: T.ITEM_DELETE_TITLE,
    message: T.ITEM_DELETE_PREFIX + text(item?.name) + T.ITEM_DELETE_SUFFIX,
    send: (write) => inventory.requests.deleteItem(itemId, write),
    success: T.ITEM_DELETED,
    key: inventory.key,
    // Based on the item as its row showed it: renamed or its stock moved meanwhile, nothing is
    // sent; removed elsewhere, it is told so.
    write: {
      basis: item && {
        seen: { name: text(item.name), ...stockOf(item) },
        read: () =>
          itemNow(inventory, itemId, (now) => ({ name: text(now.name), ...stockOf(now) })),
      },
    },
  });
}

export function openStock(inventory, id, mode = 'in') {
  if (!inventory.accounting.can('inventoryStock')) return;
  // The stock the dialog shows: the movement is based on it.
  const item = inventory.findItem(id);
  inventory.stockSeen = item ? { itemId: number(id), ...stockOf(item) } : null;
  inventory.stockDraft = restartDraft('accStock', {
    itemId: number(id),
    mode: text(mode) || 'in',
  });
  inventory.panel.modal = 'acc-stock';
  inventory.panel.rerender();
}

export async function saveStock(inventory) {
  const draft = inventory.stockDraft;
  if (!inventory.accounting.can('inventoryStock') || !isRecord(draft)) return false;
  const amount = decimalFrom(draft.amount);
  if (draft.mode !== 'adjust' && !(amount > 0)) return refuse(inventory.panel, T.AMOUNT_POSITIVE);
  const movement = {
    itemId: draft.itemId,
    mode: draft.mode,
    amount: draft.amount,
    unitPrice: draft.price,
    note: draft.note,
  };
  const send = () =>
    submitDialog(
      inventory.accounting,
      (write) => inventory.requests.moveStock(movement, write),
      T.STOCK_SAVED,
      inventory.key,
      {
        key: JSON.stringify(['stock-move', movement]),
        draft,
        basis: stockBasis(inventory, number(draft.itemId)),
      },
    );
  if (draft.mode === 'out' && askShortfall(inventory, draft.itemId, amount, 'acc-stock', send))
    return false;
  return send();
}

// A stock movement's basis: the stock on hand its dialog showed, read again just before the send;
// moved (another device counted or moved it meanwhile), nothing is sent and the dialog shows the
// stock as it now stands, which a second press is based on.
function stockBasis(inventory, id) {
  const seen = inventory.stockSeen;
  if (number(seen?.itemId) !== id) return undefined;
  return {
    seen: { onHand: seen.onHand },
    read: () => itemNow(inventory, id, stockOf),
    moved: async (now) => {
      if (now) inventory.stockSeen = { itemId: id, ...now };
      await inventory.accounting.reload(inventory.key);
      inventory.panel.rerender();
    },
  };
}

// Fetches an item's movements, then opens their dialog; a failure shows its message only.
export async function loadMovements(inventory, id) {
  const panel = inventory.panel;
  if (!panel.online) return false;
  inventory.movements = null;
  try {
    inventory.movements = await inventory.requests.fetchMovements(number(id));
  } catch (error) {
    panel.fail(error);
    return false;
  }
  inventory.movementsFor = number(id);
  panel.modal = 'acc-movements';
  panel.rerender();
  return true;
}
