// The panel's menu refresh and what every refresh timer of the panel asks before a tick (the
// open orders' refresh is the orders feature's): every thirty seconds, and whenever the window
// regains focus or the page becomes visible, the menu is reloaded. A tick makes no request while
// the register is locked, and a disposed controller never starts them again.

const MENU_REFRESH_MS = 30000;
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

export function pageHidden() {
  return globalThis.document?.visibilityState === 'hidden';
}

function typingInField() {
  const focused = globalThis.document?.activeElement;
  return Boolean(focused && TYPING_TAGS.has(focused.tagName));
}

// Something on the panel must not change under the user: a dialog, an order being edited or a
// running action.
export function panelOccupied(panel) {
  return Boolean(panel.modal) || Boolean(panel.order?.editingOrderId) || Boolean(panel.busy);
}

export function compact(value) {
  return JSON.stringify(value ?? null);
}

// Methods the timers add to the controller.
export const timerMethods = {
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
