// The recipe dialog of a menu item, drawn from its draft: the current price, the pricing mode
// (manual only for users who may set prices), the profit, the recipe's rows of stock item and
// grams, and the preview of its cost and suggested price, which the wiring redraws in place
// while the user types.

import { html } from '../../../../core/html.js';
import * as T from '../../../../core/texts/accounting_purchases.js';
import {
  number,
  accActions,
  accCancelButton,
  accField,
  accMoney,
  accQty,
  accSaveButton,
} from '../shared.js';
import { pricingPreview, stockItems } from './preview.js';
import { truthy } from './view.js';
import { listOf, text } from '../../../../core/values.js';
import { dialogCard } from '../../../shared/dialog_frame.js';

function stockOption(item, chosen) {
  const unit = text(item.unit);
  const grams = number(item.grams_per_unit);
  const label =
    text(item.name) +
    (unit === '' ? '' : T.OPEN_PAREN + unit + T.CLOSE_PAREN) +
    (grams > 0 ? T.PER_UNIT_DASH + accQty(grams) + T.GRAMS_SUFFIX : '');
  return html`<option value="${text(item.id)}" ${number(item.id) === chosen ? 'selected' : ''}>${label}</option>`;
}

function recipeRow(pricing, row, index, only) {
  const chosen = number(row.itemId);
  return html`
    <div class="acc-pri-line" data-acc-pricing-line="${index}">
      <select data-acc-pricing-item="${index}" aria-label="${T.MATERIAL}">
        <option value="0">${T.NO_MATERIAL}</option>
        ${stockItems(pricing).map((item) => stockOption(item, chosen))}
      </select>
      <input
        type="text"
        inputmode="decimal"
        autocomplete="off"
        data-acc-pricing-grams="${index}"
        placeholder="${T.GRAMS_PLACEHOLDER}"
        aria-label="${T.GRAMS_PLACEHOLDER}"
        value="${text(row.grams)}"
      >
      <button
        type="button"
        class="ghost danger"
        data-acc-pricing-remove="${index}"
        ${only ? 'disabled' : ''}
      >
        ${T.DELETE}
      </button>
    </div>
  `;
}

const segment = (value, label, active, disabled) => html`
  <button
    type="button"
    class="acc-seg-btn${active ? ' active' : ''}"
    aria-pressed="${active ? 'true' : 'false'}"
    data-acc-pricing-auto="${value}"
    ${disabled ? 'disabled' : ''}
  >
    ${label}
  </button>
`;

export function pricingDialog(pricing, draft) {
  const panel = pricing.panel;
  const item = pricing.items().find((entry) => number(entry.id) === number(draft.itemId)) ?? {};
  const inactive = truthy(item.is_active)
    ? null
    : html`${T.DASH_JOIN}<span class="bad">${T.ITEM_INACTIVE}</span>`;
  const rows = listOf(draft.rows);
  const preview = pricingPreview(pricing, draft);
  const manualLocked = !pricing.accounting.can('pricingManage');
  return dialogCard({
    title: T.RECIPE_TITLE_PREFIX + text(item.name),
    wide: true,
    content: html`
      <p class="acc-note">${T.CURRENT_PRICE_PREFIX}${accMoney(item.price)}${inactive}</p>
      <div class="acc-seg">
        ${segment('1', T.AUTO_MODE, draft.autoPrice === true, false)}
        ${segment('0', T.MANUAL_MODE, draft.autoPrice !== true, manualLocked)}
      </div>
      <div class="acc-form">
        ${accField(
          T.PROFIT,
          'acc-pricing-profit',
          draft.profit,
          T.PROFIT_PLACEHOLDER,
          html`inputmode="decimal" data-draft="accRecipe.profit"`,
        )}
      </div>
      <h4 class="acc-block-title">${T.RECIPE_ROWS}</h4>
      <p class="acc-hint">${T.RECIPE_HINT}</p>
      <div class="acc-inv-lines">
        ${rows.map((row, index) => recipeRow(pricing, row, index, rows.length <= 1))}
      </div>
      <button type="button" class="ghost" data-acc-pricing-add>${T.MATERIAL_ADD}</button>
      <p
        class="acc-pricing-preview${preview.bad ? ' bad' : ''}"
        id="acc-pricing-preview"
        aria-live="polite"
      >
        ${preview.text ?? ''}
      </p>
      ${accActions(accSaveButton(panel, 'acc-pricing-save', T.RECIPE_SAVE), accCancelButton())}
    `,
  });
}
