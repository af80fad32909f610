// Loading an order into the order form, for a card's edit button (the orders feature's wiring
// calls it).

import { text } from '../core/values.js';

// Loads an order into the order form. A pending order's lines become the cart, a custom line
// still marked custom (it is sent back as one); a sent order starts with an empty cart, and what
// is added goes to the order as new items.
export function loadOrderForEdit(panel, order) {
  const id = Number(order.id);
  panel.editingOrderId = Number.isFinite(id) && id > 0 ? order.id : null;
  const uuid = order.client_uuid;
  panel.editingUuid = uuid === undefined || uuid === null || uuid === '' ? null : uuid;
  panel.editingStatus = order.status ?? null;
  panel.phone = text(order.customer_phone);
  panel.table = text(order.table_number);
  panel.takeaway = order.is_takeaway === true;
  const lines = Array.isArray(order.items) ? order.items : [];
  panel.cart =
    order.status === 'pending'
      ? lines
          .filter((line) => line && typeof line === 'object')
          .map((line) => ({
            name: line.name,
            price: line.price,
            qty: line.qty,
            unit: line.unit ?? '',
            ...(line.custom === true ? { custom: true } : {}),
          }))
      : [];
  panel.view = 'order';
}
