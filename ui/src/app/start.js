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

// The poll's requests that wait on the server, each at most one at a time: a turn whose last
// request is still out sends nothing, so a hung server never gathers a queue of them.
const out = { poll: false, description: false, unread: false };

async function oneAtATime(key, turn) {
  if (out[key]) return;
  out[key] = true;
  try {
    await turn();
  } finally {
    out[key] = false;
  }
}

// While the panel shows its stored copy because of an outage it met, each poll asks for the
// description again, without holding up the poll, until the server gives it; the panel then
// reloads from the server and the page is redrawn.
function panelAwaitsServer() {
  const panel = currentPanel();
  return panel !== null && panel.outage === true && uiState.panel?.cached === true;
}

// The panel's description after a change of the sync state (any answer is taken, the stored copy
// included) or while the panel waits on its stored copy (only the server's own answer). Without
// an answer the previous description stays.
async function fetchPanelDescription(stateChanged) {
  let description = null;
  try {
    description = panelOrNull(await commands.panelBootstrap());
  } catch {
    // The next poll asks again.
  }
  if (uiState.status?.unlocked !== true) return;
  const taken = stateChanged ? description !== null : description?.online === true;
  if (taken) uiState.panel = description;
  if (!taken && !stateChanged) return;
  ensurePanel();
  await reloadPanel();
  if (!isRenderSuspended()) renderApp();
}

// One pass: the heartbeat and the register's own data, then the redraw at once, so the status
// chip shows what the heartbeat found without waiting for any panel request; the panel's
// description and the bell's count follow on their own.
async function pollTurn() {
  uiState.status = await commands.heartbeat();
  uiState.today = await commands.today();
  uiState.issues = await commands.syncIssues();
  uiState.report = await commands.offlineReport();
  const stateChanged = (uiState.status?.state ?? null) !== lastSyncState;
  lastSyncState = uiState.status?.state ?? null;
  updatePanelStatus(uiState.status);
  if (stateChanged) {
    uiState.notifOpen = false;
    uiState.notifPrefs = null;
    uiState.notifPrefsOpen = false;
  }
  // A field being typed in or an open panel modal is never redrawn from under the cashier;
  // the fetched data shows at the next render.
  if (!isRenderSuspended()) renderApp();
  if (stateChanged || panelAwaitsServer()) {
    oneAtATime('description', () => fetchPanelDescription(stateChanged)).catch(() => {});
  }
  if (!uiState.notifOpen) {
    oneAtATime('unread', async () => {
      await refreshUnreadCount();
      if (!isRenderSuspended()) renderApp();
    }).catch(() => {});
  }
}

async function pollOnce() {
  if (uiState.status?.unlocked !== true) return;
  await oneAtATime('poll', pollTurn);
}

// A pass still out when the next is due lets that one go (the heartbeat it waits for is the one
// the next would send); a failed one is retried by the next.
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
    // Without its store the register has nothing to show: the refusal stands in its place.
    if (error?.code === 'storage') {
      uiState.startRefusal = error;
    } else {
      reportError(error, showToast);
    }
  }
  renderApp();
}
