// The menu tab: offline without a menu only the note to go online; otherwise the add button and
// the collapsible menu card, whose items are grouped by category under the search the order
// form shares. Each row changes its item's price and availability in place and opens the editor
// or the deletion, as the controls allow. Rows carry their item's position in the full list,
// which is what the menu actions address.

import { html } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import { amountFieldText } from '../../../core/format.js';
import { searchText } from '../../../core/reading.js';
import * as L from '../../../core/texts/panel_layout.js';
import * as T from '../../../core/texts/panel_menu.js';
import { renderCard, renderControl } from '../../shared/widgets.js';
import { moneyText } from '../../shared/format.js';
import { countText, emptyNote, noteCard } from '../../shared/view_parts.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import { priceKey } from './drafts.js';

// The items matching the search, grouped by trimmed category in the order of first appearance;
// each entry keeps its position in the full list. `otherTitle` names the group of items
// without a category.
export function menuGroups(items, search, otherTitle) {
  const needle = searchText(search);
  const groups = new Map();
  listOf(items).forEach((item, index) => {
    if (!isRecord(item)) return;
    const matches =
      needle === '' ||
      [item.name, item.category, item.subcategory].some((value) =>
        searchText(value).includes(needle),
      );
    if (!matches) return;
    const title = text(item.category).trim() || otherTitle;
    if (!groups.has(title)) groups.set(title, []);
    groups.get(title).push({ item, index });
  });
  return [...groups].map(([title, entries]) => ({ title, entries }));
}

function shortagePill(panel, item) {
  if (item.is_active === false || item.available !== false) return null;
  const shortages = listOf(item.shortages).map(text).join(T.SHORTAGE_SEPARATOR);
  return html`
    <span class="pill warn menu-shortage" title="${shortages}">
      ${T.SHORTAGE_PREFIX + panel.word('ingredient')}
    </span>
  `;
}

function tags(item) {
  const category = text(item.category).trim();
  const subcategory = text(item.subcategory).trim();
  if (category === '' && subcategory === '') return null;
  return html`
    <span class="menu-manage-tags">
      ${category === '' ? null : html`<span class="tag">${category}</span>`}
      ${subcategory === '' ? null : html`<span class="tag subcat">${subcategory}</span>`}
    </span>
  `;
}

function priceControl(menu, item, index) {
  if (!menu.panel.can('menu.price')) {
    return html`<span class="menu-price">${moneyText(item.price)}</span>`;
  }
  const shown = menu.priceDraft(item) ?? amountFieldText(item.price);
  return html`
    <form class="menu-price-form" data-price-index="${index}" novalidate>
      <input
        id="panel-menu-price-${index}"
        name="price"
        data-draft="menuRowPrice.${priceKey(item)}"
        inputmode="numeric"
        autocomplete="off"
        value="${shown}"
        aria-label="${T.PRICE_LABEL_PREFIX + text(item.name)}"
      >
      <button type="submit" class="icon-btn" title="${T.PRICE_SUBMIT}" aria-label="${T.PRICE_SUBMIT}">
        ${icon('check', 16)}
      </button>
    </form>
  `;
}

function toggleControl(panel, item, index) {
  const on = item.is_active !== false;
  if (!panel.can('menu.toggle')) {
    return html`<span class="pill${on ? ' synced' : ''}">${on ? T.ACTIVE : T.INACTIVE}</span>`;
  }
  return html`
    <button
      type="button"
      class="toggle${on ? ' on' : ''}"
      data-toggle-index="${index}"
      aria-pressed="${on ? 'true' : 'false'}"
      title="${on ? T.DEACTIVATE : T.ACTIVATE}"
    >
      ${on ? T.ACTIVE : T.INACTIVE}
    </button>
  `;
}

function itemRow(menu, item, index) {
  const panel = menu.panel;
  const off = item.is_active === false;
  const edit = renderControl(
    panel,
    'menu.structure',
    html`
      <button type="button" class="secondary" data-edit-menu="${index}">
        ${icon('refresh', 16)}
        <span>${T.EDIT}</span>
      </button>
    `,
    T.EDIT_ITEM,
  );
  const remove = renderControl(
    panel,
    'menu.delete',
    html`
      <button
        type="button"
        class="icon-btn danger"
        data-delete-menu="${index}"
        title="${T.DELETE}"
        aria-label="${T.DELETE}"
      >
        ${icon('close', 16)}
      </button>
    `,
    T.DELETE_LABEL,
  );
  return html`
    <div class="menu-manage-row${off ? ' inactive' : ''}" data-menu-row="${index}">
      <div class="menu-manage-info">
        <span class="menu-manage-name">
          <strong>${text(item.name)}</strong>
          ${shortagePill(panel, item)}
        </span>
        ${tags(item)}
      </div>
      <div class="menu-manage-actions">
        ${priceControl(menu, item, index)}
        ${toggleControl(panel, item, index)}
        ${edit}
        ${remove}
      </div>
    </div>
  `;
}

function group(menu, { title, entries }) {
  return html`
    <div class="menu-manage-group">
      <h3 class="menu-manage-group-title">${title}</h3>
      ${entries.map(({ item, index }) => itemRow(menu, item, index))}
    </div>
  `;
}

function cardBody(menu, items) {
  if (items.length === 0) return emptyNote(L.MENU_EMPTY);
  const groups = menuGroups(items, menu.search, T.NO_CATEGORY);
  const list =
    groups.length === 0 ? emptyNote(T.SEARCH_EMPTY) : groups.map((entry) => group(menu, entry));
  return html`
    <input
      id="panel-menu-manage-search"
      class="search-input"
      type="search"
      autocomplete="off"
      placeholder="${T.SEARCH_PLACEHOLDER}"
      value="${text(menu.search)}"
    >
    <div class="menu-manage" data-scroll-key="menu-manage">${list}</div>
  `;
}

export function renderMenuView(menu) {
  const panel = menu.panel;
  const items = menu.shown();
  if (!panel.online && items.length === 0) return noteCard(L.MENU_OFFLINE_EMPTY);
  const word = panel.word('menu');
  const managed = panel.bootstrap?.flags?.show_menu_management === true;
  const add = renderControl(
    panel,
    'menu.add',
    html`
      <button type="button" class="primary" id="panel-add-menu-item">
        ${icon('plus', 16)}
        <span>${T.ADD_ITEM}</span>
      </button>
    `,
    T.ADD_ITEM,
  );
  const card = renderCard(
    panel,
    'menu',
    managed ? L.MENU_MANAGE_PREFIX + word : word,
    cardBody(menu, items),
    { subtitle: countText(items.length, L.MENU_COUNT_SUFFIX) },
  );
  return html`
    <div class="menu-view">
      <div class="menu-view-actions">${add}</div>
      ${card}
    </div>
  `;
}
