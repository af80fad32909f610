// The panel's refresh timers and the new-order alert: every ten seconds the open orders are
// reloaded and the server is asked whether new orders have come in (two tones when they have);
// every thirty seconds, and whenever the window regains focus or the page becomes visible, the
// menu is reloaded. A tick makes no request while the register is locked, and a disposed
// controller never starts them again.

import { playOrderAlert, primeAudio } from '../core/audio.js';
import { ACCESS_DENIED } from '../core/texts/work.js';

const ORDERS_REFRESH_MS = 10000;
const MENU_REFRESH_MS = 30000;
const ORDER_VIEWS = new Set(['order', 'orders']);
const TYPING_TAGS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

// True while the register is not unlocked: the page hands the controller the locked status as
// soon as it has it, and every panel tick returns at once on it.
function registerLocked(panel) {
  return panel.status?.unlocked !== true;
}

// A tick runs only for a live controller on an unlocked register with the server in reach.
export function tickAllowed(panel) {
  return !panel.disposed && !registerLocked(panel) && panel.online;
}

function pageHidden() {
  return globalThis.document?.visibilityState === 'hidden';
}

function typingInField() {
  const focused = globalThis.document?.activeElement;
  return Boolean(focused && TYPING_TAGS.has(focused.tagName));
}

// Something on the panel must not change under the user: a dialog, an order being edited or a
// running action.
function panelOccupied(panel) {
  return Boolean(panel.modal) || Boolean(panel.order?.editingOrderId) || Boolean(panel.busy);
}

function compact(value) {
  return JSON.stringify(value ?? null);
}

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

  startMenuAutoRefresh() {
    this.stopMenuAutoRefresh();
    if (this.disposed || !this.online || !this.can('menu.view')) return;
    const handler = () => {
      this.refreshMenuTick().catch(() => {});
    };
    this.menuRefreshHandler = handler;
    globalThis.document?.addEventListener('visibilitychange', handler);
    globalThis.window?.addEventListener('focus', handler);
    this.menuRefreshTimer = setInterval(handler, MENU_REFRESH_MS);
  },

  stopMenuAutoRefresh() {
    if (this.menuRefreshTimer) clearInterval(this.menuRefreshTimer);
    this.menuRefreshTimer = null;
    const handler = this.menuRefreshHandler;
    if (handler) {
      globalThis.document?.removeEventListener('visibilitychange', handler);
      globalThis.window?.removeEventListener('focus', handler);
    }
    this.menuRefreshHandler = null;
  },

  // One menu refresh, from the timer, a visibility change or the window's focus.
  async refreshMenuTick() {
    if (!tickAllowed(this) || pageHidden() || panelOccupied(this) || typingInField()) return;
    const before = compact(this.menu);
    await this.loadMenu();
    if (compact(this.menu) !== before) this.rerender();
  },
};
