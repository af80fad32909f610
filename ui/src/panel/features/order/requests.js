// The order form's server paths: a new staff order, and the lines of an open order sent again
// (a pending order's new cart, or the items added to one already sent).

import { request, orderNumber } from '../../shared/relay.js';
import { decimalFrom, wholeFrom } from '../../shared/amounts.js';
import { listOf, text } from '../../../core/values.js';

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

export const orderRequests = {
  postStaffOrder({ phone, table, cart, takeaway }, write = null) {
    return request(
      '/staff-order',
      {
        phone: text(phone),
        table: text(table),
        items: cartItemsText(cart),
        is_takeaway: takeaway === true,
      },
      write,
    );
  },

  // `expectedStatus`, when given, is the status the cart was made against: the server refuses
  // the change (409 `conflict`) once the order has left it, so a cart meant as the whole of a
  // pending order is never added to the lines of one the kitchen has.
  async postOrderItems(orderId, cart, takeaway, expectedStatus = null, write = null) {
    const id = orderNumber(orderId);
    const body = { order_id: id, items: cartItemsText(cart), is_takeaway: takeaway === true };
    if (typeof expectedStatus === 'string' && expectedStatus !== '') {
      body.expected_status = expectedStatus;
    }
    return request(`/orders/${id}/items`, body, write);
  },
};
