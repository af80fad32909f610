// The recipe pricing's body: per menu item its pricing mode and whether it is active, its place
// in the menu, its recipe of stock items in grams, its menu price and costs, and the recipe
// button the user's capability allows.

import { html } from '../../../../core/html.js';
import * as T from '../../../../core/texts/accounting_purchases.js';
import { accMoney, accQty } from '../shared.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

export const truthy = (value) => value === true || value === 1 || value === '1';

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

function pricingRow(pricing, item) {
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
  const edit = pricing.accounting.can('recipeManage')
    ? html`
        <button type="button" class="ghost" data-acc-pricing="${text(item.id)}">
          ${T.RECIPE_EDIT}
        </button>
      `
    : null;
  const placeLine = place === '' ? null : html`<small>${place}</small>`;
  const ingredientsLine =
    ingredients.length === 0
      ? null
      : html`<small>${T.INGREDIENTS_PREFIX}${ingredients.join(T.LIST_JOIN)}</small>`;
  return html`
    <div class="acc-line" data-acc-pricing-row="${text(item.id)}">
      <div class="acc-line-main">
        <strong>${text(item.name)} ${modeBadge(item)} ${activeBadge(item)}</strong>
        ${placeLine}
        ${ingredientsLine}
        <small>${T.MENU_PRICE_PREFIX}${accMoney(item.price)}${T.COST_MIDDLE}${accMoney(item.cost)}${costPrice}</small>
      </div>
      <div class="acc-line-side">${edit}</div>
    </div>
  `;
}

export function renderPricingBody(pricing) {
  const intro = html`<p class="acc-note">${T.PRICING_INTRO}</p>`;
  if (!isRecord(pricing.answer)) return html`${intro}${pricing.loadState(T.PRICING_EMPTY)}`;
  const items = pricing.items();
  if (items.length === 0)
    return html`${intro}<div class="acc-empty" data-acc-state="empty">${T.PRICING_NO_ITEMS}</div>`;
  return html`
    ${intro}
    <div class="acc-list">${items.map((item) => pricingRow(pricing, item))}</div>
  `;
}
