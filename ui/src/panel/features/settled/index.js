// The settled tab: today's settled orders as the server lists them. The feature owns the list;
// its cards' buttons (print, removal) are order card buttons, wired and run by the orders
// feature, which finds a pressed card's order in this list through `find`.

import { isRecord, listOf, present, text } from '../../../core/values.js';
import { orderKey } from '../orders/card_parts.js';
import { renderSettledView } from './view.js';
import { settledRequests } from './requests.js';

export class SettledFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'settled';
    this.dialogs = [];
    this.requests = settledRequests;
    // Today's settled orders, each marked settled; offline the list keeps what it held.
    this.list = [];
  }

  // Settled orders, each marked settled; one without a status reads as completed. A failed
  // load keeps the list it held.
  async load() {
    const panel = this.panel;
    if (!panel.online) return;
    try {
      const list = await this.requests.fetchSettled();
      panel.serverAnswered();
      this.list = list.filter(isRecord).map((order) => ({
        ...order,
        settled: true,
        status: present(order.status) ? order.status : 'completed',
      }));
    } catch (error) {
      panel.loadFailed(error);
    }
  }

  // The settled order whose key or id equals `key`, or null.
  find(key) {
    const wanted = text(key);
    return (
      listOf(this.list).find(
        (order) =>
          isRecord(order) &&
          (orderKey(order) === wanted || (present(order.id) && text(order.id) === wanted)),
      ) ?? null
    );
  }

  view() {
    return renderSettledView(this);
  }

  // Nothing of its own: its cards' buttons are wired by the orders feature.
  bind() {}
}
