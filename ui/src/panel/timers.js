// The panel's orders refresh and the new-order alert: every ten seconds the open orders are
// reloaded and the server is asked whether new orders have come in (two tones when they have).
// A tick makes no request while the register is locked, and a disposed controller never starts
// it again.

import { playOrderAlert, primeAudio } from '../core/audio.js';
import { ACCESS_DENIED } from '../core/texts/work.js';
import { compact, pageHidden, panelOccupied, tickAllowed } from './shared/ticks.js';

const ORDERS_REFRESH_MS = 10000;
const ORDER_VIEWS = new Set(['order', 'orders']);

// The browser lets audio start only after a user gesture: the next pointer press and the next
// key press each play a silent frame. One listener of each kind is armed at a time for the page.
const primeArmed = { pointerdown: false, keydown: false };

function armAudioPriming(doc) {
  if (!doc) return;
  for (const type of Object.keys(primeArmed)) {
    if (primeArmed[type]) continue;
    primeArmed[type] = true;
    doc.addEventListener(
      type,
      () => {
        primeArmed[type] = false;
        primeAudio();
      },
      { once: true, passive: true },
    );
  }
}

// Methods the timers add to the controller.
export const timerMethods = {
  startOrdersAutoRefresh() {
    this.stopOrdersAutoRefresh();
    if (this.disposed || !this.online || !this.can('order.view')) return;
    armAudioPriming(globalThis.document);
    this.ordersRefreshTimer = setInterval(() => {
      this.refreshOrdersTick().catch(() => {});
    }, ORDERS_REFRESH_MS);
  },

  stopOrdersAutoRefresh() {
    if (this.ordersRefreshTimer) clearInterval(this.ordersRefreshTimer);
    this.ordersRefreshTimer = null;
  },

  // One turn of the orders timer. The alert is polled even when the list is left alone.
  async refreshOrdersTick() {
    if (!tickAllowed(this)) return;
    this.pollOrderAlert().catch(() => {});
    if (pageHidden() || panelOccupied(this)) return;
    const before = compact(this.pending);
    await this.loadOrders();
    if (compact(this.pending) !== before && ORDER_VIEWS.has(this.view)) this.rerender();
  },

  async pollOrderAlert() {
    if (this.orderAlertSupported === false || !tickAllowed(this)) return;
    try {
      const answer = await this.fetchOrderAlert();
      if (answer?.has_new === true) playOrderAlert();
    } catch (error) {
      if (String(error?.message ?? '').includes(ACCESS_DENIED)) this.orderAlertSupported = false;
    }
  },
};
