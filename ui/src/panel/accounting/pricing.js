// The accounting section's recipe pricing: per menu item its recipe of stock items in grams and
// its pricing mode, the recipe dialog with its cost and price preview (redrawn in place while the
// user types, so the fields keep focus), and the controller methods that open and save a recipe.

import { html } from '../../core/html.js';
import { persianDigits } from '../../core/digits.js';
import * as T from '../../core/texts/accounting_purchases.js';
import { decimalFrom } from '../shared/amounts.js';
import {
  number,
  accActions,
  accCancelButton,
  accLoadState,
  accModal,
  accMoney,
  accQty,
  accSaveButton,
} from '../features/accounting/shared.js';
import { isRecord, listOf, text } from '../../core/values.js';

const truthy = (value) => value === true || value === 1 || value === '1';

function pricedItems(panel) {
  return isRecord(panel.accPricing) ? listOf(panel.accPricing.items).filter(isRecord) : [];
}

function stockItems(panel) {
  return isRecord(panel.accPricing) ? listOf(panel.accPricing.inventory).filter(isRecord) : [];
}

function modeBadge(item) {
  const ok = text(item.status) === 'ok';
  if (truthy(item.auto_price)) {
    return html`<span class="acc-badge ${ok ? 'ok' : 'bad'}">${ok ? T.MODE_AUTO_OK : T.MODE_AUTO_INCOMPLETE}</span>`;
  }
  return html`<span class="acc-badge ${ok ? 'partial' : 'unpaid'}">${ok ? T.MODE_MANUAL_OK : T.MODE_MANUAL_NONE}</span>`;
}

function activeBadge(item) {
  return truthy(item.is_active)
    ? html`<span class="acc-badge ok">${T.ACTIVE}</span>`
    : html`<span class="acc-badge bad">${T.INACTIVE}</span>`;
}

function pricingRow(panel, item) {
  const category = text(item.category);
  const sub = text(item.subcategory);
  const place = category === '' ? '' : category + (sub === '' ? '' : ` / ${sub}`);
  const ingredients = listOf(item.ingredients)
    .filter(isRecord)
    .map((entry) => `${text(entry.name)} ${accQty(entry.grams)}${T.GRAMS_SUFFIX}`);
  const costPrice =
    truthy(item.auto_price) && item.cost_price !== null && item.cost_price !== undefined
      ? T.COST_PRICE_MIDDLE + accMoney(item.cost_price)
      : '';
  const edit = panel.accCap('recipeManage')
    ? html`<button type="button" class="ghost" data-acc-pricing="${text(item.id)}">${T.RECIPE_EDIT}</button>`
    : null;
  return html`<div class="acc-line" data-acc-pricing-row="${text(item.id)}"><div class="acc-line-main"><strong>${text(item.name)} ${modeBadge(item)} ${activeBadge(item)}</strong>${place === '' ? null : html`<small>${place}</small>`}${ingredients.length === 0 ? null : html`<small>${T.INGREDIENTS_PREFIX}${ingredients.join(T.LIST_JOIN)}</small>`}<small>${T.MENU_PRICE_PREFIX}${accMoney(item.price)}${T.COST_MIDDLE}${accMoney(item.cost)}${costPrice}</small></div><div class="acc-line-side">${edit}</div></div>`;
}

export function renderPricingBody(panel) {
  const intro = html`<p class="acc-note">${T.PRICING_INTRO}</p>`;
  if (!isRecord(panel.accPricing))
    return html`${intro}${accLoadState(panel, 'pricing', T.PRICING_EMPTY)}`;
  const items = pricedItems(panel);
  if (items.length === 0)
    return html`${intro}<div class="acc-empty" data-acc-state="empty">${T.PRICING_NO_ITEMS}</div>`;
  return html`${intro}<div class="acc-list">${items.map((item) => pricingRow(panel, item))}</div>`;
}

// Rounds a price upward to the step, reading the product on its decimal digits first, so that
// 325000.00000000006 (250000 × 1.3 in binary) stays 325000.
function roundUp(value, step) {
  return Math.ceil(Number((value / step).toFixed(9))) * step;
}

// The recipe preview of the draft: { text, bad }, text null without a pricing answer.
export function pricingPreview(panel, draft) {
  if (!isRecord(panel.accPricing) || !isRecord(draft)) return { text: null, bad: false };
  const stock = stockItems(panel);
  let counted = 0;
  let cost = 0;
  const missing = [];
  for (const row of listOf(draft.rows)) {
    const grams = decimalFrom(row?.grams);
    if (number(row?.itemId) === 0 || !(grams > 0)) continue;
    counted += 1;
    const item = stock.find((entry) => number(entry.id) === number(row.itemId));
    const unitCost = number(item?.unit_cost);
    const perUnit = number(item?.grams_per_unit);
    if (!item || !(unitCost > 0) || !(perUnit > 0)) {
      missing.push(item ? text(item.name) : T.MATERIAL);
      continue;
    }
    cost += grams * (unitCost / perUnit);
  }
  if (counted === 0) return { text: T.PREVIEW_EMPTY, bad: false };
  if (missing.length > 0) {
    return {
      text:
        T.PREVIEW_INCOMPLETE_PREFIX +
        missing.join(T.LIST_JOIN) +
        T.PREVIEW_INCOMPLETE_SUFFIX +
        T.NEW_LINE +
        T.PREVIEW_RECORDED_COST +
        accMoney(cost),
      bad: true,
    };
  }
  if (!draft.autoPrice)
    return { text: T.PREVIEW_MANUAL_PREFIX + accMoney(cost) + T.PREVIEW_MANUAL_SUFFIX, bad: false };
  const step = number(panel.accPricing.round_step) || 1000;
  const profit = decimalFrom(draft.profit);
  const price = cost > 0 ? roundUp((cost * (100 + profit)) / 100, step) : 0;
  return {
    text:
      T.PREVIEW_COST +
      accMoney(cost) +
      T.PREVIEW_PROFIT_MIDDLE +
      persianDigits(String(profit)) +
      T.PREVIEW_PRICE_MIDDLE +
      accMoney(price) +
      T.PREVIEW_STEP_MIDDLE +
      accMoney(step) +
      T.STEP_SUFFIX,
    bad: false,
  };
}

function stockOption(item, chosen) {
  const unit = text(item.unit);
  const grams = number(item.grams_per_unit);
  const label =
    text(item.name) +
    (unit === '' ? '' : T.OPEN_PAREN + unit + T.CLOSE_PAREN) +
    (grams > 0 ? T.PER_UNIT_DASH + accQty(grams) + T.GRAMS_SUFFIX : '');
  return html`<option value="${text(item.id)}" ${number(item.id) === chosen ? 'selected' : ''}>${label}</option>`;
}

function recipeRow(panel, row, index, only) {
  const chosen = number(row.itemId);
  return html`<div class="acc-pri-line" data-acc-pricing-line="${index}"><select data-acc-pricing-item="${index}" aria-label="${T.MATERIAL}"><option value="0">${T.NO_MATERIAL}</option>${stockItems(panel).map((item) => stockOption(item, chosen))}</select><input type="text" inputmode="decimal" autocomplete="off" data-acc-pricing-grams="${index}" placeholder="${T.GRAMS_PLACEHOLDER}" aria-label="${T.GRAMS_PLACEHOLDER}" value="${text(row.grams)}"><button type="button" class="ghost danger" data-acc-pricing-remove="${index}" ${only ? 'disabled' : ''}>${T.DELETE}</button></div>`;
}

function pricingDialog(panel, draft) {
  const item = pricedItems(panel).find((entry) => number(entry.id) === number(draft.itemId)) ?? {};
  const inactive = truthy(item.is_active)
    ? null
    : html`${T.DASH_JOIN}<span class="bad">${T.ITEM_INACTIVE}</span>`;
  const segment = (value, label, active, disabled) =>
    html`<button type="button" class="acc-seg-btn${active ? ' active' : ''}" aria-pressed="${active ? 'true' : 'false'}" data-acc-pricing-auto="${value}" ${disabled ? 'disabled' : ''}>${label}</button>`;
  const rows = listOf(draft.rows);
  const preview = pricingPreview(panel, draft);
  return accModal({
    title: T.RECIPE_TITLE_PREFIX + text(item.name),
    wide: true,
    content: html`<p class="acc-note">${T.CURRENT_PRICE_PREFIX}${accMoney(item.price)}${inactive}</p><div class="acc-seg">${segment('1', T.AUTO_MODE, draft.autoPrice === true, false)}${segment('0', T.MANUAL_MODE, draft.autoPrice !== true, !panel.accCap('pricingManage'))}</div><div class="acc-form"><label class="acc-field"><span>${T.PROFIT}</span><input type="text" inputmode="decimal" autocomplete="off" id="acc-pricing-profit" placeholder="${T.PROFIT_PLACEHOLDER}" value="${text(draft.profit)}"></label></div><h4 class="acc-block-title">${T.RECIPE_ROWS}</h4><p class="acc-hint">${T.RECIPE_HINT}</p><div class="acc-inv-lines">${rows.map((row, index) => recipeRow(panel, row, index, rows.length <= 1))}</div><button type="button" class="ghost" data-acc-pricing-add>${T.MATERIAL_ADD}</button><p class="acc-pricing-preview${preview.bad ? ' bad' : ''}" id="acc-pricing-preview" aria-live="polite">${preview.text ?? ''}</p>${accActions(accSaveButton(panel, 'acc-pricing-save', T.RECIPE_SAVE), accCancelButton())}`,
  });
}

export const ACC_PRICING_DIALOGS = [
  { key: 'acc-pricing', draft: 'accPricingDraft', draw: pricingDialog },
];

export const emptyRecipeRow = () => ({ itemId: 0, grams: '' });

export const pricingMethods = {
  accOpenPricing(id) {
    if (!this.accCap('recipeManage')) return;
    const item = pricedItems(this).find((entry) => number(entry.id) === number(id));
    if (!item) return;
    const profit = number(item.profit_percent);
    const rows = listOf(item.ingredients)
      .filter(isRecord)
      .map((entry) => ({
        itemId: number(entry.id),
        grams: number(entry.grams) === 0 ? '' : String(number(entry.grams)),
      }));
    this.accPricingDraft = {
      itemId: number(item.id),
      autoPrice: truthy(item.auto_price),
      profit: profit === 0 ? '' : String(profit),
      rows: rows.length > 0 ? rows : [emptyRecipeRow()],
    };
    this.modal = 'acc-pricing';
    this.rerender();
  },

  // The mode buttons: manual pricing is chosen only with pricingManage.
  accSetPricingMode(auto) {
    const draft = this.accPricingDraft;
    if (!isRecord(draft) || (!auto && !this.accCap('pricingManage'))) return;
    draft.autoPrice = auto === true;
    this.rerender();
  },

  async accSavePricing() {
    const draft = this.accPricingDraft;
    if (!this.accCap('recipeManage') || !isRecord(draft)) return false;
    const ingredients = listOf(draft.rows)
      .filter((row) => number(row?.itemId) !== 0 && decimalFrom(row?.grams) > 0)
      .map((row) => ({ inventory_item_id: number(row.itemId), grams: decimalFrom(row.grams) }));
    return this.accSubmit(
      () =>
        this.postAccPricingSave({
          menuItemId: draft.itemId,
          autoPrice: draft.autoPrice === true,
          profitPercent: draft.profit,
          ingredients,
        }),
      T.PRICING_SAVED,
      'pricing',
    );
  },
};
