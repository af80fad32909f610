// The open orders as the register itself knows them while the panel is offline: today's order
// documents of its ledger in the panel's order shape, and the ledger document behind a panel
// order, through which the local commands change it.

import { decimalFrom } from '../../shared/amounts.js';
import { lineAmount } from '../../../core/line_amount.js';
import { isRecord, listOf, present } from '../../../core/values.js';

function orderDocuments(today) {
  return listOf(today?.documents).filter((doc) => isRecord(doc) && doc.kind === 'order');
}

// One order of the offline order list, from a ledger document of kind "order".
export function offlineOrderOf(doc) {
  const lines = listOf(doc.lines).filter(isRecord);
  const sent = doc.state === 'synced';
  const order = {
    id: present(doc.server_id) ? doc.server_id : 0,
    client_uuid: doc.client_uuid,
    local_number: doc.local_number,
    status_label: doc.status_label,
    status: doc.status,
    settled: doc.settled,
    pending_settlement: doc.pending_settlement,
    sync_state: doc.state,
    // The register's total (what a settlement carries back as shown); without one, each line by
    // the one line-amount rule, its discount included, as the register totals it.
    total_price: Number.isSafeInteger(doc.total)
      ? doc.total
      : lines.reduce(
          (sum, line) =>
            sum +
            lineAmount({
              qty: decimalFrom(line.qty),
              unit_price: decimalFrom(line.price),
              discount: decimalFrom(line.discount),
            }),
          0,
        ),
    date_label: doc.time_label,
    items: lines.map((line) => ({ name: line.name, qty: line.qty, price: line.price, sent })),
  };
  if (present(doc.table_number)) order.table_number = doc.table_number;
  return order;
}

// The open orders as the register itself knows them: today's order documents.
export function offlineOrders(today) {
  return orderDocuments(today).map(offlineOrderOf);
}

// The ledger document of a panel order, matched by client UUID or by server id; an empty UUID
// or a missing server id matches nothing.
export function localDocumentOf(today, order) {
  const uuid = order?.client_uuid;
  const id = order?.id;
  return (
    orderDocuments(today).find(
      (doc) =>
        (present(uuid) && doc.client_uuid === uuid) ||
        (present(id) && id !== 0 && present(doc.server_id) && doc.server_id === id),
    ) ?? null
  );
}
