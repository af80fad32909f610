// The accounting section's inventory: the stock item list with its search and category chips,
// and the controller methods behind its buttons — the item form, stock movements in, out and by
// count, an item's movements and the deletion of an item. Every change goes to the server; a
// refused request leaves its dialog and draft as they were, so the user may correct and retry.

import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import { persianDigits } from '../../core/digits.js';
import * as T from '../../core/texts/accounting_stock.js';
import { decimalFrom } from '../shared/amounts.js';
import { number, accLoadState, accMoney, accQty } from '../features/accounting/shared.js';
import { isRecord, listOf, text } from '../../core/values.js';
import { whileBusy } from '../shared/busy.js';

// A number of a record as the text of a form field: empty when it is 0.
// A number as its dialog field shows it (Persian digits), empty for 0: the draft holds what the
// field shows, so a redraw never changes it.
const fieldText = (value) => (number(value) === 0 ? '' : persianDigits(String(number(value))));
const when = (condition, markup) => (condition ? markup : null);

// Quantity followed by the unit, as the lists and dialogs show a stock level.
export function quantityWithUnit(quantity, unit) {
  const shownUnit = text(unit);
  return shownUnit === '' ? accQty(quantity) : `${accQty(quantity)} ${shownUnit}`;
}

export function inventoryItems(panel) {
  return isRecord(panel.accInventory) ? listOf(panel.accInventory.items) : [];
}

// The head line of an item's dialogs: its name and its current stock.
export function itemStockLine(item) {
  return text(item?.name) + T.CURRENT_STOCK_MIDDLE + quantityWithUnit(item?.quantity, item?.unit);
}

// What taking `qty` out of an item leaves missing: the part above its stock on hand (a stock
// already below 0 covers nothing), to the three decimals a quantity is shown with; 0 when the
// stock covers it.
export function stockShortfall(item, qty) {
  const onHand = Math.max(0, number(item?.quantity));
  return Math.max(0, Math.round((number(qty) - onHand) * 1000) / 1000);
}

// The question before taking out more than is on hand: the stock, the amount and what is missing.
// The name and each quantity are isolated, so a name or unit in Latin letters keeps its place
// in the Persian sentence.
function shortfallMessage(item, qty, missing) {
  return html`${T.SHORTFALL_STOCK_PREFIX}<bdi>${text(item.name)}</bdi>${T.SHORTFALL_STOCK_MIDDLE}<bdi>${quantityWithUnit(item.quantity, item.unit)}</bdi>${T.SHORTFALL_QTY_MIDDLE}<bdi>${quantityWithUnit(qty, item.unit)}</bdi>${T.SHORTFALL_MISSING_MIDDLE}<strong class="bad"><bdi>${quantityWithUnit(missing, item.unit)}</bdi></strong>${T.SHORTFALL_QUESTION}`;
}

function toolbar(panel) {
  const add = when(
    panel.accCap('inventoryManage'),
    html`<button type="button" class="primary" data-acc-item-new>${icon('plus', 16)}<span>${T.ITEM_NEW}</span></button>`,
  );
  return html`<div class="acc-toolbar"><div class="acc-search"><input type="search" id="acc-inv-search" autocomplete="off" placeholder="${T.INV_SEARCH_PLACEHOLDER}" value="${text(panel.accInventorySearch)}"><button type="button" class="ghost" data-acc-inv-search>${T.SEARCH}</button></div>${add}</div><p class="acc-note">${T.INV_NOTE}</p>`;
}

function categoryChips(panel, categories) {
  const chosen = text(panel.accInventoryCategory);
  const chip = (value, label) => {
    const active = value === chosen;
    return html`<button type="button" class="acc-chip${active ? ' active' : ''}" aria-pressed="${active ? 'true' : 'false'}" data-acc-inv-cat="${value}">${label}</button>`;
  };
  return html`<div class="acc-chips">${chip('', T.CHIP_ALL)}${categories.map((c) => chip(text(c), text(c)))}</div>`;
}

function facts(item) {
  const grams = number(item.grams_per_unit);
  const list = [];
  if (text(item.category) !== '') list.push(T.FACT_CATEGORY + text(item.category));
  if (text(item.unit) !== '') list.push(T.FACT_UNIT + text(item.unit));
  if (grams > 0) list.push(T.FACT_GRAMS + accQty(grams) + T.GRAMS_SUFFIX);
  if (grams > 0 && item.is_weight_unit !== true) {
    list.push(T.FACT_PACKAGES + accQty(item.packages_count));
    list.push(T.FACT_OPEN + accQty(item.open_grams) + T.GRAMS_SUFFIX);
  }
  list.push(T.FACT_UNIT_COST + accMoney(item.unit_cost));
  return html`<div class="acc-inv-meta">${list.map((fact) => html`<span>${fact}</span>`)}</div>`;
}

function itemCard(panel, item) {
  const id = text(item.id);
  const manage = panel.accCap('inventoryManage');
  const badge =
    item.low === true
      ? html`<span class="acc-badge bad">${T.BADGE_LOW}</span>`
      : html`<span class="acc-badge ok">${T.BADGE_OK}</span>`;
  const stockButton = (mode, label) =>
    html`<button type="button" class="ghost" data-acc-stock="${id}" data-acc-stock-mode="${mode}">${label}</button>`;
  const actions = [];
  if (panel.accCap('inventoryStock')) {
    actions.push(
      stockButton('in', T.STOCK_IN),
      stockButton('out', T.STOCK_OUT),
      stockButton('adjust', T.STOCK_ADJUST),
    );
  }
  if (manage)
    actions.push(
      html`<button type="button" class="ghost danger" data-acc-item-delete="${id}">${T.DELETE}</button>`,
    );
  return html`<article class="acc-inv-card acc-stock-card" data-acc-item="${id}"><div class="acc-inv-head"><span class="acc-inv-name">${text(item.name)} ${badge}</span><span class="acc-inv-tools"><button type="button" class="ghost" data-acc-movements="${id}">${T.MOVEMENTS}</button>${when(manage, html`<button type="button" class="ghost" data-acc-item-edit="${id}">${T.EDIT}</button>`)}</span></div>${facts(item)}<div class="acc-inv-qty">${T.STOCK_PREFIX}${quantityWithUnit(item.quantity, item.unit)}${T.VALUE_MIDDLE}${accMoney(item.value)}</div>${when(actions.length > 0, html`<div class="acc-inv-actions">${actions}</div>`)}</article>`;
}

export function renderInventoryBody(panel) {
  const answer = panel.accInventory;
  if (!isRecord(answer))
    return html`${toolbar(panel)}${accLoadState(panel, 'inventory', T.INV_EMPTY)}`;
  const items = listOf(answer.items).filter(isRecord);
  const chips = categoryChips(panel, listOf(answer.categories));
  if (items.length === 0) {
    return html`${toolbar(panel)}${chips}${accLoadState(panel, 'inventory', T.INV_NONE_FOUND)}`;
  }
  const low = number(answer.low_count);
  const line =
    persianDigits(String(items.length)) +
    T.INV_COUNT_MIDDLE +
    accMoney(answer.total_value) +
    (low > 0 ? T.INV_LOW_MIDDLE + persianDigits(String(low)) + T.UNIT_ITEM : '');
  return html`${toolbar(panel)}${chips}<p class="acc-count-line">${line}</p><div class="acc-inv-grid">${items.map((item) => itemCard(panel, item))}</div>`;
}

// The stock pages' filters and drafts as a new controller starts them; the drafts outlive their
// dialogs (a refused save keeps them), and each opening method makes a fresh one.
export function accStockFields() {
  return {
    accInventorySearch: '',
    accInventoryCategory: '',
    accWasteFilter: { reason: '', from: '', to: '' },
    accItemDraft: null,
    accStockDraft: null,
    accWasteDraft: null,
    accMovements: null,
    accMovementsFor: null,
  };
}

export const emptyItemDraft = () => ({
  id: 0,
  name: '',
  unit: '',
  category: '',
  grams: '',
  reorder: '',
  notes: '',
});

export const inventoryMethods = {
  // An item by id: from the inventory answer, else from the purchase invoice's item list.
  accFindItem(id) {
    const wanted = number(id);
    const same = (item) => isRecord(item) && number(item.id) === wanted;
    return inventoryItems(this).find(same) ?? listOf(this.accInvoiceItems).find(same) ?? null;
  },

  // A save of an accounting dialog: one request at a time; on success the toast, the dialog
  // closes and the sub-section `sub` loads again; a refusal shows the server's message and keeps
  // the dialog with its draft.
  async accSubmit(request, success, sub) {
    const done = await whileBusy(this, async () => {
      this.rerender();
      try {
        await request();
      } catch (error) {
        this.fail(error);
        return false;
      }
      this.host?.toast?.(success);
      this.closeModal();
      return true;
    });
    this.rerender();
    if (done === true) await this.accReload(sub);
    return done === true;
  },

  // A deletion asks first; the confirmation's button sends it, and on success the confirmation
  // closes and the sub-section loads again. A refusal leaves the confirmation open.
  accConfirmDelete(title, message, request, success, sub) {
    this.accConfirm(title, message, T.DELETE, true, async () => {
      await request();
      this.host?.toast?.(success);
      this.closeModal();
      this.rerender();
      await this.accReload(sub);
    });
    this.rerender();
  },

  // Taking `qty` of an item out beyond its stock on hand asks first, naming the shortfall. The
  // confirmation's button returns to the dialog `back` and sends from there (`send`), so a refusal
  // keeps that dialog and its draft; declining returns to it with what was typed, nothing sent.
  // False when the stock covers it or the item is not known: nothing was asked.
  accAskShortfall(itemId, qty, back, send) {
    const item = this.accFindItem(itemId);
    const missing = item ? stockShortfall(item, qty) : 0;
    if (!(missing > 0)) return false;
    this.openConfirm({
      title: T.SHORTFALL_TITLE,
      message: shortfallMessage(item, qty, missing),
      label: T.SHORTFALL_CONFIRM,
      danger: false,
      back,
      run: async () => {
        this.confirmDraft = null;
        this.modal = back;
        await send();
      },
    });
    this.rerender();
    return true;
  },

  accOpenItem(id) {
    if (!this.accCap('inventoryManage')) return;
    const item = number(id) === 0 ? null : this.accFindItem(id);
    this.accItemDraft = item
      ? {
          id: number(item.id),
          name: text(item.name),
          unit: text(item.unit),
          category: text(item.category),
          grams: fieldText(item.grams_per_unit),
          reorder: fieldText(item.reorder_level),
          notes: text(item.notes),
        }
      : emptyItemDraft();
    this.modal = 'acc-item';
    this.rerender();
  },

  async accSaveItem() {
    const draft = this.accItemDraft;
    if (!this.accCap('inventoryManage') || !isRecord(draft)) return false;
    if (text(draft.name).trim() === '' || text(draft.unit).trim() === '') {
      this.host?.toast?.(T.ITEM_REQUIRED, 'error');
      return false;
    }
    return this.accSubmit(
      () =>
        this.postAccInventorySave({
          id: draft.id,
          name: draft.name,
          unit: draft.unit,
          category: draft.category,
          gramsPerUnit: draft.grams,
          reorderLevel: draft.reorder,
          notes: draft.notes,
        }),
      T.ITEM_SAVED,
      'inventory',
    );
  },

  accDeleteItem(id) {
    if (!this.accCap('inventoryManage')) return;
    const item = this.accFindItem(id);
    const itemId = number(id);
    this.accConfirmDelete(
      T.ITEM_DELETE_TITLE,
      T.ITEM_DELETE_PREFIX + text(item?.name) + T.ITEM_DELETE_SUFFIX,
      () => this.postAccInventoryDelete(itemId),
      T.ITEM_DELETED,
      'inventory',
    );
  },

  accOpenStock(id, mode = 'in') {
    if (!this.accCap('inventoryStock')) return;
    this.accStockDraft = {
      itemId: number(id),
      mode: text(mode) || 'in',
      amount: '',
      price: '',
      note: '',
    };
    this.modal = 'acc-stock';
    this.rerender();
  },

  async accSaveStock() {
    const draft = this.accStockDraft;
    if (!this.accCap('inventoryStock') || !isRecord(draft)) return false;
    const amount = decimalFrom(draft.amount);
    if (draft.mode !== 'adjust' && !(amount > 0)) {
      this.host?.toast?.(T.AMOUNT_POSITIVE, 'error');
      return false;
    }
    const send = () =>
      this.accSubmit(
        () =>
          this.postAccStock({
            itemId: draft.itemId,
            mode: draft.mode,
            amount: draft.amount,
            unitPrice: draft.price,
            note: draft.note,
          }),
        T.STOCK_SAVED,
        'inventory',
      );
    if (draft.mode === 'out' && this.accAskShortfall(draft.itemId, amount, 'acc-stock', send))
      return false;
    return send();
  },

  // Fetches an item's movements, then opens their dialog; a failure shows its message only.
  async accLoadMovements(id) {
    if (!this.online) return false;
    this.accMovements = null;
    try {
      this.accMovements = await this.fetchAccMovements(number(id));
    } catch (error) {
      this.fail(error);
      return false;
    }
    this.accMovementsFor = number(id);
    this.modal = 'acc-movements';
    this.rerender();
    return true;
  },
};
