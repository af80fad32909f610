// The two cards that close today's ledger: the offline report (what this register recorded
// offline, the latest audit events and the encrypted local backup) and the sync issues (queued
// operations the server refused or that failed, with a retry for the failed ones). Both draw
// from `uiState.report` and `uiState.issues`, which the loads and the poll keep current.

import { uiState } from '../app/state.js';
import { html } from '../core/html.js';
import { commands } from '../core/commands.js';
import { icon } from '../core/icons.js';
import { isolateLeftToRight, persianDigits } from '../core/digits.js';
import { reportError } from '../core/errors.js';
import * as T from '../core/texts/status.js';

const count = (value) => persianDigits(Number.isFinite(Number(value)) ? Number(value) : 0);

// Documents that still wait for the server, whether unsent, failed or in conflict: counted as
// documents, and said so beside the figure, where the chip counts the queue's operations.
function queueCount(report) {
  const n = (value) => (Number.isFinite(Number(value)) ? Number(value) : 0);
  return n(report.documents_pending) + n(report.documents_failed) + n(report.documents_conflict);
}

function stat(label, value, note) {
  return html`<div><span>${label}</span><strong>${value}</strong><small>${note}</small></div>`;
}

function auditRow(audit) {
  const detail = audit?.detail ? html`<span class="audit-detail">${audit.detail}</span>` : null;
  return html`
    <li>
      <span class="audit-label">${audit?.event_label}</span>
      ${detail}
      <time>${audit?.time_label}</time>
    </li>
  `;
}

function auditList(audits) {
  if (!Array.isArray(audits) || audits.length === 0) {
    return html`<p class="muted">${T.AUDIT_EMPTY}</p>`;
  }
  return html`<ul class="audit-list">${audits.map(auditRow)}</ul>`;
}

// What was taken for orders the server holds at another figure, which the counts above follow:
// the drawer holds that difference.
export function chargedNote(note) {
  return typeof note === 'string' && note !== ''
    ? html`<p class="edit-refused charged-note">${note}</p>`
    : null;
}

export function offlineReportCard() {
  const report = uiState.report;
  if (!report) return null;
  const stats = [
    stat(T.STAT_ORDERS, count(report.orders_total), T.STAT_RECORDED_OFFLINE),
    stat(T.STAT_INVOICES, count(report.invoices_total), T.STAT_RECORDED_OFFLINE),
    stat(T.STAT_EXPENSES, count(report.expenses_total), report.documents_amount_label),
    stat(
      T.STAT_QUEUE,
      persianDigits(queueCount(report)) + T.REPORT_DOCUMENTS,
      T.STAT_SYNCED + count(report.documents_synced),
    ),
    stat(
      T.STAT_MENU,
      count(report.menu_changes_total),
      count(report.menu_changes_pending) + T.STAT_QUEUED_SUFFIX,
    ),
  ];
  // A folder path reads left to right inside the Persian sentence.
  const folder = uiState.backupDir?.path ?? '';
  const busy = uiState.busy ? 'disabled' : '';
  return html`
    <section class="card report-card">
      <div class="card-head">
        <h2>
          ${icon('chart-line', 18)}
          ${T.REPORT_HEADING}
        </h2>
        <span class="muted">
          ${T.REPORT_SCOPE}
          ${count(report.documents_total)}
          ${T.REPORT_DOCUMENTS}
        </span>
      </div>
      <div class="stats">${stats}</div>
      ${chargedNote(report.charged_note)}
      <h3 class="report-subtitle">${T.AUDIT_HEADING}</h3>
      ${auditList(report.audits)}
      <div class="actions report-actions">
        <button type="button" class="secondary" id="create-backup" ${busy}>
          ${icon('download', 16)}
          ${T.LOCAL_BACKUP}
        </button>
        <span class="muted">
          ${T.LOCAL_BACKUP_NOTE}
          <bdi dir="ltr">${folder}</bdi>
          ${T.LOCAL_BACKUP_NOTE_END}
        </span>
      </div>
    </section>
  `;
}

function issueRow(issue) {
  // Which order, invoice, expense or menu item it is, and what the register holds now.
  const subject = issue?.subject ? html`<p class="issue-subject">${issue.subject}</p>` : null;
  const nowHolds = issue?.now_holds
    ? html`<p class="issue-now-holds">${issue.now_holds}</p>`
    : null;
  const message = issue?.message ? html`<p class="issue-message">${issue.message}</p>` : null;
  // The server's code or its own words, for support: apart from the sentence, muted.
  const detail = issue?.detail
    ? html`<p class="muted issue-detail"><bdi dir="ltr">${issue.detail}</bdi></p>`
    : null;
  // Conflicts wait for the server's decision; only a failed operation can be sent again.
  const retry =
    issue?.status === 'failed'
      ? html`
        <button type="button" class="ghost" data-retry-issue="${issue.client_uuid}">
          ${icon('refresh', 14)}
          ${T.ISSUE_RETRY}
        </button>
      `
      : null;
  return html`
    <article class="issue-row">
      <div class="issue-head">
        <strong>${issue?.kind_label}</strong>
        <span class="pill ${issue?.status}">${issue?.status_label}</span>
      </div>
      <div class="muted">
        ${issue?.created_at_label}
        ${T.ISSUE_ATTEMPTS}
        ${count(issue?.attempts)}
      </div>
      ${subject}
      ${message}
      ${nowHolds}
      ${detail}
      ${retry}
    </article>
  `;
}

export function issuesCard() {
  const issues = Array.isArray(uiState.issues) ? uiState.issues : [];
  if (issues.length === 0) return null;
  return html`
    <section class="card issues-card">
      <div class="card-head">
        <h2>
          ${icon('alert-circle', 18)}
          ${T.ISSUES_HEADING}
        </h2>
        <span class="muted">
          ${persianDigits(issues.length)}
          ${T.ISSUES_COUNT}
        </span>
      </div>
      <p class="muted">${T.ISSUES_NOTE}</p>
      <div class="issue-list">${issues.map(issueRow)}</div>
    </section>
  `;
}

// Puts one failed operation back in the queue; it goes out with the next sync. Only a true
// answer means something was queued: the operation may have left the failed state meanwhile.
async function retryIssue(clientUuid, actions) {
  try {
    const queued = await commands.retryIssue(clientUuid);
    await actions.refreshLedger();
    if (queued === true) actions.toast(T.RETRY_QUEUED);
    else actions.toast(T.RETRY_NOTHING, 'error');
  } catch (error) {
    reportError(error, actions.toast);
  }
}

// The file name and the folder are isolated left to right: a path in Persian text would
// otherwise show its leading slash at the wrong end.
function backupToast(info) {
  return (
    T.BACKUP_MADE +
    isolateLeftToRight(info?.file_name) +
    T.BACKUP_MADE_IN +
    isolateLeftToRight(info?.directory) +
    T.BACKUP_MADE_COUNT +
    count(info?.documents) +
    T.BACKUP_MADE_CHECKED
  );
}

async function createLocalBackup(actions) {
  if (uiState.busy) return;
  uiState.busy = true;
  actions.rerender();
  try {
    const info = await commands.createBackup();
    // The copy exists and was checked; a report that fails to reload must not hide that.
    try {
      uiState.report = await commands.offlineReport();
    } catch {
      // The previous report stays until the next load or poll.
    }
    actions.toast(backupToast(info));
  } catch (error) {
    reportError(error, actions.toast);
  } finally {
    uiState.busy = false;
    actions.rerender();
  }
}

export function bindSyncCards(root, actions) {
  root.querySelector('#create-backup')?.addEventListener('click', () => createLocalBackup(actions));
  for (const button of root.querySelectorAll('[data-retry-issue]')) {
    const clientUuid = button.getAttribute('data-retry-issue');
    button.addEventListener('click', () => retryIssue(clientUuid, actions));
  }
}
