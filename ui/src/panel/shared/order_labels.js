// The words for an order's preparation status and for a payment method, shared by the order
// cards, the settlement dialog and the accounting section's lists of orders.

import { documentStateLabel } from '../../core/format.js';
import * as T from '../../core/texts/panel_lists.js';
import { present, text } from '../../core/values.js';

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

// The label a table gives `key`, or null when it has none.
export const labelOf = (table, key) => (Object.hasOwn(table, text(key)) ? table[text(key)] : null);

// An order's state in words: paid online or settled first, then its known status, then the
// label the ledger gave it, then its sync state, else the status as it came.
export function statusLabel(order) {
  if (order.paid_online === true) return T.METHOD_ONLINE;
  if (order.settled === true) return T.SETTLED;
  const known = labelOf(STATUS_LABELS, order.status);
  if (known) return known;
  if (present(order.status_label)) return text(order.status_label);
  if (present(order.sync_state)) return documentStateLabel(order.sync_state);
  return text(order.status);
}
