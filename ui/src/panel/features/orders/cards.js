// The card of one open order: head with its number and status pill, the customer's line,
// badges, the lines with their tools, the charges, the settlement and the discount, and the
// action buttons the controls allow. The card carries the order's key, which the wiring turns
// back into the order for whichever of its buttons is pressed.

import { html } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import { formatDecimal } from '../../../core/format.js';
import { persianDigits, codeText, isolateLeftToRight } from '../../../core/digits.js';
import * as T from '../../../core/texts/panel_lists.js';
import { moneyText } from '../../shared/format.js';
import { METHOD_LABELS, labelOf, statusLabel } from '../../shared/order_labels.js';
import { isRecord, listOf, present, text } from '../../../core/values.js';
import {
  amountOf,
  cardButton,
  chargeRows,
  itemDiscountOf,
  lineAmount,
  lineRow,
  mutedLine,
  note,
  orderKey,
  tableText,
  totalRow,
  trashTool,
} from './card_parts.js';

const WARN_STATUSES = ['pending', 'preparing', 'awaiting_settlement'];
const CUSTOMER_SOURCES = ['tirsola', 'showcase_qr'];
const DEFAULT_DISTANCE_ALERT_M = 300;

function statusClass(order) {
  if (order.settled === true || order.paid_online === true) return 'synced';
  if (WARN_STATUSES.includes(order.status)) return 'warn';
  return order.status === 'confirmed' ? 'info' : '';
}

export function numberText(order) {
  if (present(order.local_number)) return codeText(text(order.local_number));
  if (present(order.id) && order.id !== 0) return codeText(T.NUMBER_SIGN + text(order.id));
  if (present(order.client_uuid)) return isolateLeftToRight(text(order.client_uuid).slice(0, 8));
  return T.NO_NUMBER;
}

function customerBadges(order) {
  if (!CUSTOMER_SOURCES.includes(order.source)) return null;
  const distance = order.distance_m;
  const known = distance !== null && distance !== '' && Number.isFinite(Number(distance));
  let shown = html`
    <span class="customer-distance unknown">
      ${icon('navigation', 12)}${T.DISTANCE_UNKNOWN}
    </span>
  `;
  if (known) {
    const limit =
      Number.isFinite(Number(order.distance_alert_m)) && present(order.distance_alert_m)
        ? Number(order.distance_alert_m)
        : DEFAULT_DISTANCE_ALERT_M;
    const far = Number(distance) > limit ? ' far' : '';
    const metres = persianDigits(String(Math.round(Number(distance)))) + T.METRES_SUFFIX;
    shown = html`<span class="customer-distance${far}">${icon('navigation', 12)}${metres}</span>`;
  }
  return html`
    <div class="customer-badges">
      <span class="customer-pill">${icon('user', 12)}${T.CUSTOMER}</span>
      ${shown}
    </div>
  `;
}

function codesLine(panel, order) {
  const parts = [];
  if (panel.feature('delivery_code') && present(order.delivery_code)) {
    parts.push(T.DELIVERY_CODE_PREFIX + text(order.delivery_code));
  }
  if (panel.feature('pager') && present(order.pager_number)) {
    parts.push(T.PAGER_PREFIX + persianDigits(text(order.pager_number)));
  }
  return parts.length === 0 ? null : html`<p class="muted">${parts.join(T.SEPARATOR)}</p>`;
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
      return html`
        <span class="station-badge${kind}">${text(label)}${T.STATION_SEPARATOR}${state}</span>
      `;
    });
  return badges.length === 0 ? null : html`<div class="station-badges">${badges}</div>`;
}

function lineTools(panel, order, line) {
  const settled = order.settled === true;
  const tools = [];
  if (!settled && panel.can('order.discount')) {
    tools.push(
      html`<button data-item-discount title="${T.LINE_DISCOUNT_TITLE}">${T.LINE_DISCOUNT}</button>`,
    );
  }
  // Removing a line needs the server: offline the tool is not offered (a local order's lines
  // are changed by editing it).
  if (panel.online && ((!settled && line.prepared !== true) || panel.can('order.delete'))) {
    tools.push(trashTool());
  }
  return tools;
}

function orderLines(panel, order) {
  const rows = listOf(order.items).map((line, index) => {
    if (!isRecord(line)) return null;
    const gross = lineAmount(line);
    const discount = itemDiscountOf(order, index);
    const amount = discount
      ? html`<s>${moneyText(gross)}</s>${moneyText(gross - amountOf(discount.amount))}`
      : moneyText(gross);
    return lineRow(line, lineTools(panel, order, line), amount);
  });
  return html`<ul class="order-lines">${rows}</ul>`;
}

function totals(panel, order) {
  const charges = chargeRows(panel, order);
  if (!charges) return totalRow('order-total', T.TOTAL, order.total_price);
  return html`${charges}${totalRow('order-grand-total', T.GRAND_TOTAL, order.total_price)}`;
}

// How a settled order was paid: the method and the total, or a mixed payment's parts.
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

// The discount given to the whole order in words.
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

// The card's buttons; each names its action only (the stylesheet gives its look and icon).
function actionButtons(panel, order) {
  const open = order.settled !== true && order.paid_online !== true;
  const pending = order.status === 'pending';
  const manager = panel.bootstrap?.user?.is_manager === true && panel.can('order.status');
  const assign = panel.can('order.assign');
  const out = [];
  if (open && panel.can('order.settle')) out.push(cardButton('data-settle', T.ACTION_SETTLE));
  if (pending && assign) out.push(cardButton('data-send', T.ACTION_SEND));
  if (pending && assign) out.push(cardButton('data-complete', T.ACTION_COMPLETE));
  if (assign && listOf(order.items).some((line) => isRecord(line) && line.sent === false)) {
    out.push(cardButton('data-send-new', T.ACTION_SEND_NEW));
  }
  // The kitchen steps: the button's value is the status it sets.
  if (manager && order.status === 'confirmed') {
    out.push(cardButton('data-prepare', T.ACTION_PREPARE, 'preparing'));
  }
  if (manager && (order.status === 'confirmed' || order.status === 'preparing')) {
    out.push(cardButton('data-prepare', T.ACTION_READY, 'ready'));
  }
  if (open && panel.can('order.update')) out.push(cardButton('data-edit', T.ACTION_EDIT));
  const permanent = isRecord(order.discount) && order.discount.type === 'permanent';
  if (
    open &&
    panel.can('order.discount') &&
    listOf(order.item_discounts).length === 0 &&
    !permanent
  ) {
    out.push(cardButton('data-discount', T.ACTION_DISCOUNT));
  }
  if (open && panel.feature('pager') && panel.can('order.pager')) {
    out.push(cardButton('data-pager', T.ACTION_PAGER));
  }
  if (panel.can('order.delete')) out.push(cardButton('data-trash', T.ACTION_TRASH));
  if (panel.feature('print')) out.push(cardButton('data-print-order', T.ACTION_PRINT));
  return html`<footer>${out}</footer>`;
}

export function renderOrderCard(panel, order) {
  if (!isRecord(order)) return null;
  const pill = statusClass(order);
  const pending =
    order.pending_settlement === true
      ? html`<p class="settlement-pending">${T.SETTLEMENT_PENDING}</p>`
      : null;
  const facts = mutedLine([
    persianDigits(text(order.date_label)),
    persianDigits(text(order.customer_phone)),
    tableText(panel, order),
    order.is_takeaway === true ? T.TAKEAWAY : '',
  ]);
  return html`
    <article class="order-row" data-order-card="${orderKey(order)}">
      <header>
        <strong>${numberText(order)}</strong>
        <span class="pill${pill ? ` ${pill}` : ''}">${statusLabel(order)}</span>
      </header>
      ${facts}
      ${customerBadges(order)}
      ${codesLine(panel, order)}
      ${stationBadges(panel, order)}
      ${orderLines(panel, order)}
      ${totals(panel, order)}
      ${note('muted', settlementText(order))}
      ${note('discount-info', discountText(order.discount))}
      ${pending}
      ${actionButtons(panel, order)}
    </article>
  `;
}
