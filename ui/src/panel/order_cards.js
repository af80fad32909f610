// The panel's order cards: one card per open order (head with its number and status pill, the
// customer's line, badges, the lines with their tools, the charges, the settlement and the
// discount, and the action buttons the controls allow) and one per settled document. Every
// value of an order is server or ledger data and reaches the markup only through `html`, so an
// order key, a status or an item name can never open a tag or an attribute. The buttons carry
// the order's key; `findOrder` turns a pressed button's key back into the order.

import { html, raw } from '../core/html.js';
import { icon } from '../core/icons.js';
import { formatDecimal, documentStateLabel } from '../core/format.js';
import { persianDigits, codeText, isolateLeftToRight } from '../core/digits.js';
import * as T from '../core/texts/panel_lists.js';
import { moneyText, formatPercent } from './shared/format.js';
import { renderControl } from './shared/widgets.js';
import { isRecord, listOf, text } from '../core/values.js';

const STATUS_LABELS = Object.freeze({
  pending: T.STATUS_PENDING,
  confirmed: T.STATUS_CONFIRMED,
  preparing: T.STATUS_PREPARING,
  ready: T.STATUS_READY,
  awaiting_settlement: T.STATUS_AWAITING_SETTLEMENT,
  completed: T.STATUS_COMPLETED,
});

export const METHOD_LABELS = Object.freeze({
  cash: T.METHOD_CASH,
  card: T.METHOD_CARD,
  transfer: T.METHOD_TRANSFER,
  mixed: T.METHOD_MIXED,
  online: T.METHOD_ONLINE,
});

const WARN_STATUSES = ['pending', 'preparing', 'awaiting_settlement'];
const CUSTOMER_SOURCES = ['tirsola', 'showcase_qr'];
const DEFAULT_DISTANCE_ALERT_M = 300;

const present = (value) => value !== undefined && value !== null && value !== '';

// A value read as a number; anything that is not one counts as 0.
export function amountOf(value) {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
}

const labelOf = (table, key) => (Object.hasOwn(table, text(key)) ? table[text(key)] : null);

// The key a card's buttons carry: the client UUID when there is one, else the server id.
export function orderKey(order) {
  return present(order?.client_uuid) ? text(order.client_uuid) : text(order?.id);
}

// The first open order, then settled document, whose key or id equals `value`.
export function findOrder(panel, value) {
  const wanted = text(value);
  for (const order of [...listOf(panel.pending), ...listOf(panel.settled)]) {
    if (!isRecord(order)) continue;
    if (orderKey(order) === wanted || (present(order.id) && text(order.id) === wanted))
      return order;
  }
  return null;
}

export function statusLabel(order) {
  if (order.paid_online === true) return T.METHOD_ONLINE;
  if (order.settled === true) return T.SETTLED;
  const known = labelOf(STATUS_LABELS, order.status);
  if (known) return known;
  if (present(order.status_label)) return text(order.status_label);
  if (present(order.sync_state)) return documentStateLabel(order.sync_state);
  return text(order.status);
}

function statusClass(order) {
  if (order.settled === true || order.paid_online === true) return 'synced';
  if (WARN_STATUSES.includes(order.status)) return 'warn';
  return order.status === 'confirmed' ? 'info' : '';
}

function numberText(order) {
  if (present(order.local_number)) return codeText(text(order.local_number));
  if (present(order.id) && order.id !== 0) return codeText(T.NUMBER_SIGN + text(order.id));
  if (present(order.client_uuid)) return isolateLeftToRight(text(order.client_uuid).slice(0, 8));
  return T.NO_NUMBER;
}

// Numbers on a card (table, phone, pager) are drawn in Persian digits like its amounts.
function tableText(panel, order) {
  return present(order.table_number)
    ? `${panel.word('table')} ${persianDigits(text(order.table_number))}`
    : '';
}

// The quantity and its unit, and before them the sold packages when the line was sold so.
export function quantityLabel(line) {
  const base = `${formatDecimal(amountOf(line?.qty))} ${text(line?.unit).trim() || T.UNIT_DEFAULT}`;
  const sold = amountOf(line?.sell_qty);
  if (sold <= 0 || !present(line?.sell_unit) || line.sell_unit === 'base') return base;
  const unit = line.sell_unit === 'carton' ? T.UNIT_CARTON : T.UNIT_PACK;
  return `${formatDecimal(sold)} ${unit} (${base})`;
}

export const lineAmount = (line) => amountOf(line?.price) * amountOf(line?.qty);

// The discount of the line at `index`, when the order carries one.
export function itemDiscountOf(order, index) {
  return (
    listOf(order?.item_discounts).find(
      (entry) => isRecord(entry) && Number(entry.item_index) === index,
    ) ?? null
  );
}

function customerBadges(order) {
  if (!CUSTOMER_SOURCES.includes(order.source)) return null;
  const distance = order.distance_m;
  const known = distance !== null && distance !== '' && Number.isFinite(Number(distance));
  let shown = html`<span class="customer-distance unknown">${icon('navigation', 12)}${T.DISTANCE_UNKNOWN}</span>`;
  if (known) {
    const limit =
      Number.isFinite(Number(order.distance_alert_m)) && present(order.distance_alert_m)
        ? Number(order.distance_alert_m)
        : DEFAULT_DISTANCE_ALERT_M;
    const far = Number(distance) > limit ? ' far' : '';
    const metres = persianDigits(String(Math.round(Number(distance)))) + T.METRES_SUFFIX;
    shown = html`<span class="customer-distance${far}">${icon('navigation', 12)}${metres}</span>`;
  }
  return html`<div class="customer-badges"><span class="customer-pill">${icon('user', 12)}${T.CUSTOMER}</span>${shown}</div>`;
}

function codesLine(panel, order) {
  const parts = [];
  if (panel.feature('delivery_code') && present(order.delivery_code)) {
    parts.push(T.DELIVERY_CODE_PREFIX + text(order.delivery_code));
  }
  if (panel.feature('pager') && present(order.pager_number)) {
    parts.push(T.PAGER_PREFIX + persianDigits(text(order.pager_number)));
  }
  return parts.length === 0 ? null : html`<div class="muted">${parts.join(T.SEPARATOR)}</div>`;
}

function stationBadges(panel, order) {
  if (!isRecord(order.stations)) return null;
  const known = listOf(panel.bootstrap?.cashier_settings?.routing_stations).filter(isRecord);
  const badges = Object.entries(order.stations)
    .filter(([, station]) => isRecord(station) && amountOf(station.id) > 0)
    .map(([key, station]) => {
      const label = known.find((entry) => text(entry.value) === key)?.label ?? key;
      const done = Number(station.done) === 1;
      const started = !done && Number(station.started) === 1;
      const state = done ? T.STATION_DONE : started ? T.STATUS_PREPARING : T.STATION_WAITING;
      const kind = done ? ' done' : started ? ' started' : '';
      return html`<span class="station-badge${kind}">${text(label)}${T.STATION_SEPARATOR}${state}</span>`;
    });
  return badges.length === 0 ? null : html`<div class="station-badges">${badges}</div>`;
}

function lineTools(panel, order, index, line) {
  const key = orderKey(order);
  const settled = order.settled === true;
  const tools = [];
  if (!settled && panel.can('order.discount')) {
    tools.push(
      html`<button type="button" class="icon-btn" data-item-discount="${key}" data-item-index="${index}" title="${T.LINE_DISCOUNT_TITLE}">${T.LINE_DISCOUNT}</button>`,
    );
  }
  // Removing a line needs the server: offline the tool is not offered (a local order's lines
  // are changed by editing it).
  if (panel.online && ((!settled && line.prepared !== true) || panel.can('order.delete'))) {
    tools.push(trashTool(key, index));
  }
  return tools.length === 0 ? null : html`<span class="line-tools">${tools}</span>`;
}

const trashTool = (key, index) =>
  html`<button type="button" class="icon-btn danger" data-item-trash="${key}" data-item-index="${index}" title="${T.LINE_TRASH_TITLE}">${icon('close', 12)}</button>`;

function lineRow(line, tools, amount) {
  const prepared =
    line.prepared === true ? html` <span class="item-prep-badge">${T.PREPARED}</span>` : null;
  return html`<li><span>${text(line.name)} (${quantityLabel(line)})${prepared}${tools}</span><span class="line-amount">${amount}</span></li>`;
}

function orderLines(panel, order) {
  const rows = listOf(order.items).map((line, index) => {
    if (!isRecord(line)) return null;
    const gross = lineAmount(line);
    const discount = itemDiscountOf(order, index);
    const amount = discount
      ? html`<s>${moneyText(gross)}</s>${moneyText(gross - amountOf(discount.amount))}`
      : moneyText(gross);
    return lineRow(line, lineTools(panel, order, index, line), amount);
  });
  return html`<ul class="order-lines">${rows}</ul>`;
}

const chargeRow = (label, value) =>
  html`<div class="charge-row"><span>${label}</span><span>${value}</span></div>`;

// The order's charges without its final total; empty when the order carries no subtotal.
export function chargeRows(panel, order) {
  if (!present(order?.subtotal_amount)) return null;
  const rows = [chargeRow(T.CHARGE_SUBTOTAL, moneyText(order.subtotal_amount))];
  if (amountOf(order.item_discount_amount) > 0) {
    rows.push(chargeRow(T.CHARGE_ITEM_DISCOUNT, moneyText(order.item_discount_amount)));
  }
  const finance = panel.bootstrap?.finance;
  if (amountOf(order.service_fee_percent) > 0 || amountOf(order.service_fee_amount) > 0) {
    rows.push(
      chargeRow(
        T.CHARGE_FEE_PREFIX + formatPercent(order.service_fee_percent) + T.CLOSE_PAREN,
        moneyText(order.service_fee_amount),
      ),
    );
  } else if (
    finance?.service_fee_enabled === true &&
    finance.service_fee_scope === 'internal' &&
    order.is_takeaway === true
  ) {
    rows.push(chargeRow(T.CHARGE_FEE, T.CHARGE_FEE_TAKEAWAY));
  }
  if (amountOf(order.discount_amount) > 0) {
    rows.push(chargeRow(T.CHARGE_DISCOUNT, moneyText(order.discount_amount)));
  }
  if (amountOf(order.tax_percent) > 0 || amountOf(order.tax_amount) > 0) {
    rows.push(
      chargeRow(
        T.CHARGE_TAX_PREFIX + formatPercent(order.tax_percent) + T.CLOSE_PAREN,
        moneyText(order.tax_amount),
      ),
    );
  }
  return html`<div class="order-charges">${rows}</div>`;
}

const totalRow = (kind, label, value) =>
  html`<div class="${kind}"><span>${label}</span><strong>${moneyText(value)}</strong></div>`;

function totals(panel, order) {
  const charges = chargeRows(panel, order);
  if (!charges) return totalRow('order-total', T.TOTAL, order.total_price);
  return html`${charges}${totalRow('order-grand-total', T.GRAND_TOTAL, order.total_price)}`;
}

export function settlementText(order) {
  const settlement = order.settlement;
  if (order.settled !== true || !isRecord(settlement)) return '';
  const label = labelOf(METHOD_LABELS, settlement.method) ?? text(settlement.method);
  if (settlement.method !== 'mixed')
    return label + T.METHOD_TOTAL_JOIN + moneyText(order.total_price);
  const details = isRecord(settlement.details) ? settlement.details : {};
  const parts = [
    [T.MIXED_CASH, details.cash],
    [T.MIXED_CARD, details.card],
    [T.MIXED_TRANSFER, details.transfer],
  ]
    .filter(([, value]) => amountOf(value) !== 0)
    .map(([prefix, value]) => prefix + moneyText(value));
  return `${label} (${parts.join(T.MIXED_JOIN)})`;
}

export function discountText(discount) {
  if (!isRecord(discount)) return '';
  if (discount.type === 'permanent') {
    return (
      T.DISCOUNT_PERMANENT_PREFIX +
      formatDecimal(amountOf(discount.percent)) +
      T.DISCOUNT_PERCENT_SUFFIX
    );
  }
  if (discount.type === 'percent') {
    const value = present(discount.value) ? discount.value : discount.percent;
    return T.DISCOUNT_ORDER_PREFIX + formatDecimal(amountOf(value)) + T.DISCOUNT_PERCENT_SUFFIX;
  }
  if (discount.type === 'amount') {
    const value = present(discount.amount) ? discount.amount : discount.value;
    return T.DISCOUNT_ORDER_PREFIX + moneyText(value) + T.CLOSE_PAREN;
  }
  return '';
}

const button = (kind, attribute, key, label, iconName = null, extra = null) =>
  html`<button type="button" class="${kind}" ${attribute}="${key}" ${extra}>${iconName ? icon(iconName, 16) : null}<span>${label}</span></button>`;

function actionButtons(panel, order) {
  const key = orderKey(order);
  const open = order.settled !== true && order.paid_online !== true;
  const pending = order.status === 'pending';
  const manager = panel.bootstrap?.user?.is_manager === true && panel.can('order.status');
  const assign = panel.can('order.assign');
  const out = [];
  if (open && panel.can('order.settle'))
    out.push(button('primary', 'data-settle', key, T.ACTION_SETTLE, 'wallet'));
  if (pending && assign)
    out.push(button('secondary', 'data-send', key, T.ACTION_SEND, 'arrow-left'));
  if (pending && assign)
    out.push(button('secondary', 'data-complete', key, T.ACTION_COMPLETE, 'check'));
  if (assign && listOf(order.items).some((line) => isRecord(line) && line.sent === false)) {
    out.push(button('secondary', 'data-send-new', key, T.ACTION_SEND_NEW));
  }
  if (manager && order.status === 'confirmed') {
    out.push(
      button(
        'secondary',
        'data-prepare',
        key,
        T.ACTION_PREPARE,
        'utensils',
        raw('data-prepare-status="preparing"'),
      ),
    );
  }
  if (manager && (order.status === 'confirmed' || order.status === 'preparing')) {
    out.push(
      button(
        'secondary',
        'data-prepare',
        key,
        T.ACTION_READY,
        'check',
        raw('data-prepare-status="ready"'),
      ),
    );
  }
  if (open && panel.can('order.update'))
    out.push(button('ghost', 'data-edit', key, T.ACTION_EDIT, 'refresh'));
  const permanent = isRecord(order.discount) && order.discount.type === 'permanent';
  if (
    open &&
    panel.can('order.discount') &&
    listOf(order.item_discounts).length === 0 &&
    !permanent
  ) {
    out.push(button('ghost', 'data-discount', key, T.ACTION_DISCOUNT));
  }
  if (open && panel.feature('pager') && panel.can('order.pager')) {
    out.push(button('ghost', 'data-pager', key, T.ACTION_PAGER));
  }
  if (panel.can('order.delete'))
    out.push(button('ghost danger', 'data-trash', key, T.ACTION_TRASH, 'close'));
  if (panel.feature('print'))
    out.push(button('ghost', 'data-print-order', key, T.ACTION_PRINT, 'receipt'));
  return html`<div class="order-actions">${out}</div>`;
}

function mutedLine(parts) {
  const shown = parts.filter((part) => part !== '');
  return shown.length === 0 ? null : html`<div class="muted">${shown.join(T.SEPARATOR)}</div>`;
}

const note = (kind, value) => (value === '' ? null : html`<div class="${kind}">${value}</div>`);

export function renderOrderCard(panel, order) {
  if (!isRecord(order)) return null;
  const pill = statusClass(order);
  const pending =
    order.pending_settlement === true
      ? html`<p class="settlement-pending">${T.SETTLEMENT_PENDING}</p>`
      : null;
  return html`<article class="order-row" data-order-card="${orderKey(order)}"><div class="order-row-head"><strong>${numberText(order)}</strong><span class="pill${pill ? ` ${pill}` : ''}">${statusLabel(order)}</span></div>${mutedLine(
    [
      text(order.date_label),
      persianDigits(text(order.customer_phone)),
      tableText(panel, order),
      order.is_takeaway === true ? T.TAKEAWAY : '',
    ],
  )}${customerBadges(order)}${codesLine(panel, order)}${stationBadges(panel, order)}${orderLines(panel, order)}${totals(panel, order)}${note('muted', settlementText(order))}${note('discount-info', discountText(order.discount))}${pending}${actionButtons(panel, order)}</article>`;
}

export function renderSettledCard(panel, order) {
  if (!isRecord(order)) return null;
  const key = text(order.id);
  const lines = listOf(order.items).map((line, index) => {
    if (!isRecord(line)) return null;
    const tools = panel.can('order.delete')
      ? html`<span class="line-tools">${trashTool(key, index)}</span>`
      : null;
    return lineRow(line, tools, moneyText(lineAmount(line)));
  });
  const tables = panel.bootstrap?.flags?.tables_enabled === true;
  const print = panel.feature('print')
    ? button('ghost', 'data-print-order', key, T.ACTION_PRINT, 'receipt')
    : null;
  const trash = renderControl(
    panel,
    'order.delete',
    button('ghost danger', 'data-trash', key, T.ACTION_TRASH, 'close'),
    T.ACTION_TRASH,
  );
  return html`<article class="order-row" data-order-card="${key}"><div class="order-row-head"><strong>${persianDigits(T.NUMBER_SIGN + key)}</strong><span class="pill synced">${T.SETTLED}</span></div>${mutedLine(
    [
      text(order.date_label),
      persianDigits(text(order.customer_phone)),
      tables ? tableText(panel, order) : '',
    ],
  )}<ul class="order-lines">${lines}</ul>${totalRow('order-total', T.SETTLED_AMOUNT, order.total_price)}${note('muted', text(order.payment_info))}<div class="order-actions">${print}${trash}</div></article>`;
}
