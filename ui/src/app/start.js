// The page's life after its script loads: the start sequence, the loads that fill `uiState`
// from the native side, and the 15-second background poll that keeps the header, today's
// ledger and the queue current while the register is unlocked.

import { uiState } from './state.js';
import { renderApp, setAppActions } from './render.js';
import { showToast } from './toast.js';
import { isRenderSuspended } from './view_snapshot.js';
import {
  ensurePanel,
  reloadPanel,
  updatePanelStatus,
  setPanelHost,
  panelBusinessOf,
  currentPanel,
} from './panel_slot.js';
import { commands, appVersion } from '../core/commands.js';
import { reportError } from '../core/errors.js';
import { claimDrafts } from './drafts.js';
import { refreshUnreadCount } from '../screens/bell.js';
import { onPrintDestination } from '../print/receipt_print.js';

const POLL_MS = 15000;
const PANEL_WAIT_MS = 1500;

// The sync state the last load or poll saw; a change makes the poll fetch the panel again.
let lastSyncState = null;

// An answer that is not a panel description (no business named) counts as none.
function panelOrNull(answer) {
  return panelBusinessOf(answer) !== 0 ? answer : null;
}

// The panel's part of the working screens once its description has come: the panel's own
// lists and the bell's count. Does not render.
async function loadPanelPart(description) {
  uiState.panel = description;
  ensurePanel();
  await reloadPanel();
  await refreshUnreadCount();
}

// Everything the working screens show. Does not render: callers render afterwards. The register's
// own data come from the store at once; the panel's description comes from the server, so the
// screens wait for it only PANEL_WAIT_MS: a server that does not answer never keeps the cashier
// on the lock screen. A description that comes later is put in then, with a render of its own.
export async function loadUnlockedData() {
  const description = commands.panelBootstrap().then(panelOrNull, () => null);
  const [today, menu, boot, issues, report] = await Promise.all([
    commands.today(),
    commands.menu(),
    commands.bootstrap(),
    commands.syncIssues(),
    commands.offlineReport(),
  ]);
  uiState.today = today;
  uiState.menu = Array.isArray(menu) ? menu : [];
  uiState.boot = boot;
  uiState.status = boot?.status ?? null;
  // The forms show the unsent work of the cashier now signed in, and no one else's.
  claimDrafts(uiState.status?.current_user?.user_id);
  uiState.issues = Array.isArray(issues) ? issues : [];
  uiState.report = report;
  lastSyncState = uiState.status?.state ?? null;
  const late = Symbol('late');
  const timer = new Promise((resolve) => {
    setTimeout(() => resolve(late), PANEL_WAIT_MS);
  });
  const answered = await Promise.race([description, timer]);
  if (answered !== late) {
    await loadPanelPart(answered);
    return;
  }
  ensurePanel();
  description.then(async (panel) => {
    if (uiState.status?.unlocked !== true) return;
    await loadPanelPart(panel);
    renderApp();
  });
}

// Today's ledger, the status, the sync issues and the offline report, after a local change.
// Does not render.
export async function refreshLedger() {
  const [today, status, issues, report] = await Promise.all([
    commands.today(),
    commands.status(),
    commands.syncIssues(),
    commands.offlineReport(),
  ]);
  uiState.today = today;
  uiState.status = status;
  uiState.issues = Array.isArray(issues) ? issues : [];
  uiState.report = report;
}

// After lock and logout: the locked status and the cashier list, then the lock screen.
export async function refreshLockedState() {
  try {
    uiState.status = await commands.status();
    updatePanelStatus(uiState.status);
    uiState.boot = await commands.bootstrap();
  } catch (error) {
    reportError(error, showToast);
  }
  renderApp();
}

// The panel met a lost connection (panel/outage.js): its stored copy is put in at once, read
// from the register's store without a server request, and the panel reloads from the register's
// own data. A field being typed in or an open panel modal is not redrawn from under the cashier.
async function useStoredPanel() {
  let stored = null;
  try {
    stored = panelOrNull(await commands.panelStoredCopy());
  } catch {
    // Without a stored copy the panel keeps its description; its outage stays noted.
  }
  if (stored === null || uiState.status?.unlocked !== true) return;
  uiState.panel = stored;
  ensurePanel();
  await reloadPanel();
  if (!isRenderSuspended()) renderApp();
}

// While the panel shows its stored copy because of an outage it met, each poll asks for the
// description again, one request at a time and without holding up the poll, until the server
// gives it; the panel then reloads from the server and the page is redrawn. A change of the sync
// state asks anyway.
let outageRetryRunning = false;

function panelAwaitsServer() {
  const panel = currentPanel();
  return panel !== null && panel.outage === true && uiState.panel?.cached === true;
}

async function retryPanelDescription() {
  if (outageRetryRunning) return;
  outageRetryRunning = true;
  try {
    const description = panelOrNull(await commands.panelBootstrap());
    if (description?.online === true && uiState.status?.unlocked === true) {
      uiState.panel = description;
      ensurePanel();
      await reloadPanel();
      if (!isRenderSuspended()) renderApp();
    }
  } catch {
    // The next poll asks again.
  } finally {
    outageRetryRunning = false;
  }
}

async function pollOnce() {
  if (uiState.status?.unlocked !== true) return;
  uiState.status = await commands.heartbeat();
  uiState.today = await commands.today();
  uiState.issues = await commands.syncIssues();
  uiState.report = await commands.offlineReport();
  if ((uiState.status?.state ?? null) !== lastSyncState) {
    try {
      uiState.panel = panelOrNull(await commands.panelBootstrap());
    } catch {
      // Without an answer the previous description stays.
    }
    lastSyncState = uiState.status?.state ?? null;
    ensurePanel();
    await reloadPanel();
    uiState.notifOpen = false;
    uiState.notifPrefs = null;
    uiState.notifPrefsOpen = false;
  } else if (panelAwaitsServer()) {
    retryPanelDescription().catch(() => {});
  }
  if (!uiState.notifOpen) await refreshUnreadCount();
  // A field being typed in or an open panel modal is never redrawn from under the cashier;
  // the fetched data shows at the next render.
  if (!isRenderSuspended()) renderApp();
}

// Each pass stands alone: a slow one does not hold back the next, and a failed one is retried
// by the next.
export function startPoll() {
  setInterval(() => {
    pollOnce().catch(() => {});
  }, POLL_MS);
}

// Each receipt tells where it went. A print on the saved printer ends the notice; one that went
// to the default destination instead shows it, once: the same notice is not drawn again.
function notePrintDestination(fallback) {
  const shown = uiState.printerNotice;
  if (fallback === null) {
    if (shown === null) return;
    uiState.printerNotice = null;
  } else {
    if (shown && shown.unknown === fallback.unknown && shown.used === fallback.used) return;
    uiState.printerNotice = fallback;
  }
  renderApp();
}

// Hands the screens and the panel what they may ask of the page.
export function installAppActions() {
  onPrintDestination(notePrintDestination);
  const refreshStatus = async () => {
    await loadUnlockedData();
    renderApp();
  };
  setAppActions({ toast: showToast, loadUnlockedData, refreshLedger, refreshLockedState });
  setPanelHost({
    toast: showToast,
    refreshStatus,
    refreshLedger,
    rerender: renderApp,
    useStoredPanel,
  });
}

function requestVersion() {
  Promise.resolve()
    .then(appVersion)
    .then(
      (version) => {
        uiState.version = version === null || version === undefined ? '' : String(version);
        renderApp();
      },
      () => {
        uiState.version = '';
      },
    );
}

export async function startApp() {
  try {
    uiState.backupExit = await commands.backupExitPreference();
  } catch {
    uiState.backupExit = 'ask';
  }
  try {
    uiState.backupDir = await commands.backupDirectory();
  } catch {
    uiState.backupDir = null;
  }
  // The version arrives whenever it does; the page renders again then.
  requestVersion();
  try {
    uiState.boot = await commands.bootstrap();
    uiState.status = uiState.boot?.status ?? null;
    if (uiState.status?.unlocked === true) {
      await loadUnlockedData();
      renderApp();
      return;
    }
  } catch (error) {
    reportError(error, showToast);
  }
  renderApp();
}
