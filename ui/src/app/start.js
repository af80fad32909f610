// The page's life after its script loads: the start sequence, the loads that fill `uiState`
// from the native side, and the 15-second background poll that keeps the header, today's
// ledger and the queue current while the register is unlocked.

import { uiState } from './state.js';
import { renderApp, renderStatus, setAppActions } from './render.js';
import { statusOffline } from './online.js';
import { putToast, showToast } from './toast.js';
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
import { loadStartRefusal } from './store_refusal.js';

const POLL_MS = 15000;
const PANEL_WAIT_MS = 1500;

// The sync state the last load or poll saw; a change makes the poll fetch the panel again.
let lastSyncState = null;

// The stored menu as the screens keep it: anything but a list counts as no items.
function menuOf(answer) {
  return Array.isArray(answer) ? answer : [];
}

// The panel's description was put in while the register was unlocked, and no lock came since: a
// reload that finds the server slow keeps it. After a lock it is no longer the server's word.
let descriptionCurrent = false;

// The panel's stored copy as the register gave it after the server's description was last put
// in: the panel goes over to it in the very redraw that shows the page offline, without a
// command that could wait behind requests the server holds.
let storedCopy = null;

function showKeptNotes(notes) {
  for (const note of notes) putToast(note.text, note.kind);
}

// An answer that is not a panel description (no business named) counts as none.
function panelOrNull(answer) {
  return panelBusinessOf(answer) !== 0 ? answer : null;
}

// The panel's part of the working screens once its description has come: the panel's own
// lists and the bell's count. Does not render.
async function loadPanelPart(description) {
  uiState.panel = description;
  descriptionCurrent = true;
  keepStoredCopy();
  ensurePanel();
  await reloadPanel();
  await refreshUnreadCount();
}

// Everything the working screens show. Does not render: callers render afterwards. The register's
// own data come from the store at once; the panel's description comes from the server, so the
// screens wait for it only PANEL_WAIT_MS: a server that does not answer never keeps the cashier
// on the lock screen. A description that comes later is put in then, with a render of its own.
export async function loadUnlockedData() {
  // The forms show the unsent work of the cashier now signed in, and no one else's: the status
  // the unlock or login answered already names that cashier, so the drafts change hands before
  // any read, and a read that fails never leaves the last cashier's drafts on the screens. What a
  // send of theirs that ended while they were away had to say is shown now, to them.
  showKeptNotes(claimDrafts(uiState.status?.current_user?.user_id));
  const description = commands.panelBootstrap().then(panelOrNull, () => null);
  const [today, menu, boot, issues, report] = await Promise.all([
    commands.today(),
    commands.menu(),
    commands.bootstrap(),
    commands.syncIssues(),
    commands.offlineReport(),
  ]);
  uiState.today = today;
  uiState.menu = menuOf(menu);
  uiState.boot = boot;
  uiState.status = boot?.status ?? null;
  // The status the reads answered names the cashier too: should it differ from the one the
  // unlock named, the drafts follow it.
  showKeptNotes(claimDrafts(uiState.status?.current_user?.user_id));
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
  // The server is slow to answer. A reload while the cashier works keeps the server's description
  // it has. At an unlock the panel starts on its stored copy, read from the register's store at
  // once, so the screen the cashier starts typing in is the one that stays; without a stored copy
  // the page goes on with the description it has (none on a page just started: the local tabs).
  // The late description is put in when it is the server's own and the register finds the server
  // in reach; a stored copy it brings is the one already shown.
  const kept = descriptionCurrent && uiState.panel?.online === true;
  const stored = kept ? null : await storedDescription();
  if (stored !== null) await loadPanelPart(stored);
  else ensurePanel();
  description.then(async (panel) => {
    if (uiState.status?.unlocked !== true || panel?.online !== true) return;
    if (statusOffline(uiState.status)) return;
    const before = onlineOf(uiState.panel);
    await loadPanelPart(panel);
    redraw(before !== onlineOf(uiState.panel));
  });
}

// Today's ledger, the status, the sync issues, the offline report and the menu, after a local
// change (a refused one included: the menu it was refused against is the one shown). Does not
// render.
export async function refreshLedger() {
  const [today, status, issues, report, menu] = await Promise.all([
    commands.today(),
    commands.status(),
    commands.syncIssues(),
    commands.offlineReport(),
    commands.menu(),
  ]);
  uiState.menu = menuOf(menu);
  uiState.today = today;
  uiState.status = status;
  uiState.issues = Array.isArray(issues) ? issues : [];
  uiState.report = report;
}

// After lock and logout: the locked status and the cashier list, then the lock screen.
export async function refreshLockedState() {
  descriptionCurrent = false;
  try {
    uiState.status = await commands.status();
    updatePanelStatus(uiState.status);
    uiState.boot = await commands.bootstrap();
  } catch (error) {
    reportError(error, showToast);
  }
  renderApp();
}

// Redraws the page, or, while a dialog is open or a field is being typed in, only what tells the
// register's state (the chip, the clock and the banners): the rest shows at the next redraw.
// With `switched` (the panel went over to the server's description or to its stored copy) the
// whole page is drawn whatever has the focus, so the panel's controls change with the chip; the
// redraw keeps the focused field, what it holds and its selection.
function redraw(switched = false) {
  if (!switched && isRenderSuspended()) renderStatus();
  else renderApp();
}

// Whether the panel's description went from the server's to the stored copy or back.
const onlineOf = (panel) => panel?.online === true;

// The panel's stored copy, read from the register's store without a server request; null
// without one.
async function storedDescription() {
  try {
    return panelOrNull(await commands.panelStoredCopy());
  } catch {
    return null;
  }
}

// Reads the stored copy that goes with the server's description just put in.
function keepStoredCopy() {
  if (uiState.panel?.online !== true) return;
  storedDescription().then((stored) => {
    if (stored !== null) storedCopy = stored;
  });
}

// The stored copy kept for the business the page shows, or null.
function keptStoredCopy() {
  const business = panelBusinessOf(uiState.panel);
  return business !== 0 && panelBusinessOf(storedCopy) === business ? storedCopy : null;
}

// Puts the stored copy in and reloads the panel from the register's own data, redrawn as each
// step ends; nothing without a stored copy (the panel keeps its description) or once the
// register is locked.
async function useStoredPanel() {
  const stored = await storedDescription();
  if (stored === null || uiState.status?.unlocked !== true) return;
  const before = onlineOf(uiState.panel);
  uiState.panel = stored;
  ensurePanel();
  const switched = before !== onlineOf(uiState.panel);
  redraw(switched);
  await reloadPanel();
  redraw(switched);
}

// The poll's requests that wait on the server, each at most one at a time: a turn whose last
// request is still out sends nothing, so a hung server never gathers a queue of them.
const out = { poll: false, description: false, unread: false, stored: false };

async function oneAtATime(key, turn) {
  if (out[key]) return;
  out[key] = true;
  try {
    await turn();
  } finally {
    out[key] = false;
  }
}

// While the panel shows its stored copy (an outage it met, a slow server at unlock) and the
// register does not find the server out of reach, each poll asks for the description again,
// without holding up the poll, until the server gives it; the panel then reloads from the server
// and the page is redrawn.
function panelAwaitsServer() {
  return (
    currentPanel() !== null && uiState.panel?.cached === true && !statusOffline(uiState.status)
  );
}

// The panel shows the server's lists while the register has just found the server out of reach
// (its heartbeats went unanswered; a permit run out takes the panel offline by itself).
function panelBehindStatus() {
  const unanswered = uiState.status?.state === 'offline_pending';
  return unanswered && currentPanel() !== null && uiState.panel?.online === true;
}

// The panel's description after a change of the sync state or while the panel waits on its
// stored copy. The server's own description is taken while the register finds the server in
// reach (so the panel never goes online under a chip that reads offline); a stored copy only
// after a change of the sync state. Without an answer the previous description stays.
async function fetchPanelDescription(stateChanged) {
  let description = null;
  try {
    description = panelOrNull(await commands.panelBootstrap());
  } catch {
    // The next poll asks again.
  }
  if (uiState.status?.unlocked !== true) return;
  const taken =
    description?.online === true
      ? !statusOffline(uiState.status)
      : stateChanged && description !== null;
  const before = onlineOf(uiState.panel);
  if (taken) uiState.panel = description;
  if (taken) keepStoredCopy();
  if (!taken && !stateChanged) return;
  ensurePanel();
  const switched = before !== onlineOf(uiState.panel);
  // The controls change with the chip: drawn at once, and again with the lists they show.
  if (switched) redraw(true);
  await reloadPanel();
  redraw(switched);
}

// One pass: the heartbeat and the register's own data, then the redraw at once, so the status
// chip shows what the heartbeat found without waiting for any panel request; the panel's
// description and the bell's count follow on their own.
async function pollTurn() {
  uiState.status = await commands.heartbeat();
  uiState.today = await commands.today();
  // The heartbeat's sync may have brought new prices: the screens offer what the store holds.
  uiState.menu = menuOf(await commands.menu());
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
  // The register has found the server out of reach while the panel still shows the server's
  // lists: the panel goes over to its stored copy in the same redraw as the chip (its lists are
  // read again from the register's data without holding up the poll). The panel's outage is
  // noted as one it met: no second notice follows, and the description is not asked for again
  // until the register finds the server in reach.
  let switched = false;
  if (panelBehindStatus()) {
    currentPanel().outage = true;
    const kept = keptStoredCopy();
    if (kept !== null) {
      uiState.panel = kept;
      ensurePanel();
      reloadPanel().then(
        () => redraw(true),
        () => {},
      );
      switched = true;
    } else {
      oneAtATime('stored', useStoredPanel).catch(() => {});
    }
  }
  // A field being typed in or an open panel modal is never redrawn from under the cashier; the
  // state shows at once all the same, the rest at the next render. A panel gone over to its
  // stored copy draws its controls with the chip.
  redraw(switched);
  if ((stateChanged && !switched) || panelAwaitsServer()) {
    oneAtATime('description', () => fetchPanelDescription(stateChanged)).catch(() => {});
  }
  if (!uiState.notifOpen) {
    oneAtATime('unread', async () => {
      await refreshUnreadCount();
      redraw();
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
      await loadStartRefusal();
    } else {
      reportError(error, showToast);
    }
  }
  renderApp();
}
