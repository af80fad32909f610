// The panel's requests to its server, all through the native side's relay: every request is a
// POST of a JSON object to a relative path, and the answer is the server's data value as it is.
// One method per path: `fetch…` reads, `post…` changes. Each builds the body from values the
// actions hand over (typed texts are read here with the page's number readers), so an action
// never writes a path or a body member itself. Failures reject with the command layer's error
// value; only the requests whose failure the panel treats as "no answer" catch their own.
// The accounting section's requests are in accounting_requests.js.

import { request, requestList } from './shared/relay.js';
import { wholeFrom, decimalFrom, paymentAmounts } from './shared/amounts.js';
import { normalizeStaff } from '../core/panel_data.js';
import { asciiDigits } from '../core/digits.js';
import { invalidNumber } from '../core/texts/commands.js';
import { ORDER_ID_LABEL, LINE_INDEX_LABEL } from '../core/texts/panel.js';
import { isRecord, listOf, text } from '../core/values.js';

// A completed order stays open until it is settled: completed directly from the pending list it
// is still owed, and only the open list offers its settlement.
export const OPEN_ORDER_STATUSES =
  'pending,confirmed,preparing,ready,awaiting_settlement,completed';
export const WORK_ACTIONS = Object.freeze(['start', 'pause', 'resume', 'end']);

const trimmed = (value) => text(value).trim();

// A number that goes into a path: a whole number not below `min`, written in decimal. Anything
// else refuses the request before it is sent, since the relay accepts no other path form.
function pathNumber(value, min, label) {
  const n = typeof value === 'string' && /^[0-9]+$/.test(value) ? Number(value) : value;
  if (Number.isSafeInteger(n) && n >= min) return n;
  throw { message: invalidNumber(label), code: 'validation' };
}

export const orderNumber = (id) => pathNumber(id, 1, ORDER_ID_LABEL);
export const lineNumber = (index) => pathNumber(index, 0, LINE_INDEX_LABEL);

// The order's lines as the compact JSON text the order paths carry: name, whole unit price and
// quantity per line, and `custom` only on a free item typed by the cashier.
export function cartItemsText(cart) {
  return JSON.stringify(
    listOf(cart).map((line) => {
      const entry = {
        name: text(line?.name),
        price: wholeFrom(line?.price),
        qty: decimalFrom(line?.qty),
      };
      if (line?.custom === true) entry.custom = true;
      return entry;
    }),
  );
}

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

export const requestMethods = {
  request(path, body = {}) {
    return request(path, body);
  },

  requestList(path, body = {}) {
    return requestList(path, body);
  },

  // Printer settings. A failed read counts as no answer.
  async fetchPrintServer() {
    try {
      return await this.request('/print/settings');
    } catch {
      return null;
    }
  },

  // Sends the server's settings object with the receipt fields just saved on this device; a
  // non-empty answer replaces `printServer`. Gives whether the server's copy was written: null
  // when there was no copy to write, false when the write failed (the copy stays as it was).
  async postPrintSettings(saved) {
    const server = this.printServer?.settings;
    if (!isRecord(server)) return null;
    const settings = { ...server };
    for (const key of ['paper', 'copies', 'auto_print', 'show_logo', 'footer_text']) {
      settings[key] = saved?.[key];
    }
    try {
      const answer = await this.request('/print/settings/save', { settings });
      if (answer !== null && answer !== undefined && answer !== '') this.printServer = answer;
      return true;
    } catch {
      // the device's own copy is saved; the server's copy stays as it was
      return false;
    }
  },

  // Order alert and attendance.
  fetchOrderAlert() {
    return this.request('/orders/notification-poll');
  },

  fetchWorkPanel() {
    return this.request('/work/panel');
  },

  postWorkHeartbeat(active) {
    return this.request('/work/heartbeat', { active: active ? 1 : 0 });
  },

  // `body` counts for "start" only (role and position); the other actions send an empty body.
  postWorkAction(action, body = {}) {
    if (!WORK_ACTIONS.includes(action)) {
      return Promise.reject({ message: String(action), code: 'validation' });
    }
    return this.request(`/work/${action}`, action === 'start' && isRecord(body) ? body : {});
  },

  // Orders.
  // The open orders: a completed order that is already paid belongs to the settled list.
  async fetchOrders() {
    const list = await this.requestList('/orders', { status: OPEN_ORDER_STATUSES });
    return list.filter(
      (order) =>
        !isRecord(order) ||
        order.status !== 'completed' ||
        (order.settled !== true && order.paid_online !== true),
    );
  },

  fetchSettled() {
    return this.requestList('/settled-orders');
  },

  postStaffOrder({ phone, table, cart, takeaway }) {
    return this.request('/staff-order', {
      phone: text(phone),
      table: text(table),
      items: cartItemsText(cart),
      is_takeaway: takeaway === true,
    });
  },

  async postOrderItems(orderId, cart, takeaway) {
    const id = orderNumber(orderId);
    return this.request(`/orders/${id}/items`, {
      order_id: id,
      items: cartItemsText(cart),
      is_takeaway: takeaway === true,
    });
  },

  // The whole order's discount, or one line's when `itemIndex` is 0 or more.
  async postDiscount(orderId, itemIndex, type, value) {
    const id = orderNumber(orderId);
    const body = { order_id: id, discount_type: type, discount_value: decimalFrom(value) };
    if (itemIndex === undefined || itemIndex === null || itemIndex < 0) {
      return this.request(`/orders/${id}/discount`, body);
    }
    const index = lineNumber(itemIndex);
    return this.request(`/orders/${id}/items/${index}/discount`, { ...body, item_index: index });
  },

  async postDiscountRemove(orderId, itemIndex) {
    const id = orderNumber(orderId);
    if (itemIndex === undefined || itemIndex === null || itemIndex < 0) {
      return this.request(`/orders/${id}/discount/remove`, { order_id: id });
    }
    const index = lineNumber(itemIndex);
    return this.request(`/orders/${id}/items/${index}/discount/remove`, {
      order_id: id,
      item_index: index,
    });
  },

  // The customer's credit; below 0, or a failure, counts as 0.
  async fetchCredit(phone) {
    try {
      const answer = await this.request('/credits/lookup', { phone: text(phone) });
      const balance = Number(answer?.balance);
      return Number.isFinite(balance) && balance > 0 ? balance : 0;
    } catch {
      return 0;
    }
  },

  // `amounts` (typed texts by money channel) count for the mixed method only.
  async postSettle(orderId, method, amounts) {
    const id = orderNumber(orderId);
    const body = { order_id: id, method };
    if (method === 'mixed') Object.assign(body, paymentAmounts(amounts));
    return this.request(`/orders/${id}/settle`, body);
  },

  async postTrash(orderId, draft, settled) {
    const id = orderNumber(orderId);
    return this.request(`/orders/${id}/trash`, trashBody(id, draft, settled));
  },

  async postLineDelete(orderId, draft, settled, line) {
    const id = orderNumber(orderId);
    const body = {
      ...trashBody(id, draft, settled),
      item_index: lineNumber(draft?.itemIndex),
      qty: decimalFrom(draft?.qty),
    };
    if (line?.line_id !== undefined && line?.line_id !== null && line?.line_id !== '') {
      body.line_id = line.line_id;
    }
    return this.request(`/orders/${id}/items/delete`, body);
  },

  // The cashier settings object, also kept in the bootstrap; a failure counts as no answer.
  async fetchCashierSettings() {
    try {
      const answer = await this.request('/cashier-settings');
      if (!isRecord(answer)) return null;
      if (isRecord(this.bootstrap)) this.bootstrap.cashier_settings = answer;
      return answer;
    } catch {
      return null;
    }
  },

  async postAutoAssign(orderId) {
    const id = orderNumber(orderId);
    return this.request(`/orders/${id}/auto-assign`, { order_id: id });
  },

  async fetchActiveStaff(orderId) {
    return normalizeStaff(await this.request('/active-staff', { order_id: orderNumber(orderId) }));
  },

  async postAssign(orderId, staffId) {
    const id = orderNumber(orderId);
    return this.request(`/orders/${id}/assign`, { order_id: id, staff_id: Number(staffId) });
  },

  async postOrderStatus(orderId, status) {
    const id = orderNumber(orderId);
    return this.request(`/orders/${id}/status`, { order_id: id, status });
  },

  async postSendNewItems(orderId) {
    const id = orderNumber(orderId);
    return this.request(`/orders/${id}/send-new-items`, { order_id: id });
  },

  // A pager number from 1 to 99, or null to remove it.
  async postPager(orderId, pagerNumber) {
    const id = orderNumber(orderId);
    const removed = pagerNumber === null || pagerNumber === undefined;
    const number = removed ? null : wholeFrom(pagerNumber);
    return this.request(`/orders/${id}/pager`, { order_id: id, pager_number: number });
  },

  // Shift drawer.
};
