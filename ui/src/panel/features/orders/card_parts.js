// The pieces an order card is built of that the open order cards, the settled cards and the
// order dialogs share: an order's key, its amounts read as numbers, a line's quantity and row,
// the line's removal tool, the charges, the total rows and the card's buttons. Every value of an
// order is server or ledger data and reaches the markup only through `html`, so an order key or
// an item name can never open a tag or an attribute.
//
// A busy evening redraws every card on each change, so a card carries little besides what it
// shows: the order's key is on the card alone (`data-order-card`), a button names only what it
// does and finds its order (and a line tool its line) from where it stands; the buttons' looks
// and their icons come from the stylesheet by that action (order-cards.css).

import { html } from '../../../core/html.js';
import { formatDecimal } from '../../../core/format.js';
import { persianDigits } from '../../../core/digits.js';
import * as T from '../../../core/texts/panel_lists.js';
import { moneyText, formatPercent } from '../../shared/format.js';
import { isRecord, listOf, present, text } from '../../../core/values.js';
import { lineAmount as lineAmountOf } from '../../../core/line_amount.js';

// A value read as a number; anything that is not one counts as 0.
export function amountOf(value) {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
}

// The key a card carries: the client UUID when there is one, else the server id.
export function orderKey(order) {
  return present(order?.client_uuid) ? text(order.client_uuid) : text(order?.id);
}

// A server order's line before its discount (shown apart), by the page's one line-amount rule.
export const lineAmount = (line) => lineAmountOf({ qty: line?.qty, unit_price: line?.price });

// The discount of the line at `index`, when the order carries one.
export function itemDiscountOf(order, index) {
  return (
    listOf(order?.item_discounts).find(
      (entry) => isRecord(entry) && Number(entry.item_index) === index,
    ) ?? null
  );
}

// The quantity and its unit, and before them the sold packages when the line was sold so.
export function quantityLabel(line) {
  const base = `${formatDecimal(amountOf(line?.qty))} ${text(line?.unit).trim() || T.UNIT_DEFAULT}`;
  const sold = amountOf(line?.sell_qty);
  if (sold <= 0 || !present(line?.sell_unit) || line.sell_unit === 'base') return base;
  const unit = line.sell_unit === 'carton' ? T.UNIT_CARTON : T.UNIT_PACK;
  return `${formatDecimal(sold)} ${unit} (${base})`;
}

// Numbers on a card (table, phone, pager) are drawn in Persian digits like its amounts.
export function tableText(panel, order) {
  return present(order.table_number)
    ? `${panel.word('table')} ${persianDigits(text(order.table_number))}`
    : '';
}

// A line: its name, quantity and tools, then its amount. A card draws one row for each line that
// is a record, in the order's order; `lineIndexAt` maps a row back to the line.
export function lineRow(line, tools, amount) {
  const prepared =
    line.prepared === true ? html` <span class="item-prep-badge">${T.PREPARED}</span>` : null;
  return html`
    <li>
      <span>${text(line.name)} (${quantityLabel(line)})${prepared}${tools}</span>
      <b>${amount}</b>
    </li>
  `;
}

// The index in `order.items` of the line drawn as the card's row `row` (rows skip the entries
// that are not records); −1 when there is none.
export function lineIndexAt(order, row) {
  let seen = -1;
  const items = listOf(order?.items);
  for (let index = 0; index < items.length; index += 1) {
    if (isRecord(items[index])) seen += 1;
    if (seen === row) return index;
  }
  return -1;
}

// The line's removal tool: an icon only, named by its title.
export const trashTool = () => html`
  <button
    data-item-trash
    title="${T.LINE_TRASH_TITLE}"
  ></button>
`;

const chargeRow = (label, value) => html`<p><span>${label}</span>${value}</p>`;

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

export const totalRow = (kind, label, value) =>
  html`<div class="${kind}"><span>${label}</span><strong>${moneyText(value)}</strong></div>`;

// The card's line of small facts (date, phone, table, …), those that are not empty.
export function mutedLine(parts) {
  const shown = parts.filter((part) => part !== '');
  return shown.length === 0 ? null : html`<p class="muted">${shown.join(T.SEPARATOR)}</p>`;
}

export const note = (kind, value) => (value === '' ? null : html`<p class="${kind}">${value}</p>`);

// One of the card's buttons: `attribute` names what it does, with `value` when the action takes
// one. No form holds a card, so a button needs no type.
export const cardButton = (attribute, label, value = '') =>
  html`<button ${attribute}="${value}">${label}</button>`;
