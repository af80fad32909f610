// The page keeps at most one management panel controller: one per business and cashier, kept
// across renders and across a lock that the same cashier unlocks, replaced when the business or
// the cashier changes, disposed at logout. What was typed into the panel and not sent is in the
// page's drafts (drafts.js), which are the cashier's session's: they end with another business.
// The controller class and the host it is handed come from the bundle's entry, so this layer
// never imports the panel's modules.

import { uiState } from './state.js';
import { endSessionDrafts } from './drafts.js';

let PanelController = null;
let panelHost = null;
let panel = null;
let panelBusinessId = 0;
let panelUserId = null;

export function usePanelController(controllerClass) {
  PanelController = controllerClass;
}

// The host's services: `toast`, `refreshStatus`, `refreshLedger` (today's ledger, the status,
// the sync issues and the offline report, without a redraw), `rerender` and `useStoredPanel`
// (the stored copy put in at once after a lost connection, with a redraw).
export function setPanelHost(host) {
  panelHost = host;
}

// A panel description counts only when it names its business; anything else (an error answer,
// a text, a half-built object) is no panel, and the local tabs show instead.
export function panelBusinessOf(description) {
  if (description === null || typeof description !== 'object' || Array.isArray(description)) {
    return 0;
  }
  const business = description.business;
  if (business === null || typeof business !== 'object') return 0;
  const id = business.id;
  return Number.isSafeInteger(id) && id > 0 ? id : 0;
}

// A usable panel: a description naming its business and a controller to draw it.
export function hasPanelDescription() {
  return PanelController !== null && panelBusinessOf(uiState.panel) !== 0;
}

export function currentPanel() {
  return panel;
}

export function currentPanelView() {
  return panel ? (panel.view ?? null) : null;
}

// A register left without a description (the server stopped offering one) drops its panel
// with the panel's timers, as the page now shows the local tabs.
export function ensurePanel() {
  const businessId = panelBusinessOf(uiState.panel);
  if (businessId === 0) disposePanel();
  if (businessId === 0 || uiState.status === null || !PanelController) return null;
  // A status that names no cashier (a poll that ran into a lock) changes no cashier.
  const userId = uiState.status.current_user?.user_id ?? panelUserId;
  if (panel === null || panelBusinessId !== businessId || panelUserId !== userId) {
    // A controller replaced by another business's leaves none of its drafts to it.
    const otherBusiness = panel !== null && panelBusinessId !== businessId;
    disposePanel();
    if (otherBusiness) endSessionDrafts();
    panel = new PanelController(panelHost, uiState.panel, uiState.status);
    panelBusinessId = businessId;
    panelUserId = userId;
  } else {
    panel.bootstrap = uiState.panel;
    panel.status = uiState.status;
  }
  return panel;
}

export async function reloadPanel() {
  if (!panel) return;
  try {
    await panel.reload();
  } catch {
    // The panel reports its own load failures; the page goes on with what it has.
  }
}

// The locked status reaches the panel at once, so none of its timers sends a request while
// the register is locked.
export function updatePanelStatus(status) {
  if (panel) panel.status = status;
}

export function disposePanel() {
  const old = panel;
  panel = null;
  panelBusinessId = 0;
  if (old) {
    try {
      old.dispose();
    } catch (error) {
      console.error(error);
    }
  }
}
