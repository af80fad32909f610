// The order form's tab (the panel's first view): the form's head, the custom item, the customer
// fields and the product picker in one column; the cart with its charges and the submit buttons
// beside it, above today's order cards. Without the order control it shows the control's access
// note or its locked notice instead. Each piece is a region of its own: a "+" on the cart
// redraws the cart alone. Panel-wide things (controls, words, the sales menu) are
// read through `order.panel`.

import { html, raw } from '../../../core/html.js';
import { region } from '../../../core/regions.js';
import { formatDecimal } from '../../../core/format.js';
import { icon } from '../../../core/icons.js';
import { persianDigits } from '../../../core/digits.js';
import * as L from '../../../core/texts/panel_layout.js';
import * as T from '../../../core/texts/panel_entry.js';
import { CHARGE_DISCOUNT, CHARGE_ITEM_DISCOUNT } from '../../../core/texts/panel_lists.js';
import { renderControl } from '../../shared/widgets.js';
import { moneyText, formatPercent } from '../../shared/format.js';
import { cardHead, countText, emptyNote, noteCard } from '../../shared/view_parts.js';
import { listOf } from '../../../core/values.js';
import { pickerView, CUSTOM_NAME_MAX } from './cart.js';
import { chargesPreview, lineGross, lineNet } from './charges.js';
import { listAttributes, pagedItems } from '../../shared/list_pages.js';
import { keptApartLines } from '../../../app/kept_apart_view.js';

// The product rows drawn at once, and then as the cashier scrolls the tree on: two or three of
// the tree's screens.
const PRODUCTS_PAGE = 20;

const disabledIf = (condition) => (condition ? raw(' disabled') : null);

// Adding items to an order that has left "pending" rather than changing it.
const addingItems = (order) =>
  order.editing &&
  order.editingStatus !== null &&
  order.editingStatus !== undefined &&
  order.editingStatus !== 'pending';

function formTitle(order, word) {
  if (!order.editing) return L.ORDER_HEAD_PREFIX + word;
  return (addingItems(order) ? T.ORDER_ADD_ITEMS_PREFIX : T.ORDER_EDIT_PREFIX) + word;
}

// Offline a local order takes its lines from the local menu only: the register refuses a custom
// item when the order is recorded, so the card says so instead of offering its fields.
function customItemCard(order) {
  const head = html`
    <div class="custom-item-head">
      ${icon('sparkles', 16)}
      <strong>${T.CUSTOM_TITLE}</strong>
    </div>
  `;
  if (!order.panel.online) {
    return html`
      <div class="custom-item-card">
        ${head}
        <div class="blocked" id="panel-custom-offline">
          ${icon('alert-circle', 18)}
          <span>${T.CUSTOM_OFFLINE}</span>
        </div>
      </div>
    `;
  }
  const error = typeof order.customItemError === 'string' ? order.customItemError : '';
  return html`
    <div class="custom-item-card">
      ${head}
      <p class="custom-item-hint">${T.CUSTOM_HINT}</p>
      <div class="custom-item-fields">
        <input
          id="panel-custom-name"
          data-draft="panelOrder.customItemName"
          maxlength="${CUSTOM_NAME_MAX}"
          placeholder="${T.CUSTOM_NAME_PLACEHOLDER}"
          value="${order.customItemName}"
        >
        <input
          id="panel-custom-price"
          data-draft="panelOrder.customItemPrice"
          inputmode="numeric"
          placeholder="${T.CUSTOM_PRICE_PLACEHOLDER}"
          value="${order.customItemPrice}"
        >
        <button type="button" class="secondary" id="panel-custom-add">${T.CUSTOM_ADD}</button>
      </div>
      <div
        class="custom-item-error${error === '' ? ' hidden' : ''}"
        id="panel-custom-error"
        role="alert"
      >${error}</div>
    </div>
  `;
}

function customerFields(order) {
  const panel = order.panel;
  const phoneLabel =
    T.PHONE_LABEL + (panel.online ? T.PHONE_REQUIRED_SUFFIX : T.PHONE_OPTIONAL_SUFFIX);
  const phone = html`
    <label>
      ${phoneLabel}
      <input
        id="panel-phone"
        data-draft="panelOrder.phone"
        type="tel"
        inputmode="tel"
        maxlength="11"
        placeholder="09xxxxxxxxx"
        value="${order.phone}"
      >
    </label>
  `;
  const table =
    panel.bootstrap?.flags?.tables_enabled === true
      ? html`
          <label>
            ${T.TABLE_LABEL_PREFIX + panel.word('table') + T.PHONE_REQUIRED_SUFFIX}
            <input
              id="panel-table"
              data-draft="panelOrder.table"
              inputmode="numeric"
              value="${order.table}"
            >
          </label>
        `
      : null;
  const takeaway =
    panel.bootstrap?.finance !== undefined && panel.bootstrap?.finance !== null
      ? html`
          <label class="takeaway-field">
            <input
              type="checkbox"
              id="panel-takeaway"
              data-draft="panelOrder.takeaway"${order.takeaway ? raw(' checked') : null}
            >
            <span>${T.TAKEAWAY}</span>
          </label>
        `
      : null;
  return html`<div class="form-grid order-customer">${phone}${table}${takeaway}</div>`;
}

function productButton(item) {
  const unit =
    item.unit !== undefined && item.unit !== null && item.unit !== ''
      ? html` <small>(${item.unit})</small>`
      : null;
  return html`
    <button
      type="button"
      class="product-row"
      data-add="${item.name}"
      data-price="${item.price ?? ''}"
    >
      <span>${item.name}${unit}</span>
      <span class="product-price">${moneyText(item.price)}</span>
      <span class="qty-add">${icon('plus', 16)}</span>
    </button>
  `;
}

function categoryTile(key, label, count, active) {
  return html`
    <button
      type="button"
      class="menu-category-tile${active ? ' active' : ''}"
      role="tab"
      aria-selected="${active ? 'true' : 'false'}"
      data-menu-category="${key}"
    >
      <span class="menu-category-name">${label}</span>
      <span class="menu-category-count">${persianDigits(String(count))}</span>
    </button>
  `;
}

// The rows [from, to) of the tree, each under its group's title. A page that starts inside a group
// goes on with it, untitled, where the page before left it.
function productRows(entries, from, to) {
  const out = [];
  let at = from;
  while (at < to) {
    const title = entries[at].title;
    let end = at;
    while (end < to && entries[end].title === title) end += 1;
    const items = entries.slice(at, end).map((entry) => productButton(entry.item));
    const rest = at > 0 && entries[at - 1].title === title;
    out.push(
      rest
        ? html`<div class="menu-group menu-group-rest">${items}</div>`
        : html`
            <div class="menu-group">
              <div class="menu-group-title">${title}</div>
              ${items}
            </div>
          `,
    );
    at = end;
  }
  return out;
}

function productPicker(order) {
  const panel = order.panel;
  if (panel.stateOf('menu.view') === 'hidden') return emptyNote(T.MENU_NO_ACCESS);
  const view = pickerView(panel.salesMenu(), order.category, panel.menu.search);
  const tiles = [
    categoryTile('', T.CATEGORY_ALL, view.total, view.selected === ''),
    ...view.tiles.map((tile) =>
      categoryTile(tile.key, tile.key, tile.count, tile.key === view.selected),
    ),
  ];
  // The rows are drawn a page at a time as the tree scrolls; the search above finds a product
  // not drawn yet.
  const entries = view.groups.flatMap((group) =>
    group.items.map((item) => ({ title: group.title, item })),
  );
  const tree =
    entries.length > 0
      ? pagedItems(panel.pages, {
          name: 'menu-tree',
          items: entries,
          size: PRODUCTS_PAGE,
          drawItems: (from, to) => productRows(entries, from, to),
        })
      : emptyNote(panel.online ? T.MENU_EMPTY : T.MENU_OFFLINE_EMPTY);
  return html`
    <div class="menu-category-grid" role="tablist" aria-label="${T.CATEGORIES_LABEL}">${tiles}</div>
    <input
      id="panel-menu-search"
      class="search-input"
      type="search"
      placeholder="${T.SEARCH_PLACEHOLDER}"
      value="${panel.menu.search}"
    >
    <div
      class="menu-tree"
      data-scroll-key="order-menu-tree"${listAttributes('menu-tree', { scrolls: true })}
    >${tree}</div>
  `;
}

// The picker is made of the sales menu, the chosen tile, the search, the menu control and
// whether the panel is online alone (and the rows drawn so far): while none of these changed it
// is kept as drawn, and a "+" on the cart builds none of its rows.
function pickerRegion(order) {
  const panel = order.panel;
  return region('order-picker', () => html`<div class="region">${productPicker(order)}</div>`, {
    same: [
      panel.menu.items,
      order.category,
      panel.menu.search,
      panel.online,
      panel.stateOf('menu.view'),
      panel.pages.drawn('menu-tree'),
    ],
  });
}

// A line's amount; one with a discount (an order taken in for a change holds it) shows it struck
// out before what the discount leaves, as the order's card does.
function lineAmountText(line) {
  const gross = lineGross(line);
  const net = lineNet(line);
  return net === gross ? moneyText(gross) : html`<s>${moneyText(gross)}</s>${moneyText(net)}`;
}

function cartRow(line, index) {
  return html`
    <div class="cart-row">
      <span>${line.name} <small>${moneyText(line.price)}</small></span>
      <span class="qty-ctrl">
        <button type="button" class="icon-btn" data-cart-dec="${index}">${T.CART_DEC}</button>
        <span class="cart-qty">${formatDecimal(line.qty)}</span>
        <button type="button" class="icon-btn" data-cart-inc="${index}">${T.CART_INC}</button>
      </span>
      <strong class="cart-line-amount">${lineAmountText(line)}</strong>
      <button
        type="button"
        class="icon-btn danger"
        data-cart-remove="${index}"
        title="${T.REMOVE}"
      >
        ${icon('close', 16)}
      </button>
    </div>
  `;
}

const chargeRow = (label, value) => html`
  <div class="charge-row">
    <span>${label}</span>
    <span>${value}</span>
  </div>
`;

function chargesBlock(preview) {
  if (!preview.shown) return null;
  const rows = [chargeRow(T.CHARGES_SUBTOTAL, moneyText(preview.subtotal))];
  if (preview.lineDiscounts > 0) {
    rows.push(chargeRow(CHARGE_ITEM_DISCOUNT, moneyText(preview.lineDiscounts)));
  }
  if (preview.feeEnabled) {
    rows.push(
      preview.feeApplies
        ? chargeRow(
            T.SERVICE_FEE_OPEN + formatPercent(preview.feePercent) + T.CHARGE_CLOSE,
            moneyText(preview.fee),
          )
        : chargeRow(T.SERVICE_FEE, T.SERVICE_FEE_TAKEAWAY),
    );
  }
  if (preview.orderDiscount > 0) {
    rows.push(chargeRow(CHARGE_DISCOUNT, moneyText(preview.orderDiscount)));
  }
  if (preview.taxEnabled) {
    rows.push(
      chargeRow(
        T.VAT_OPEN + formatPercent(preview.taxPercent) + T.CHARGE_CLOSE,
        moneyText(preview.tax),
      ),
    );
  }
  return html`<div class="cart-charges">${rows}</div>`;
}

function submitLabel(order, word) {
  if (!order.editing) return L.ORDER_HEAD_PREFIX + word;
  return addingItems(order) ? T.ADD_ITEMS : T.SAVE_EDIT;
}

function cartCard(order, word) {
  const panel = order.panel;
  const cart = listOf(order.cart);
  const lines = cart.length > 0 ? cart.map(cartRow) : emptyNote(T.NO_LINES);
  const preview = chargesPreview(
    panel.bootstrap?.finance,
    cart,
    order.takeaway,
    order.editing ? order.editingDiscount : null,
  );
  const cancel = order.editing
    ? html`<button type="button" class="ghost" id="panel-cancel-edit">${L.CANCEL}</button>`
    : null;
  return html`
    <section class="card order-cart-card">
      ${cardHead(T.CART_TITLE, countText(cart.length, T.CART_COUNT_SUFFIX))}
      <div class="cart">${lines}</div>
      ${chargesBlock(preview)}
      <div class="cart-total">
        <span>${T.GRAND_TOTAL}</span>
        <strong>${moneyText(preview.total)}</strong>
      </div>
      <div class="actions">
        <button
          type="button"
          class="primary"
          id="panel-submit-order"${disabledIf(order.submitting || cart.length === 0)}
        >
          ${icon('check', 18)}${submitLabel(order, word)}
        </button>
        ${cancel}
      </div>
      ${keptApartLines('panelOrder')}
    </section>
  `;
}

// Today's open orders under the cart, as the orders tab lists them.
function todayCard(panel, word) {
  const count = countText(listOf(panel.orders.pending).length, T.ACTIVE_SUFFIX);
  return html`
    <section class="card">
      ${cardHead(word + T.TODAY_SUFFIX, count)}
      ${panel.orders.listView()}
    </section>
  `;
}

export function renderOrderView(order) {
  const panel = order.panel;
  const word = panel.word('order');
  const state = panel.stateOf('order.create');
  if (state === 'hidden') {
    return noteCard(L.ORDER_NO_ACCESS_PREFIX + word + L.ORDER_NO_ACCESS_SUFFIX);
  }
  const title = L.ORDER_HEAD_PREFIX + word;
  if (state !== 'active') return renderControl(panel, 'order.create', html``, title);
  return html`
    <div class="grid-two order-grid">
      <section class="card order-form">
        ${cardHead(formTitle(order, word), panel.bootstrap?.business?.name)}
        ${region('order-custom', () => customItemCard(order))}
        ${region('order-customer', () => customerFields(order))}
        ${pickerRegion(order)}
      </section>
      <div class="order-side">
        ${region('order-cart', () => cartCard(order, word))}
        ${region('order-today', () => todayCard(panel, word))}
      </div>
    </div>
  `;
}
