// The loaders that fill the panel's lists. Online each asks the server; offline each takes the
// register's own data (offline.js) or keeps what it held. A failed load keeps the previous list,
// except the drawer, which empties; where the panel reports it, a lost connection begins an
// outage (outage.js) and any other failure is shown with `fail`.

import { isRecord, listOf } from '../core/values.js';

const MONEY_CHANNELS = ['cash', 'card', 'transfer'];

const typed = (value) => (value === undefined || value === null ? '' : String(value));

function emptyReceived() {
  return { cash: '', card: '', transfer: '' };
}

// The close-and-handover form with nothing typed.
export function emptyDrawerDraft() {
  return { counted: {}, receiverId: '', shiftLabel: '', note: '', busy: false };
}

// The drafts after a drawer answer: the close draft keeps what was typed while a drawer is
// open and is reset without one; one handover draft per waiting handover, kept when it was
// there before.
export function syncedDrawerDrafts(drawer, pendingIncoming, drawerDraft, handoverDrafts) {
  let close;
  if (drawer) {
    const counted = {};
    for (const key of MONEY_CHANNELS) counted[key] = typed(drawerDraft?.counted?.[key]);
    close = { ...drawerDraft, counted };
  } else {
    close = emptyDrawerDraft();
  }
  const handovers = {};
  for (const entry of listOf(pendingIncoming)) {
    if (!isRecord(entry) || entry.id === undefined || entry.id === null) continue;
    const old = handoverDrafts?.[entry.id];
    handovers[entry.id] = old ?? { handoverId: entry.id, received: emptyReceived(), note: '' };
  }
  return { drawerDraft: close, handoverDrafts: handovers };
}

export const loaderMethods = {
  async loadMenu() {
    if (!this.online) return this.loadMenuLocal();
    try {
      this.menu = await this.fetchMenu();
      this.serverAnswered();
    } catch (error) {
      this.loadFailed(error);
    }
    if (this.bootstrap?.flags?.show_menu_management !== true) return undefined;
    try {
      this.manageMenu = await this.fetchManageMenu();
      this.serverAnswered();
    } catch (error) {
      this.loadFailed(error);
    }
    return undefined;
  },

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

  async loadDrawer() {
    if (!this.online) {
      this.drawerData = null;
      this.drawer = null;
      return;
    }
    try {
      const answer = await this.fetchDrawer();
      this.drawerData = isRecord(answer) ? answer : null;
      this.drawer = isRecord(this.drawerData?.open) ? this.drawerData.open : null;
      this.syncDrawerDrafts();
    } catch {
      this.drawerData = null;
      this.drawer = null;
    }
  },

  syncDrawerDrafts() {
    const synced = syncedDrawerDrafts(
      this.drawer,
      this.drawerData?.pending_incoming,
      this.drawerDraft,
      this.handoverDrafts,
    );
    this.drawerDraft = synced.drawerDraft;
    this.handoverDrafts = synced.handoverDrafts;
  },
};
