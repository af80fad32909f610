// The panel without its server: while `online` is false the lists come from the register's own
// data (today's ledger) and each action that has a local counterpart calls the
// register's command, which writes a local document and queues it for the server. The actions
// call these branches when they find the panel offline; server-only actions have none, since
// their controls arrive disabled.

import { commands } from '../core/commands.js';
import { asciiDigits, codeText } from '../core/digits.js';
import * as T from '../core/texts/panel.js';
import { wholeFrom, decimalFrom } from './shared/amounts.js';
import { isRecord, listOf } from '../core/values.js';
import { refuse } from './shared/busy.js';

const present = (value) => value !== undefined && value !== null && value !== '';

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
    total_price: lines.reduce(
      (sum, line) => sum + Math.round(decimalFrom(line.qty) * decimalFrom(line.price)),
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

// The cart's lines as sales lines of the local order commands.
export function cartSalesLines(cart) {
  return listOf(cart).map((line) => ({
    name: String(line?.name ?? ''),
    qty: decimalFrom(line?.qty),
    unit_price: wholeFrom(line?.price),
    discount: 0,
  }));
}

export const offlineMethods = {
  loadOrdersLocal() {
    this.pending = offlineOrders(this.today);
  },

  localDocument(order) {
    return localDocumentOf(this.today, order);
  },

  // The order form as a local order: a change of the local order being edited, or a new one.
  async localSubmitOrder() {
    const items = cartSalesLines(this.cart);
    try {
      if (present(this.editingUuid)) {
        await commands.updateOrder(this.editingUuid, items);
        this.host?.toast?.(this.word('order') + T.LOCAL_ORDER_EDITED);
      } else {
        const doc = await commands.createOrder(asciiDigits(this.table ?? ''), items, '');
        this.host?.toast?.(
          `${this.word('order')} ${codeText(doc?.local_number ?? '')}${T.LOCAL_ORDER_CREATED}`,
        );
      }
    } catch (error) {
      this.fail(error);
      return false;
    }
    this.resetOrder();
    await this.loadToday();
    this.loadOrdersLocal();
    await this.host?.refreshStatus?.();
    return true;
  },

  async localSetOrderStatus(order, status) {
    const doc = this.localDocument(order);
    if (!doc) {
      this.fail({ message: T.LOCAL_DOCUMENT_MISSING });
      return false;
    }
    try {
      await commands.setOrderStatus(doc.client_uuid, status);
    } catch (error) {
      this.fail(error);
      return false;
    }
    this.host?.toast?.(T.LOCAL_STATUS_SET);
    await this.loadToday();
    this.loadOrdersLocal();
    await this.refreshPageLedger();
    this.rerender();
    return true;
  },

  // A local settlement in one payment method (a mixed one needs the server); the page's state
  // is refreshed at the end in every case.
  async localSettle(order, method) {
    if (method === 'mixed') return refuse(this, T.OFFLINE_MIXED_REFUSED);
    let done = false;
    const doc = this.localDocument(order);
    if (!doc) {
      refuse(this, T.LOCAL_DOCUMENT_MISSING);
    } else {
      try {
        await commands.settleOrder(doc.client_uuid, method);
        this.host?.toast?.(T.LOCAL_SETTLED);
        done = true;
      } catch (error) {
        this.fail(error);
      }
    }
    if (done) {
      await this.loadToday();
      this.loadOrdersLocal();
    }
    await this.host?.refreshStatus?.();
    return done;
  },
};
