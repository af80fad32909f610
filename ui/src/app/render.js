// `renderApp` redraws the whole page from `uiState`: the frame (header, banners, main area,
// toast) around the lock screen, the local tabs or the management panel, then binds the new
// markup and gives the cashier back their scroll, focus and caret. This is the only module that
// writes the page root's markup.

import { uiState } from './state.js';
import { captureView, restoreView } from './view_snapshot.js';
import { watchDraftFields } from './drafts.js';
import { startClock } from './clock.js';
import { header, warnings, queueCard, toastMarkup, errorCard, shell } from './frame.js';
import { ensurePanel, currentPanelView, hasPanelDescription, disposePanel } from './panel_slot.js';
import { commands } from '../core/commands.js';
import { hydrateIcons } from '../core/icons.js';
import { lockScreen, bindLockScreen, confirmLogout } from '../screens/lock.js';
import {
  cashierTabs,
  bindLocalTabs,
  ledgerBody,
  bindLedgerActions,
} from '../screens/local_tabs/index.js';
import { notificationBell, bindBell } from '../screens/bell.js';
import { openStatusDialog } from '../screens/status_dialog.js';

export const pageRoot = document.getElementById('app');
if (!pageRoot) throw new Error('app root missing');

// What screens may ask of the page. The loads and the toast live above this module; the start
// sequence installs them before the first render.
const actions = {
  rerender: renderApp,
  disposePanel,
  toast: () => {},
  loadUnlockedData: async () => {},
  refreshLedger: async () => {},
  refreshLockedState: async () => {},
};

export function setAppActions(more) {
  Object.assign(actions, more);
}

// The panel view drawn by the last render; the window keeps its scroll only within one view.
let lastPanelView = null;

// The panel and its screens ask for a redraw by this bubbling event on the root.
pageRoot.addEventListener('panel-render', () => renderApp());
// Every field of the lock screen and the local tabs keeps its draft as the cashier types.
watchDraftFields(pageRoot);

function mainArea(unlocked, panel) {
  if (!unlocked) return lockScreen();
  if (!panel) return cashierTabs();
  return [panel.renderContent(), queueCard(uiState.status, uiState.queueOpen, ledgerBody())];
}

function toggleQueue() {
  uiState.queueOpen = !uiState.queueOpen;
  renderApp();
}

function bindQueueCard() {
  const head = pageRoot.querySelector('#toggle-queue');
  if (!head) return;
  head.addEventListener('click', toggleQueue);
  head.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    toggleQueue();
  });
}

function bindMain(unlocked, panel) {
  if (!unlocked) {
    bindLockScreen(pageRoot, actions);
  } else if (panel) {
    panel.bindEvents(pageRoot);
    bindQueueCard();
    bindLedgerActions(pageRoot, actions);
  } else {
    bindLocalTabs(pageRoot, actions);
  }
}

function bindHeader(withBell) {
  pageRoot.querySelector('#lock')?.addEventListener('click', async () => {
    try {
      await commands.lock();
    } catch {
      // A refused lock leaves the page as it was.
      return;
    }
    await actions.refreshLockedState();
  });
  pageRoot.querySelector('#logout')?.addEventListener('click', () => confirmLogout(actions));
  pageRoot
    .querySelector('#open-status')
    ?.addEventListener('click', () => openStatusDialog(actions));
  if (!withBell) return;
  try {
    bindBell(pageRoot, actions);
  } catch (error) {
    console.error(error);
  }
}

// A bell that fails to draw is left out; the header around it must stay usable.
function guardedBell() {
  try {
    return notificationBell();
  } catch (error) {
    console.error(error);
    return null;
  }
}

// A screen that throws while drawing or binding gives way to an error card; the header, the
// banners and the toast around it stay drawn and bound.
function showRenderFailure(error) {
  console.error(error);
  const main = pageRoot.querySelector('main.content');
  if (main) main.innerHTML = errorCard(error).text;
}

export function renderApp() {
  const snapshot = captureView(pageRoot);
  const samePanelView = currentPanelView() === lastPanelView;
  const status = uiState.status;
  const unlocked = status?.unlocked === true;

  let panel = null;
  let main;
  let failed = false;
  try {
    if (unlocked) panel = ensurePanel();
    main = mainArea(unlocked, panel);
  } catch (error) {
    failed = true;
    console.error(error);
    main = errorCard(error);
  }
  const withBell = unlocked && hasPanelDescription();
  const head = header(status, unlocked, uiState.version, withBell ? guardedBell() : null);
  const banners = warnings(status, unlocked, uiState.printerNotice);
  pageRoot.innerHTML = shell(head, banners, main, toastMarkup(uiState.toast)).text;

  startClock();
  if (!failed) {
    try {
      bindMain(unlocked, panel);
    } catch (error) {
      showRenderFailure(error);
    }
  }
  bindHeader(withBell);
  hydrateIcons(document);
  restoreView(pageRoot, snapshot, samePanelView);
  lastPanelView = currentPanelView();
}

// A toast's expiry takes only its own node away: nothing else on the page changed.
export function removeToastNode() {
  for (const node of pageRoot.querySelectorAll('.shell > .toast')) node.remove();
}
