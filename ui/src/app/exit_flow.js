// What happens when the user closes the window. The shell asks the page first; the page cancels
// the close, and by the stored exit preference either closes at once, asks the cashier, or first
// has the server keep an encrypted snapshot of the business's data. Only `closeWindow` destroys
// the window; once it has started, a close request that reaches the page is let through.

import { uiState } from './state.js';
import { showToast } from './toast.js';
import { html } from '../core/html.js';
import { commands, onCloseRequested, destroyWindow } from '../core/commands.js';
import { icon, hydrateIcons } from '../core/icons.js';
import { persianDigits } from '../core/digits.js';
import { reportError } from '../core/errors.js';
import * as T from '../core/texts/exit.js';
import { chipReadsOffline } from './render.js';
import { statusOffline } from './online.js';

export const SNAPSHOT_TIMEOUT_MS = 120000;

// An exit flow is under way: another close request starts nothing.
let exitFlowRunning = false;
// The page is destroying the window: the shell's own close passes the listener.
let windowClosing = false;

async function closeWindow() {
  windowClosing = true;
  try {
    await destroyWindow();
  } catch (error) {
    windowClosing = false;
    exitFlowRunning = false;
    console.error(T.CLOSE_FAILED, error);
  }
}

function showDialog(kind, markup) {
  const dialog = document.createElement('dialog');
  dialog.className = 'status-dialog exit-dialog';
  dialog.setAttribute('data-exit-dialog', kind);
  dialog.innerHTML = markup.text;
  document.body.append(dialog);
  hydrateIcons(dialog);
  dialog.showModal();
  return dialog;
}

// Dialogs the flow itself takes away: the close that fires then is never the cashier's Escape.
const removed = new WeakSet();

function removeDialog(dialog) {
  removed.add(dialog);
  if (dialog.open) dialog.close();
  dialog.remove();
}

// Escape (and any other close the engine decides on) on a choice or failure dialog backs out of
// the exit flow and leaves the page open.
function cancelOnEscape(dialog) {
  dialog.addEventListener('close', () => {
    if (removed.has(dialog)) return;
    dialog.remove();
    exitFlowRunning = false;
  });
}

// The progress dialog cannot be dismissed. Escape is refused where the engine raises it (the
// cancel event) and before that as a key, since a second Escape without a user activation in
// between may close a modal dialog without a cancelable cancel event. Should it close anyway,
// it comes straight back.
function holdOpen(dialog) {
  dialog.addEventListener('cancel', (event) => event.preventDefault());
  const refuseEscape = (event) => {
    if (event.key === 'Escape' || event.key === 'Esc') event.preventDefault();
  };
  dialog.addEventListener('keydown', refuseEscape);
  document.addEventListener('keydown', refuseEscape, true);
  dialog.addEventListener('close', () => {
    if (removed.has(dialog)) {
      document.removeEventListener('keydown', refuseEscape, true);
      return;
    }
    if (dialog.isConnected) dialog.showModal();
  });
}

function showProgressDialog() {
  const dialog = showDialog(
    'progress',
    html`
      <h2>${T.PROGRESS_HEADING}</h2>
      <p class="muted">${T.PROGRESS_NOTE}</p>
      <p class="muted" id="exit-progress-note">${T.PROGRESS_WAIT}</p>
    `,
  );
  holdOpen(dialog);
  return dialog;
}

// The snapshot under the time limit. The command itself runs on; an answer after the limit
// settles an already-settled promise and so changes nothing.
function snapshotWithinLimit() {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(
      () => reject({ message: T.SNAPSHOT_TIMEOUT, code: 'timeout' }),
      SNAPSHOT_TIMEOUT_MS,
    );
    commands.serverSnapshot().then(
      (answer) => {
        clearTimeout(timer);
        resolve(answer);
      },
      (failure) => {
        clearTimeout(timer);
        reject(failure);
      },
    );
  });
}

function failureText(failure) {
  if (failure !== null && typeof failure === 'object' && 'message' in failure) {
    return String(failure.message);
  }
  return String(failure);
}

function showFailureDialog(text) {
  const dialog = showDialog(
    'failure',
    html`
      <h2>${T.FAILURE_HEADING}</h2>
      <p class="muted">${text}</p>
      <p class="muted">${T.FAILURE_NOTE}</p>
      <div class="actions">
        <button type="button" class="secondary" id="exit-fail-cancel">${T.CANCEL}</button>
        <button type="button" class="secondary" id="exit-fail-skip">${T.EXIT_WITHOUT_BACKUP}</button>
        <button type="button" class="primary" id="exit-fail-retry">
          ${icon('refresh', 16)}
          ${T.RETRY}
        </button>
      </div>
    `,
  );
  cancelOnEscape(dialog);
  dialog.querySelector('#exit-fail-cancel').addEventListener('click', () => {
    removeDialog(dialog);
    exitFlowRunning = false;
  });
  dialog.querySelector('#exit-fail-skip').addEventListener('click', () => {
    removeDialog(dialog);
    closeWindow();
  });
  dialog.querySelector('#exit-fail-retry').addEventListener('click', () => {
    removeDialog(dialog);
    runFlowStep(backupOnServerAndClose);
  });
}

async function backupOnServerAndClose() {
  const progress = showProgressDialog();
  try {
    await snapshotWithinLimit();
  } catch (failure) {
    removeDialog(progress);
    showFailureDialog(failureText(failure));
    return;
  }
  removeDialog(progress);
  await closeWindow();
}

async function storeExitPreference(value) {
  try {
    uiState.backupExit = await commands.setBackupExitPreference(value);
  } catch (error) {
    reportError(error, showToast);
  }
}

const toNumber = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

// The daily server-backup allowance decides the line under the question and the backup button.
function showQuota(dialog, answer) {
  const line = dialog.querySelector('#exit-quota');
  const backup = dialog.querySelector('#exit-choice-backup');
  const quota = answer !== null && typeof answer === 'object' ? answer.quota : null;
  if (quota === null || typeof quota !== 'object') {
    line.textContent = T.QUOTA_UNKNOWN;
    return;
  }
  if (quota.unlimited === true) {
    line.textContent = T.QUOTA_UNLIMITED;
    backup.disabled = false;
    return;
  }
  const remaining = Math.max(0, toNumber(quota.remaining));
  const limit = Math.max(0, toNumber(quota.limit));
  let text = T.QUOTA_REMAINING + persianDigits(remaining) + T.QUOTA_OF + persianDigits(limit);
  if (remaining > 0) backup.disabled = false;
  else text += T.QUOTA_USED_UP;
  line.textContent = text;
}

function showChoiceDialog() {
  const dialog = showDialog(
    'choice',
    html`
      <h2>${T.CHOICE_HEADING}</h2>
      <p class="muted">${T.CHOICE_NOTE}</p>
      <p class="muted" id="exit-quota">${T.QUOTA_CHECKING}</p>
      <label class="exit-remember">
        <input type="checkbox" id="exit-remember">
        ${T.REMEMBER_CHOICE}
      </label>
      <div class="actions">
        <button type="button" class="secondary" id="exit-choice-cancel">${T.CANCEL}</button>
        <button type="button" class="secondary" id="exit-choice-skip">${T.EXIT_WITHOUT_BACKUP}</button>
        <button type="button" class="primary" id="exit-choice-backup" disabled>${T.BACKUP_AND_EXIT}</button>
      </div>
    `,
  );
  cancelOnEscape(dialog);
  // A server the chip already shows out of reach is not asked: its answer could take as long as
  // the client waits for one, with the choice held up meanwhile.
  if (chipReadsOffline() || statusOffline(uiState.status)) {
    showQuota(dialog, null);
  } else {
    commands.backupStatus().then(
      (answer) => showQuota(dialog, answer),
      () => showQuota(dialog, null),
    );
  }
  const remember = dialog.querySelector('#exit-remember');
  // While the preference is being stored, a second click must not start a second exit.
  let deciding = false;
  const decide = (preference, next) => async () => {
    if (deciding) return;
    deciding = true;
    if (remember.checked) await storeExitPreference(preference);
    removeDialog(dialog);
    await next();
  };
  dialog.querySelector('#exit-choice-cancel').addEventListener('click', () => {
    if (deciding) return;
    removeDialog(dialog);
    exitFlowRunning = false;
  });
  dialog
    .querySelector('#exit-choice-skip')
    .addEventListener('click', () => runFlowStep(decide('never', closeWindow)));
  dialog
    .querySelector('#exit-choice-backup')
    .addEventListener('click', () => runFlowStep(decide('always', backupOnServerAndClose)));
}

async function handleCloseRequest() {
  let status = uiState.status;
  if (!status) {
    try {
      status = await commands.status();
    } catch {
      status = null;
    }
  }
  // A register bound to no business has nothing to back up.
  if (!status || !status.business_id) {
    await closeWindow();
    return;
  }
  if (uiState.backupExit === 'never') {
    await closeWindow();
  } else if (uiState.backupExit === 'always') {
    await backupOnServerAndClose();
  } else {
    showChoiceDialog();
  }
}

// A step of the flow that fails unexpectedly must not leave the cashier unable to close the
// register: the failure goes to the developer console and the window closes.
function runFlowStep(step) {
  Promise.resolve()
    .then(step)
    .catch((error) => {
      exitFlowRunning = false;
      console.error(T.EXIT_FLOW_FAILED, error);
      return closeWindow();
    });
}

function onCloseRequest(event) {
  if (windowClosing) return;
  event.preventDefault();
  if (exitFlowRunning) return;
  exitFlowRunning = true;
  runFlowStep(handleCloseRequest);
}

// Registers the close-request listener without holding up the start; when that fails, close
// requests reach the shell without the exit flow.
export function installCloseHandler() {
  return onCloseRequested(onCloseRequest).catch((error) => {
    console.error(T.CLOSE_HANDLER_FAILED, error);
  });
}
