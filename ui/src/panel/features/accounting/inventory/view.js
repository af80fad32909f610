// The inventory's body: the search and the new item button, the category chips, the count line
// and one card per stock item with its facts, its stock and value, and the buttons the user's
// capabilities give (stock in, out and by count; edit and delete; the movements for everyone).

import { html } from '../../../../core/html.js';
import { region } from '../../../../core/regions.js';
import { icon } from '../../../../core/icons.js';
import * as T from '../../../../core/texts/accounting_stock.js';
import { number, accMoney, accQty } from '../shared.js';
import { quantityWithUnit } from './stock.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { listAttributes, pagedItems } from '../../../shared/list_pages.js';

// The stock items drawn at once, and then as the user scrolls on: a screen or two of the grid, in
// whole rows of two, three, four or six columns.
const ITEMS_PAGE = 24;

const when = (condition, markup) => (condition ? markup : null);

function toolbar(inventory) {
  const add = when(
    inventory.accounting.can('inventoryManage'),
    html`
      <button type="button" class="primary" data-acc-item-new>
        ${icon('plus', 16)}
        <span>${T.ITEM_NEW}</span>
      </button>
    `,
  );
  return html`
    <div class="acc-toolbar">
      <div class="acc-search">
        <input
          type="search"
          id="acc-inv-search"
          autocomplete="off"
          placeholder="${T.INV_SEARCH_PLACEHOLDER}"
          value="${text(inventory.search)}"
        >
        <button type="button" class="ghost" data-acc-inv-search>${T.SEARCH}</button>
      </div>
      ${add}
    </div>
    <p class="acc-note">${T.INV_NOTE}</p>
  `;
}

function categoryChips(inventory, categories) {
  const chosen = text(inventory.category);
  const chip = (value, label) => {
    const active = value === chosen;
    return html`
      <button
        type="button"
        class="acc-chip${active ? ' active' : ''}"
        aria-pressed="${active ? 'true' : 'false'}"
        data-acc-inv-cat="${value}"
      >${label}</button>
    `;
  };
  return html`
    <div class="acc-chips">
      ${chip('', T.CHIP_ALL)}
      ${categories.map((c) => chip(text(c), text(c)))}
    </div>
  `;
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
  return html`
    <div class="acc-inv-meta">
      ${list.map((fact) => html`<span>${fact}</span>`)}
    </div>
  `;
}

function itemActions(inventory, id) {
  const stockButton = (mode, label) => html`
    <button type="button" class="ghost" data-acc-stock="${id}" data-acc-stock-mode="${mode}">
      ${label}
    </button>
  `;
  const actions = [];
  if (inventory.accounting.can('inventoryStock')) {
    actions.push(
      stockButton('in', T.STOCK_IN),
      stockButton('out', T.STOCK_OUT),
      stockButton('adjust', T.STOCK_ADJUST),
    );
  }
  if (inventory.accounting.can('inventoryManage'))
    actions.push(
      html`<button type="button" class="ghost danger" data-acc-item-delete="${id}">${T.DELETE}</button>`,
    );
  return when(
    actions.length > 0,
    html`
      <div class="acc-inv-actions">${actions}</div>
    `,
  );
}

function itemCard(inventory, item) {
  const id = text(item.id);
  const manage = inventory.accounting.can('inventoryManage');
  const badge =
    item.low === true
      ? html`<span class="acc-badge bad">${T.BADGE_LOW}</span>`
      : html`<span class="acc-badge ok">${T.BADGE_OK}</span>`;
  const edit = html`<button type="button" class="ghost" data-acc-item-edit="${id}">${T.EDIT}</button>`;
  return html`
    <article class="acc-inv-card acc-stock-card" data-acc-item="${id}">
      <div class="acc-inv-head">
        <span class="acc-inv-name">${text(item.name)} ${badge}</span>
        <span class="acc-inv-tools">
          <button type="button" class="ghost" data-acc-movements="${id}">${T.MOVEMENTS}</button>
          ${when(manage, edit)}
        </span>
      </div>
      ${facts(item)}
      <div class="acc-inv-qty">
        ${T.STOCK_PREFIX}${quantityWithUnit(item.quantity, item.unit)}${T.VALUE_MIDDLE}${accMoney(item.value)}
      </div>
      ${itemActions(inventory, id)}
    </article>
  `;
}

export function renderInventoryBody(inventory) {
  const answer = inventory.answer;
  if (!isRecord(answer)) return html`${toolbar(inventory)}${inventory.loadState(T.INV_EMPTY)}`;
  const items = listOf(answer.items).filter(isRecord);
  const chips = categoryChips(inventory, listOf(answer.categories));
  if (items.length === 0) {
    return html`${toolbar(inventory)}${chips}${inventory.loadState(T.INV_NONE_FOUND)}`;
  }
  const low = number(answer.low_count);
  // The counts are grouped as the summary's count of the same items is.
  const line =
    accQty(items.length) +
    T.INV_COUNT_MIDDLE +
    accMoney(answer.total_value) +
    (low > 0 ? T.INV_LOW_MIDDLE + accQty(low) + T.UNIT_ITEM : '');
  // The cards are made of the answer and the two capabilities alone (the description holds
  // them), and are drawn a page at a time: a redraw that changed none of these and drew no more
  // keeps the grid as drawn. The inventory's own search finds an item not drawn yet.
  const accounting = inventory.accounting;
  const pages = inventory.panel.pages;
  const grid = region(
    'acc-inv-grid',
    () => html`
      <div class="acc-inv-grid"${listAttributes('acc-inv')}>
        ${pagedItems(pages, {
          name: 'acc-inv',
          items,
          size: ITEMS_PAGE,
          drawItems: (from, to) => items.slice(from, to).map((item) => itemCard(inventory, item)),
        })}
      </div>
    `,
    {
      same: [
        answer,
        inventory.panel.bootstrap,
        accounting.can('inventoryManage'),
        accounting.can('inventoryStock'),
        pages.drawn('acc-inv'),
      ],
    },
  );
  return html`
    ${toolbar(inventory)}
    ${chips}
    <p class="acc-count-line">${line}</p>
    ${grid}
  `;
}
