// The status dialog opened from the header's status chip: the sync details as they were when it
// opened, the local backup folder, the exit-backup preference, the receipt printer and a manual
// sync. It is a dialog
// element on the document body, outside the page root, so the page's redraws (a toast, a poll)
// leave it and whatever the cashier typed into it alone.

import { uiState } from '../app/state.js';
import { currentPanel } from '../app/panel_slot.js';
import { html, raw } from '../core/html.js';
import { commands } from '../core/commands.js';
import { DEFAULT_PRINT_SETTINGS } from '../core/defaults.js';
import { icon, hydrateIcons } from '../core/icons.js';
import { asciiDigits, persianDigits } from '../core/digits.js';
import { errorDetail, reportError } from '../core/errors.js';
import { TYPED_TEXT, typedTextRefusal } from '../core/typed_text.js';
import { pressOnEnter } from '../core/forms.js';
import * as T from '../core/texts/status.js';
import * as P from '../core/texts/panel_settings.js';
import * as F from '../core/texts/frame.js';

const EXIT_PREFERENCES = [
  ['ask', T.EXIT_PREF_ASK],
  ['always', T.EXIT_PREF_ALWAYS],
  ['never', T.EXIT_PREF_NEVER],
];

const count = (value) => persianDigits(Number.isFinite(Number(value)) ? Number(value) : 0);

function row(term, description, dir) {
  return html`<div><dt>${term}</dt><dd ${dir ? raw(' dir="ltr"') : ''}>${description}</dd></div>`;
}

function details(status) {
  return html`<dl>${[
    row(T.ROW_CONNECTION, status.state_label),
    row(T.ROW_LAST_SYNC, status.last_sync_at ?? T.NEVER_SYNCED),
    row(T.ROW_PERMIT_END, status.lease ? status.lease.offline_until : '-'),
    row(T.ROW_QUEUE, count(status.pending_operations) + T.ROW_CONFLICTS + count(status.conflicts)),
    row(T.ROW_DEVICE, status.device_uuid || '-', true),
  ]}</dl>`;
}

function exitPreferenceOptions() {
  return EXIT_PREFERENCES.map(
    ([value, label]) =>
      html`<option value="${value}" ${value === uiState.backupExit ? 'selected' : ''}>${label}</option>`,
  );
}

function exitSettings() {
  return html`
    <div class="exit-settings">
      <label for="backup-dir">${T.BACKUP_DIR_LABEL}</label>
      <div class="path-row">
        <input id="backup-dir" dir="ltr" value="${uiState.backupDir?.path ?? ''}">
        <button type="button" class="secondary" id="backup-dir-save">${T.BACKUP_DIR_SAVE}</button>
        <button type="button" class="secondary" id="backup-dir-open">${T.BACKUP_DIR_OPEN}</button>
      </div>
      <p class="muted">${T.BACKUP_DIR_NOTE}</p>
      <label for="backup-exit-pref">${T.EXIT_PREF_LABEL}</label>
      <select id="backup-exit-pref">${exitPreferenceOptions()}</select>
      <p class="muted">${T.EXIT_PREF_NOTE}</p>
    </div>
  `;
}

// The receipt printer of this device, its paper and copies: every register chooses them here,
// with or without a management panel. The fields are filled once the settings and the print
// service's printers have been read; the save stays disabled until then.
function printerSettings() {
  return html`
    <div class="exit-settings printer-choice">
      <label for="status-printer-name">${T.PRINTER_HEADING}</label>
      <div class="path-row">
        <select id="status-printer-name" aria-label="${P.PRINTER_LABEL}">
        </select>
        <button type="button" class="secondary" id="status-printer-save" disabled>${P.SAVE}</button>
      </div>
      <div class="form-row">
        <label>
          ${P.PAPER_LABEL}
          <select id="status-paper">
            <option value="80">${P.PAPER_80}</option>
            <option value="58">${P.PAPER_58}</option>
          </select>
        </label>
        <label>
          ${P.COPIES_LABEL}
          <input id="status-copies" inputmode="numeric" maxlength="2" autocomplete="off" dir="ltr">
        </label>
      </div>
    </div>
  `;
}

// The manual sync under way, if any. Kept for the page, not the dialog: a dialog opened again
// while the sync runs shows it running as well.
let manualSyncRunning = false;

// The manual sync button's label and busy mark: while a sync runs it says so, and a press on it
// says the sync is still running rather than doing nothing.
function syncLabel(running) {
  return running ? T.SYNC_RUNNING : T.MANUAL_SYNC;
}

function markSyncRunning(dialog, running) {
  const button = dialog.querySelector('#status-sync');
  if (!button) return;
  button.classList.toggle('busy', running);
  button.setAttribute('aria-busy', running ? 'true' : 'false');
  button.querySelector('.sync-label').textContent = syncLabel(running);
}

function dialogMarkup(status) {
  const blocked = status.offline_blocked === true ? 'disabled' : '';
  const running = manualSyncRunning
    ? raw(' class="primary busy" aria-busy="true"')
    : raw(' class="primary"');
  return html`
    <h2>${T.DIALOG_HEADING}</h2>
    ${details(status)}
    ${exitSettings()}
    ${printerSettings()}
    <div class="actions">
      <button type="button" class="secondary" id="status-close" autofocus>${T.CLOSE}</button>
      <button type="button"${running} id="status-sync" ${blocked}>
        ${icon('refresh', 16)}
        <span class="sync-label">${syncLabel(manualSyncRunning)}</span>
      </button>
    </div>
  `;
}

// Stores the typed folder when it differs from the one in use. True on success (also when
// nothing needed sending); a folder past its bound is refused here, unsent, and a refusal of the
// native side shows its text; either leaves the typed value.
async function saveBackupDirectory(input, actions) {
  const typed = input.value.trim();
  if (typed === '' || typed === (uiState.backupDir?.path ?? '')) return true;
  const bound = typedTextRefusal(typed, TYPED_TEXT.backupFolder);
  if (bound !== '') {
    actions.toast(bound, 'error');
    return false;
  }
  try {
    uiState.backupDir = await commands.setBackupDirectory(typed);
  } catch (error) {
    reportError(error, actions.toast);
    return false;
  }
  // The native side may have normalised the path; show the folder as stored.
  if (uiState.backupDir && typeof uiState.backupDir.path === 'string') {
    input.value = uiState.backupDir.path;
  }
  return true;
}

async function saveFolder(input, actions) {
  if (await saveBackupDirectory(input, actions)) actions.toast(T.BACKUP_DIR_SAVED);
}

async function openFolder(input, actions) {
  if (!(await saveBackupDirectory(input, actions))) return;
  try {
    await commands.openBackupFolder();
    actions.toast(T.BACKUP_DIR_OPENED);
  } catch (error) {
    reportError(error, actions.toast);
  }
}

async function changeExitPreference(select, actions) {
  const previous = uiState.backupExit;
  try {
    uiState.backupExit = await commands.setBackupExitPreference(select.value);
    actions.toast(T.EXIT_PREF_SAVED);
  } catch (error) {
    uiState.backupExit = previous;
    select.value = previous;
    reportError(error, actions.toast);
  }
}

// A failed manual sync, told in the dialog itself under its rows: a line that says in Persian what
// failed, and under it, when the failure has any, its technical words on a muted line for whoever
// looks into it. The rows are read anew: as they were when the dialog opened, they could still
// say a sync was under way.
async function showSyncFailure(dialog, error) {
  const failure = document.createElement('div');
  failure.id = 'status-sync-failure';
  failure.setAttribute('role', 'alert');
  const line = document.createElement('p');
  line.className = 'status-failure';
  const message = error && typeof error.message === 'string' ? error.message : '';
  line.textContent = T.SYNC_FAILED + (message !== '' ? message : F.UNKNOWN_ERROR);
  failure.append(line);
  const detail = errorDetail(error);
  if (detail !== '') {
    const words = document.createElement('p');
    words.className = 'muted status-detail';
    words.id = 'status-sync-detail';
    words.dir = 'ltr';
    words.textContent = detail;
    failure.append(words);
  }
  dialog.querySelector('dl').after(failure);
  try {
    uiState.status = await commands.status();
  } catch {
    return;
  }
  if (uiState.status && dialog.isConnected) {
    dialog.querySelector('dl').outerHTML = details(uiState.status).text;
  }
}

// Each answer is kept as it arrives, so a failure part-way leaves what was already fetched. The
// toast and the dialog say what failed in Persian (showSyncFailure).
async function manualSync(dialog, actions) {
  dialog.querySelector('#status-sync-failure')?.remove();
  let before;
  try {
    before = await commands.syncIssues();
    uiState.status = await commands.syncNow();
    uiState.menu = await commands.menu();
    uiState.today = await commands.today();
    uiState.issues = await commands.syncIssues();
    uiState.report = await commands.offlineReport();
  } catch (error) {
    reportError(error, actions.toast);
    await showSyncFailure(dialog, error);
    return;
  }
  const run = uiState.status?.run;
  const problems = Number(run?.refused ?? 0) + Number(run?.conflicts ?? 0);
  const refused = refusedByRun(before, uiState.issues);
  actions.toast(syncOutcomeText(run, refused), problems > 0 ? 'error' : 'ok');
  dialog.close();
}

const REFUSED_STATES = ['failed', 'conflict'];
const issueMark = (issue) => `${issue?.client_uuid}|${issue?.status}|${issue?.attempts}`;

// The issues a run left failed or in conflict: those of `after` that `before` did not hold as
// they are now (each send counts one more attempt, so one refused again is told again).
export function refusedByRun(before, after) {
  const known = new Set((Array.isArray(before) ? before : []).map(issueMark));
  return (Array.isArray(after) ? after : []).filter(
    (issue) => REFUSED_STATES.includes(issue?.status) && !known.has(issueMark(issue)),
  );
}

// An issue in the cashier's words: what the operation was and which document or item it is.
function issueName(issue) {
  const kind = typeof issue?.kind_label === 'string' ? issue.kind_label : '';
  const subject = typeof issue?.subject === 'string' ? issue.subject : '';
  if (kind !== '' && subject !== '')
    return kind + T.SYNC_SUBJECT_OPEN + subject + T.SYNC_SUBJECT_CLOSE;
  return kind || subject;
}

// What the run did with what it sent: how many operations went, were refused and are in
// conflict, each told only when there were any, then which ones it refused (`refused`, the
// issues refusedByRun gives); a run that had nothing to send says so.
export function syncOutcomeText(run, refused = []) {
  if (!run || typeof run !== 'object') return T.SYNC_DONE;
  const parts = [
    [run.sent, T.SYNC_SENT],
    [run.refused, T.SYNC_REFUSED],
    [run.conflicts, T.SYNC_CONFLICTS],
  ]
    .filter(([n]) => Number(n) > 0)
    .map(([n, words]) => persianDigits(Number(n)) + words);
  if (parts.length === 0) return T.SYNC_NOTHING_SENT;
  const names = (Array.isArray(refused) ? refused : []).map(issueName).filter((n) => n !== '');
  const named = names.length > 0 ? T.SYNC_REFUSED_NAMES + names.join(T.SYNC_NAMES_JOIN) + '.' : '';
  return T.SYNC_DONE_PREFIX + parts.join(T.SYNC_PARTS_JOIN) + '.' + named;
}

// The printer names offered: the print service's, its default marked, with the saved name
// first when the service does not know it (so that it stays selected until changed).
function printerOptions(saved, list) {
  const names = Array.isArray(list?.printers)
    ? list.printers.filter((n) => typeof n === 'string')
    : [];
  const fallback = typeof list?.default === 'string' ? list.default : null;
  const all = saved !== '' && !names.includes(saved) ? [saved, ...names] : names;
  return all.map(
    (name) =>
      html`
        <option value="${name}"${name === saved ? raw(' selected') : null}>
          ${name}
          ${name === fallback ? T.PRINTER_DEFAULT_SUFFIX : ''}
        </option>
      `,
  );
}

// Reads the saved settings and the printers, then fills the fields; a failure is shown and
// leaves the save disabled.
async function loadPrinterChoice(dialog, actions) {
  let settings;
  let list;
  try {
    [settings, list] = await Promise.all([commands.printSettings(), commands.listPrinters()]);
  } catch (error) {
    reportError(error, actions.toast);
    return null;
  }
  const saved = String(settings?.printer_name ?? '');
  dialog.querySelector('#status-printer-name').innerHTML =
    html`${printerOptions(saved, list)}`.text;
  dialog.querySelector('#status-paper').value = settings?.paper === '58' ? '58' : '80';
  dialog.querySelector('#status-copies').value = persianDigits(settings?.copies ?? 1);
  // A business that keeps this device's printer settings to its manager keeps them here too.
  const locked = currentPanel()?.printer?.locked?.() === true;
  dialog.querySelector('#status-printer-save').disabled = locked;
  return settings && typeof settings === 'object' ? settings : { ...DEFAULT_PRINT_SETTINGS };
}

// The copies typed: a whole number from 1 to MAX_COPIES in any digits, or null for anything
// else (a letter, a sign, a point, a number out of range), which is refused rather than read
// as some other number.
const MAX_COPIES = 5;
function typedCopies(value) {
  const typed = asciiDigits(value).trim();
  if (!/^[0-9]+$/.test(typed)) return null;
  const copies = Number(typed);
  return copies >= 1 && copies <= MAX_COPIES ? copies : null;
}

// Saves the chosen printer, paper and copies over the rest of the saved settings; a saved choice
// ends the notice of a receipt printed elsewhere, and the fields then show what was stored.
// Copies that are no count from 1 to 5 are refused with nothing sent and the typed text left.
// Gives the settings as stored, or null.
async function savePrinterChoice(dialog, loaded, actions) {
  const field = dialog.querySelector('#status-copies');
  const copies = typedCopies(field.value);
  if (copies === null) {
    actions.toast(T.COPIES_RANGE, 'error');
    field.focus();
    return null;
  }
  const settings = {
    ...loaded,
    printer_name: dialog.querySelector('#status-printer-name').value,
    paper: dialog.querySelector('#status-paper').value === '58' ? '58' : '80',
    copies,
  };
  let stored;
  try {
    stored = await commands.savePrintSettings(settings);
  } catch (error) {
    reportError(error, actions.toast);
    return null;
  }
  uiState.printerNotice = null;
  const saved = stored && typeof stored === 'object' ? stored : settings;
  field.value = persianDigits(saved.copies ?? copies);
  actions.toast(P.SAVED);
  return saved;
}

function bindPrinterChoice(dialog, actions) {
  const save = dialog.querySelector('#status-printer-save');
  let loaded = null;
  let saving = false;
  loadPrinterChoice(dialog, actions).then((settings) => {
    loaded = settings;
  });
  save.addEventListener('click', async () => {
    if (loaded === null || saving) return;
    saving = true;
    save.disabled = true;
    try {
      loaded = (await savePrinterChoice(dialog, loaded, actions)) ?? loaded;
    } finally {
      saving = false;
      save.disabled = false;
    }
  });
}

function bindDialog(dialog, actions) {
  bindPrinterChoice(dialog, actions);
  const input = dialog.querySelector('#backup-dir');
  dialog.querySelector('#status-close').addEventListener('click', () => dialog.close());
  dialog
    .querySelector('#backup-dir-save')
    .addEventListener('click', () => saveFolder(input, actions));
  dialog
    .querySelector('#backup-dir-open')
    .addEventListener('click', () => openFolder(input, actions));
  const select = dialog.querySelector('#backup-exit-pref');
  select.addEventListener('change', () => changeExitPreference(select, actions));
  // Enter in a field does what the save beside it does.
  pressOnEnter([input], dialog.querySelector('#backup-dir-save'));
  pressOnEnter(
    [dialog.querySelector('#status-copies')],
    dialog.querySelector('#status-printer-save'),
  );
  // A second press while a sync runs would only start the same sync again: it says the sync
  // still runs instead.
  dialog.querySelector('#status-sync').addEventListener('click', async () => {
    if (manualSyncRunning) {
      actions.toast(T.SYNC_STILL_RUNNING);
      return;
    }
    manualSyncRunning = true;
    markSyncRunning(dialog, true);
    try {
      await manualSync(dialog, actions);
    } finally {
      manualSyncRunning = false;
      markSyncRunning(dialog, false);
    }
  });
  // However it closes (the close button, a finished sync, Escape), it leaves the page.
  dialog.addEventListener('close', () => dialog.remove());
}

export function openStatusDialog(actions) {
  const status = uiState.status;
  if (!status) return;
  const dialog = document.createElement('dialog');
  dialog.className = 'status-dialog';
  dialog.innerHTML = dialogMarkup(status).text;
  document.body.append(dialog);
  bindDialog(dialog, actions);
  hydrateIcons(dialog);
  // The dialog opens with the focus on its close button, where a key the cashier presses at once
  // (Enter, Escape) is meant, not in a field; the folder shows its end, which names it.
  dialog.showModal();
  const folder = dialog.querySelector('#backup-dir');
  folder.scrollLeft = folder.scrollWidth;
  // A toast still shown stays readable above the dialog.
  actions.raiseToast?.();
}
