// How a stock item's level reads, shared by the inventory and the waste: a quantity with its
// unit, the head line of an item's dialogs, and what taking an amount out of an item leaves
// missing, with the question asked before such a take-out.

import { html } from '../../../../core/html.js';
import * as T from '../../../../core/texts/accounting_stock.js';
import { number, accQty } from '../shared.js';
import { text } from '../../../../core/values.js';

// Quantity followed by the unit, as the lists and dialogs show a stock level.
export function quantityWithUnit(quantity, unit) {
  const shownUnit = text(unit);
  return shownUnit === '' ? accQty(quantity) : `${accQty(quantity)} ${shownUnit}`;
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
// in the Persian sentence; a quantity runs right to left, so that its unit, in whatever script,
// is read after its number.
export function shortfallMessage(item, qty, missing) {
  return html`
    ${T.SHORTFALL_STOCK_PREFIX}
    <bdi>${text(item.name)}</bdi>
    ${T.SHORTFALL_STOCK_MIDDLE}
    <bdi dir="rtl">${quantityWithUnit(item.quantity, item.unit)}</bdi>
    ${T.SHORTFALL_QTY_MIDDLE}
    <bdi dir="rtl">${quantityWithUnit(qty, item.unit)}</bdi>
    ${T.SHORTFALL_MISSING_MIDDLE}
    <strong class="bad">
      <bdi dir="rtl">${quantityWithUnit(missing, item.unit)}</bdi>
    </strong>
    ${T.SHORTFALL_QUESTION}
  `;
}
