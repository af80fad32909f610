// The loaders that fill the panel's lists. Online each asks the server; offline each takes the
// register's own data (offline.js) or keeps what it held. A failed load keeps the previous list,
// except the drawer, which empties; where the panel reports it, a lost connection begins an
// outage (outage.js) and any other failure is shown with `fail`.

import { isRecord } from '../core/values.js';

export const loaderMethods = {
  async loadOrders() {
    if (!this.online) return this.loadOrdersLocal();
    try {
      this.pending = await this.fetchOrders();
      this.serverAnswered();
    } catch (error) {
      this.loadFailed(error);
    }
    return undefined;
  },

  // Settled orders, each marked settled; one without a status reads as completed.
  async loadSettled() {
    if (!this.online) return;
    try {
      const list = await this.fetchSettled();
      this.serverAnswered();
      this.settled = list.filter(isRecord).map((order) => ({
        ...order,
        settled: true,
        status:
          order.status === undefined || order.status === null || order.status === ''
            ? 'completed'
            : order.status,
      }));
    } catch (error) {
      this.loadFailed(error);
    }
  },
};
