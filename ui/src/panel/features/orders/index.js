// The open orders tab: the open orders (from the server, or offline from the register's own
// ledger), their cards, the dialogs that change an order (discount, settlement, removal, staff
// assignment, pager) and the list's refresh with the new-order alert. The feature owns the list,
// the dialogs' drafts (each dropped as its dialog closes) and the refresh timer; the controller
// creates it once, keeps it across renders and disposes of it with itself. The order form draws
// the same list (`listView()`), and the settled tab's cards are wired here too.

import './drafts.js';
import { isRecord, listOf, present, text } from '../../../core/values.js';
import { keepUnchanged } from '../../shared/kept_list.js';
import { orderKey } from './card_parts.js';
import { ORDER_DIALOGS } from './dialogs.js';
import { localDocumentOf, offlineOrders } from './local.js';
import { printOrder } from './receipt.js';
import { orderRequests } from './requests.js';
import { orderList, renderOrdersView } from './view.js';
import { bindOrders } from './wiring.js';
import { pollAlert, refreshTick, startAutoRefresh, stopAutoRefresh } from './refresh.js';
import { openSettle, settle, settlePayable, submitSettle } from './settle.js';
import {
  applyDiscount,
  completeOrderDirect,
  openAssign,
  openDiscount,
  openPager,
  openTrash,
  removeDiscount,
  sendNewItems,
  setOrderStatus,
  submitAssign,
  submitPager,
  submitTrash,
} from './actions.js';

export class OrdersFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'orders';
    this.dialogs = ORDER_DIALOGS;
    this.requests = orderRequests;
    // The open orders: the server's list online, the register's own offline.
    this.pending = [];
    // The dialogs' drafts (drafts.js) while their dialogs are open; each goes with its dialog.
    this.discountDraft = null;
    this.settleDraft = null;
    this.trashDraft = null;
    this.assignDraft = null;
    this.pagerDraft = null;
    // The refresh timer while it runs, and whether the server answers the new-order alert.
    this.refreshTimer = null;
    this.alertSupported = true;
  }

  // The open orders from the server; offline, from today's ledger. A failed load keeps the
  // list it held; an order that did not change stays the object the panel held.
  async load() {
    const panel = this.panel;
    if (!panel.online) {
      this.loadLocal();
      return;
    }
    try {
      this.pending = keepUnchanged(this.pending, await this.requests.fetchOrders());
      panel.serverAnswered();
    } catch (error) {
      panel.loadFailed(error);
    }
  }

  // The open orders as the register knows them: today's order documents of its ledger.
  loadLocal() {
    this.pending = keepUnchanged(this.pending, offlineOrders(this.panel.today));
  }

  // The ledger document behind an order, or null.
  localDocument(order) {
    return localDocumentOf(this.panel.today, order);
  }

  // The order a card names: the first open order, then settled one, whose key or id equals
  // `key`; null when it has gone.
  find(key) {
    const wanted = text(key);
    const open = listOf(this.pending).find(
      (order) =>
        isRecord(order) &&
        (orderKey(order) === wanted || (present(order.id) && text(order.id) === wanted)),
    );
    return open ?? this.panel.settled?.find(wanted) ?? null;
  }

  // The actions, for the wiring and for whoever drives the tab.
  openDiscount(order, itemIndex = -1) {
    openDiscount(this, order, itemIndex);
  }

  applyDiscount() {
    return applyDiscount(this);
  }

  removeDiscount() {
    return removeDiscount(this);
  }

  openSettle(order) {
    openSettle(this, order);
  }

  settlePayable() {
    return settlePayable(this);
  }

  submitSettle() {
    return submitSettle(this);
  }

  // Settles an order in one method (online with the given body), or offline on the register.
  settle(order, method, body = null) {
    return settle(this, order, method, body);
  }

  openTrash(order, itemIndex = -1) {
    openTrash(this, order, itemIndex);
  }

  submitTrash() {
    return submitTrash(this);
  }

  openAssign(order) {
    return openAssign(this, order);
  }

  submitAssign() {
    return submitAssign(this);
  }

  setStatus(order, status) {
    return setOrderStatus(this, order, status);
  }

  completeDirect(order) {
    completeOrderDirect(this, order);
  }

  sendNewItems(order) {
    return sendNewItems(this, order);
  }

  openPager(order) {
    openPager(this, order);
  }

  submitPager() {
    return submitPager(this);
  }

  print(order) {
    return printOrder(this.panel, order);
  }

  // The refresh timer and the new-order alert.
  startAutoRefresh() {
    startAutoRefresh(this);
  }

  stopAutoRefresh() {
    stopAutoRefresh(this);
  }

  refreshTick() {
    return refreshTick(this);
  }

  pollAlert() {
    return pollAlert(this);
  }

  dispose() {
    stopAutoRefresh(this);
  }

  // The list of open orders, as the order form shows it too.
  listView() {
    return orderList(this);
  }

  view() {
    return renderOrdersView(this);
  }

  bind(root) {
    bindOrders(this, root);
  }
}
