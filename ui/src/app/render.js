// `renderApp` draws the page from `uiState`: the frame (header, banners, main area, toast)
// around the lock screen, the local tabs or the management panel. The page is drawn as regions
// (core/regions.js): each redraw collects every region's markup, and only the regions whose
// markup changed, or that the page changed since, are drawn anew and bound (app/painter.js); a
// redraw where nothing changed draws nothing. The new regions are bound, and the cashier keeps
// their scroll, focus and caret. This is the only module that writes the page root's markup.

import { uiState, visibleToast } from './state.js';
import { startRefusalCard, bindStartRefusal } from './store_refusal.js';
import { captureView, keepPressedFieldsInFocus, restoreView } from './view_snapshot.js';
import { watchDraftFields } from './drafts.js';
import { startClock } from './clock.js';
import { header, warnings, queueCard, toastMarkup, errorCard, shell } from './frame.js';
import { ensurePanel, currentPanelView, hasPanelDescription, disposePanel } from './panel_slot.js';
import { RegionPainter } from './painter.js';
import { chipStatus, heldChainChip, pageOffline } from './online.js';
import { BindScope } from './bind_scope.js';
import { html } from '../core/html.js';
import { hydrateIcons } from '../core/icons.js';
import { collectRegions, loneRegion, region } from '../core/regions.js';
import {
  lockScreen,
  bindLockScreen,
  confirmLogout,
  lockRegister,
  signInAgain,
} from '../screens/lock.js';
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
  raiseToast: () => raiseToast(),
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
// Whether the chip drawn last reads offline.
let chipOffline = false;

// True while the status chip reads offline: what waits on the server (the exit's allowance
// check) is not asked then.
export function chipReadsOffline() {
  return chipOffline;
}

// The panel and its screens ask for a redraw by this bubbling event on the root.
pageRoot.addEventListener('panel-render', () => renderApp());
// The refused session's banner may be drawn by any redraw of the banners alone: one listener on
// the root takes its sign-in button.
pageRoot.addEventListener('click', (event) => {
  if (event.target instanceof Element && event.target.closest('[data-sign-in-again]')) {
    signInAgain(actions);
  }
});
// Every field of the lock screen and the local tabs keeps its draft as the cashier types.
watchDraftFields(pageRoot);
keepPressedFieldsInFocus();

function mainArea(unlocked, panel) {
  if (uiState.startRefusal) return startRefusalCard(uiState.startRefusal);
  if (!unlocked) return lockScreen();
  if (!panel) return cashierTabs();
  return [
    panel.renderContent(),
    region('queue', () => queueCard(uiState.status, uiState.queueOpen, ledgerBody())),
  ];
}

function toggleQueue() {
  uiState.queueOpen = !uiState.queueOpen;
  renderApp();
}

function bindQueueCard(root) {
  const head = root.querySelector('#toggle-queue');
  if (!head) return;
  head.addEventListener('click', toggleQueue);
  head.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    toggleQueue();
  });
}

function bindMain(root, unlocked, panel) {
  if (uiState.startRefusal) {
    bindStartRefusal(root, renderApp);
    return;
  }
  if (!unlocked) {
    bindLockScreen(root, actions);
  } else if (panel) {
    panel.bindEvents(root);
    bindQueueCard(root);
    bindLedgerActions(root, actions);
  } else {
    bindLocalTabs(root, actions);
  }
}

function bindHeader(root, withBell) {
  root.querySelector('#lock')?.addEventListener('click', () => lockRegister(actions));
  root.querySelector('#logout')?.addEventListener('click', () => confirmLogout(actions));
  root.querySelector('#open-status')?.addEventListener('click', () => openStatusDialog(actions));
  if (!withBell) return;
  try {
    bindBell(root, actions);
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

const painter = new RegionPainter(pageRoot);

// A screen that throws while drawing or binding gives way to an error card; the header, the
// banners and the toast around it stay drawn and bound. The next redraw draws the whole page.
function showRenderFailure(error) {
  console.error(error);
  const main = pageRoot.querySelector('main.content');
  if (main) main.innerHTML = errorCard(error).text;
  painter.forget();
}

// The page's regions for the current state; `failed` is set when the main area could not be
// drawn and shows an error card instead.
function collectPage(unlocked) {
  const drawn = { panel: null, failed: false, withBell: false };
  const page = collectRegions('page', () => {
    const main = region('main', () => {
      let content;
      try {
        if (unlocked) drawn.panel = ensurePanel();
        content = mainArea(unlocked, drawn.panel);
      } catch (error) {
        drawn.failed = true;
        console.error(error);
        content = errorCard(error);
      }
      return html`<main class="content">${content}</main>`;
    });
    drawn.withBell = unlocked && hasPanelDescription();
    const status = uiState.status;
    const bell = drawn.withBell ? guardedBell() : null;
    const offline = pageOffline(status, drawn.panel);
    chipOffline = offline;
    const chip = heldChainChip(chipStatus(status, offline), uiState.today);
    const head = region('header', () => header(status, unlocked, uiState.version, bell, chip));
    const banners = region(
      'banners',
      () => html`
        <div class="region">
          ${warnings(status, unlocked, uiState.printerNotice, drawn.panel?.renderBanner?.() ?? null)}
        </div>
      `,
    );
    const toast = region('toast', () => toastMarkup(visibleToast()));
    return shell(head, banners, main, toast);
  });
  return { page, ...drawn };
}

// Binds what this redraw drew: everything on the page root after a whole draw, otherwise each
// area whose regions were drawn anew, looking only inside them.
function bindDrawn(elements, unlocked, page) {
  const whole = elements.length === 1 && elements[0] === pageRoot;
  const root = whole ? pageRoot : new BindScope(pageRoot, elements);
  const main = pageRoot.querySelector('main.content');
  const inMain = whole || elements.some((element) => main?.contains(element));
  const inHeader = whole || elements.some((element) => element.matches('header, header *'));
  try {
    if (!page.failed && inMain) {
      try {
        bindMain(root, unlocked, page.panel);
      } catch (error) {
        showRenderFailure(error);
      }
    }
    if (inHeader) {
      startClock();
      bindHeader(root, page.withBell);
    }
    hydrateIcons(whole ? document : root);
  } finally {
    if (root instanceof BindScope) root.close();
  }
}

// Puts the toast on top of the top layer: a toast drawn anew is shown there, and one already
// shown is shown again so that it stands above a dialog opened after it.
export function raiseToast() {
  const toast = pageRoot.querySelector('.toast[popover]');
  if (!toast || typeof toast.showPopover !== 'function') return;
  if (toast.matches(':popover-open')) toast.hidePopover();
  toast.showPopover();
}

function showDrawnToast() {
  const toast = pageRoot.querySelector('.toast[popover]');
  if (toast && typeof toast.showPopover === 'function' && !toast.matches(':popover-open')) {
    toast.showPopover();
  }
}

// `whole` draws every region anew, changed or not.
export function renderApp({ whole = false } = {}) {
  const samePanelView = currentPanelView() === lastPanelView;
  const unlocked = uiState.status?.unlocked === true;
  if (whole) painter.forget();
  const page = collectPage(unlocked);
  const nodes = painter.changes(page.page);
  lastPanelView = currentPanelView();
  if (nodes.length === 0) return;
  const replacing =
    nodes[0] === page.page ? [pageRoot] : nodes.map((node) => painter.kept.get(node.key).element);
  const snapshot = captureView(pageRoot, replacing);
  try {
    const drawn = painter.draw(page.page, nodes) ?? [pageRoot];
    bindDrawn(drawn, unlocked, page);
    restoreView(pageRoot, snapshot, samePanelView, drawn);
    showDrawnToast();
  } finally {
    painter.watch();
  }
}

// The regions that tell the register's state, drawn anew by themselves when a redraw of the
// whole page must wait (an open dialog, a field being typed in): the chip, the clock beside it and
// the banners never wait for a dialog to close.
const STATUS_REGIONS = ['header', 'banners'];

export function renderStatus() {
  const unlocked = uiState.status?.unlocked === true;
  const page = collectPage(unlocked);
  const drawn = [];
  for (const key of STATUS_REGIONS) {
    const node = page.page.children.get(key);
    const old = painter.kept.get(key)?.element;
    // A field of the region with the focus (the bell's) keeps what is typed: it waits too.
    if (!node || (old && old.contains(document.activeElement))) continue;
    const element = painter.drawAlone(node);
    if (element) drawn.push(element);
  }
  if (drawn.length === 0) return;
  const scope = new BindScope(pageRoot, drawn);
  try {
    if (drawn.some((element) => element.matches('header, header *'))) {
      startClock();
      bindHeader(scope, page.withBell);
    }
    hydrateIcons(scope);
  } finally {
    scope.close();
  }
  showDrawnToast();
}

// A toast's expiry takes only its own region away: nothing else on the page changed, and a
// field the cashier is typing in is left alone.
export function removeToastNode() {
  painter.drawAlone(loneRegion('toast', () => toastMarkup(null)));
}
