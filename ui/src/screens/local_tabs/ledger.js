// Today's ledger: the day's counts and totals, one row per local document with a reprint button
// for invoices, and the offline report and sync issues cards. The today tab shows it, and so
// does the queue card under the management panel.

import { uiState } from '../../app/state.js';
import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import { persianDigits } from '../../core/digits.js';
import { formatMoney, documentStateLabel } from '../../core/format.js';
import { reportError } from '../../core/errors.js';
import { printDocumentReceipt } from '../../print/receipt_print.js';
import { chargedNote, offlineReportCard, issuesCard, bindSyncCards } from '../sync_cards.js';
import * as T from '../../core/texts/local_tabs.js';

function count(value) {
  return persianDigits(Number.isSafeInteger(value) ? value : 0);
}

function moneyLabel(label) {
  return typeof label === 'string' ? label : formatMoney(0);
}

function kindLabel(kind) {
  if (kind === 'invoice') return T.KIND_INVOICE;
  if (kind === 'expense') return T.KIND_EXPENSE;
  return T.KIND_ORDER;
}

function stat(label, value, note) {
  return html`<div><span>${label}</span><strong>${value}</strong><small>${note}</small></div>`;
}

function documentRow(doc) {
  const reprintButton =
    doc?.kind === 'invoice'
      ? html`<button type="button" class="icon-btn" data-print="${doc.client_uuid}" title="${T.REPRINT}">${icon('receipt', 16)}</button>`
      : null;
  return html`
    <tr>
      <td>${doc?.local_number}</td>
      <td>${kindLabel(doc?.kind)}</td>
      <td>
        ${doc?.total_label}
        ${chargedNote(doc?.charged_note)}
      </td>
      <td>${doc?.time_label}</td>
      <td>
        <span class="pill ${doc?.state}">${documentStateLabel(doc?.state)}</span>
      </td>
      <td>${reprintButton}</td>
    </tr>
  `;
}

export function ledgerBody() {
  const today = uiState.today ?? {};
  const documents = Array.isArray(today.documents) ? today.documents : [];
  const rows =
    documents.length > 0
      ? documents.map(documentRow)
      : html`<tr><td colspan="6" class="empty">${T.NO_DOCUMENTS}</td></tr>`;
  return html`<div class="ledger"><div class="stats">${[
    stat(T.STAT_INVOICES, count(today.invoice_count), moneyLabel(today.invoice_total_label)),
    stat(T.STAT_EXPENSES, count(today.expense_count), moneyLabel(today.expense_total_label)),
    stat(T.STAT_OFFLINE, moneyLabel(today.offline_amount_label), T.STAT_OFFLINE_NOTE),
  ]}</div>${chargedNote(today.charged_note)}<div class="table-wrap"><table class="lines"><thead><tr><th>${T.HEAD_NUMBER}</th><th>${T.HEAD_KIND}</th><th>${T.HEAD_AMOUNT}</th><th>${T.HEAD_TIME}</th><th>${T.HEAD_DOC_STATE}</th><th></th></tr></thead><tbody>${rows}</tbody></table></div>${offlineReportCard()}${issuesCard()}</div>`;
}

export function todayTab() {
  return html`
    <section class="card">
      <div class="card-head">
        <h2>${T.TODAY_HEADING}</h2>
        <span class="muted">${uiState.today?.date_label ?? ''}</span>
      </div>
      ${ledgerBody()}
    </section>
  `;
}

async function reprint(clientUuid, actions) {
  try {
    await printDocumentReceipt(clientUuid);
    actions.toast(T.PRINT_SENT);
  } catch (error) {
    reportError(error, actions.toast);
  }
}

// The ledger's reprint buttons, and the retry and backup buttons of its cards. The orders tab
// binds its own reprint buttons.
export function bindLedgerActions(root, actions) {
  for (const button of root.querySelectorAll('.ledger [data-print]')) {
    button.addEventListener('click', () => reprint(button.getAttribute('data-print'), actions));
  }
  bindSyncCards(root, actions);
}
