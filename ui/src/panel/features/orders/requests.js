// The open orders' server paths: the list and the new-order alert, discounts, the customer's
// credit and the settlement, removal of an order or of a line, preparation (routing, staff,
// statuses, new items) and pagers. Each builds its body from the values the actions hand over
// (typed texts are read here with the page's number readers); an order's id or a line's index
// goes into a path only as `orderNumber` or `lineNumber` reads it. Only the requests whose
// failure the tab treats as "no answer" catch their own.

import { request, orderNumber, lineNumber, read, readList } from '../../shared/relay.js';
import { wholeFrom, decimalFrom, paymentAmounts } from '../../shared/amounts.js';
import { normalizeStaff } from '../../../core/panel_data.js';
import { asciiDigits } from '../../../core/digits.js';
import { isRecord, present, text } from '../../../core/values.js';

// A completed order stays open until it is settled: completed directly from the pending list it
// is still owed, and only the open list offers its settlement.
export const OPEN_ORDER_STATUSES =
  'pending,confirmed,preparing,ready,awaiting_settlement,completed';

const trimmed = (value) => text(value).trim();

// The body of an order's removal (and, with the line members, of a line's): the reason, and
// for a settled order the refund card.
function trashBody(orderId, draft, settled) {
  const body = { order_id: orderId, reason: trimmed(draft?.reason) };
  if (settled) {
    body.card_number = asciiDigits(text(draft?.cardNumber)).replace(/[^0-9]/g, '');
    body.card_holder_first_name = trimmed(draft?.cardFirst);
    body.card_holder_last_name = trimmed(draft?.cardLast);
  }
  return body;
}

const wholeOrder = (itemIndex) => itemIndex === undefined || itemIndex === null || itemIndex < 0;

export const orderRequests = {
  // The open orders: a completed order that is already paid belongs to the settled list.
  async fetchOrders() {
    const list = await readList('/orders', { status: OPEN_ORDER_STATUSES });
    return list.filter(
      (order) =>
        !isRecord(order) ||
        order.status !== 'completed' ||
        (order.settled !== true && order.paid_online !== true),
    );
  },

  fetchOrderAlert() {
    return read('/orders/notification-poll');
  },

  // The whole order's discount, or one line's when `itemIndex` is 0 or more.
  async postDiscount(orderId, itemIndex, type, value, write = null) {
    const id = orderNumber(orderId);
    // An amount is a whole amount, read with its group separators; a percent may have a point.
    const figure = type === 'amount' ? wholeFrom(value) : decimalFrom(value);
    const body = { order_id: id, discount_type: type, discount_value: figure };
    if (wholeOrder(itemIndex)) return request(`/orders/${id}/discount`, body, write);
    const index = lineNumber(itemIndex);
    return request(`/orders/${id}/items/${index}/discount`, { ...body, item_index: index }, write);
  },

  async postDiscountRemove(orderId, itemIndex, write = null) {
    const id = orderNumber(orderId);
    if (wholeOrder(itemIndex)) {
      return request(`/orders/${id}/discount/remove`, { order_id: id }, write);
    }
    const index = lineNumber(itemIndex);
    return request(
      `/orders/${id}/items/${index}/discount/remove`,
      { order_id: id, item_index: index },
      write,
    );
  },

  // The customer's credit; below 0, or a failure, counts as 0.
  async fetchCredit(phone) {
    try {
      const answer = await read('/credits/lookup', { phone: text(phone) });
      const balance = Number(answer?.balance);
      return Number.isFinite(balance) && balance > 0 ? balance : 0;
    } catch {
      return 0;
    }
  },

  // `amounts` (typed texts by money channel) count for the mixed method only.
  // `shownTotal`: the order's total as she saw it; the server holding it refuses another.
  async postSettle(orderId, method, amounts, shownTotal, write = null) {
    const id = orderNumber(orderId);
    const body = { order_id: id, method };
    if (Number.isSafeInteger(shownTotal)) body.shown_total = shownTotal;
    if (method === 'mixed') Object.assign(body, paymentAmounts(amounts));
    return request(`/orders/${id}/settle`, body, write);
  },

  async postTrash(orderId, draft, settled, write = null) {
    const id = orderNumber(orderId);
    return request(`/orders/${id}/trash`, trashBody(id, draft, settled), write);
  },

  async postLineDelete(orderId, draft, settled, line, write = null) {
    const id = orderNumber(orderId);
    const body = {
      ...trashBody(id, draft, settled),
      item_index: lineNumber(draft?.itemIndex),
      qty: decimalFrom(draft?.qty),
    };
    if (present(line?.line_id)) body.line_id = line.line_id;
    return request(`/orders/${id}/items/delete`, body, write);
  },

  // The cashier settings object; a failure, or an answer that is no object, counts as no answer.
  async fetchCashierSettings() {
    try {
      const answer = await read('/cashier-settings');
      return isRecord(answer) ? answer : null;
    } catch {
      return null;
    }
  },

  async postAutoAssign(orderId, write = null) {
    const id = orderNumber(orderId);
    return request(`/orders/${id}/auto-assign`, { order_id: id }, write);
  },

  async fetchActiveStaff(orderId) {
    return normalizeStaff(await read('/active-staff', { order_id: orderNumber(orderId) }));
  },

  async postAssign(orderId, staffId, write = null) {
    const id = orderNumber(orderId);
    return request(`/orders/${id}/assign`, { order_id: id, staff_id: Number(staffId) }, write);
  },

  async postOrderStatus(orderId, status, write = null) {
    const id = orderNumber(orderId);
    return request(`/orders/${id}/status`, { order_id: id, status }, write);
  },

  async postSendNewItems(orderId, write = null) {
    const id = orderNumber(orderId);
    return request(`/orders/${id}/send-new-items`, { order_id: id }, write);
  },

  // A pager number from 1 to 99, or null to remove it.
  async postPager(orderId, pagerNumber, write = null) {
    const id = orderNumber(orderId);
    const removed = pagerNumber === null || pagerNumber === undefined;
    const number = removed ? null : wholeFrom(pagerNumber);
    return request(`/orders/${id}/pager`, { order_id: id, pager_number: number }, write);
  },
};
