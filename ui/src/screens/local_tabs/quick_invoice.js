// The quick-invoice tab: the line editor that builds `uiState.lines`, the invoice's recording
// with its receipt printed at once, and the expense card beside it.

import { uiState } from '../../app/state.js';
import { html, raw } from '../../core/html.js';
import { commands } from '../../core/commands.js';
import { icon } from '../../core/icons.js';
import { formatMoney, formatDecimal, roundHalfUp } from '../../core/format.js';
import { parseInteger, readQuantity, wholeNumberRefusal } from '../../core/reading.js';
import { reportError } from '../../core/errors.js';
import { codeText } from '../../core/digits.js';
import { printReceiptImage } from '../../print/receipt_print.js';
import { draftOf, dropDrafts } from '../../app/drafts.js';
import * as T from '../../core/texts/local_tabs.js';
import { blockedNotice, controlState, invoiceAllowed } from './gating.js';
import { expenseForm, bindExpenseForm } from './expense_form.js';

const PAYMENT_OPTIONS = [
  ['cash', T.PAY_CASH],
  ['card', T.PAY_CARD],
  ['transfer', T.PAY_TRANSFER],
];

export function lineAmount(line) {
  return Math.max(0, roundHalfUp(line.qty * line.unit_price) - line.discount);
}

export function invoiceTotal(lines) {
  return lines.reduce((sum, line) => sum + lineAmount(line), 0);
}

function activeMenuNames() {
  const menu = Array.isArray(uiState.menu) ? uiState.menu : [];
  return menu.filter((item) => item?.is_active === true).map((item) => item.name);
}

function lineRow(line, index) {
  return html`<tr><td>${line.name}</td><td>${formatDecimal(line.qty)}</td><td>${formatMoney(lineAmount(line))}</td><td><button type="button" class="icon-btn" data-remove-line="${index}" title="${T.REMOVE_LINE}">${icon('close', 16)}</button></td></tr>`;
}

// The line form's fields: name, draft key, initial text and the field's further attributes.
// The page checks the line itself (an empty quantity is one), so no field is marked required.
const LINE_FIELDS = [
  ['name', 'line.name', '', raw(' list="menu-names" autocomplete="off"')],
  ['qty', 'line.qty', T.LINE_QTY_INITIAL, raw(' inputmode="decimal"')],
  ['unit_price', 'line.unit_price', '', raw(' inputmode="numeric"')],
  ['discount', 'line.discount', T.LINE_DISCOUNT_INITIAL, raw(' inputmode="numeric"')],
];
const LINE_LABELS = [T.LINE_NAME, T.LINE_QTY, T.LINE_UNIT_PRICE, T.LINE_DISCOUNT];

function lineField([name, key, initial, more], index) {
  const id = `line-${name.replace('_', '-')}`;
  return html`<label>${LINE_LABELS[index]}<input id="${id}" name="${name}" data-draft="${key}" value="${draftOf(key, initial)}"${more}></label>`;
}

function lineForm() {
  const names = activeMenuNames().map((name) => html`<option value="${name}"></option>`);
  const [first, ...rest] = LINE_FIELDS.map(lineField);
  return html`<form id="line-form" class="line-form" novalidate>${first}<datalist id="menu-names">${names}</datalist>${rest}<button type="submit" class="secondary">${T.LINE_ADD}</button></form>`;
}

function linesTable(lines) {
  const rows =
    lines.length > 0
      ? lines.map(lineRow)
      : html`<tr><td colspan="4" class="empty">${T.NO_LINES}</td></tr>`;
  return html`<div class="table-wrap"><table class="lines"><thead><tr><th>${T.HEAD_ITEM}</th><th>${T.HEAD_QTY}</th><th>${T.HEAD_AMOUNT}</th><th></th></tr></thead><tbody>${rows}</tbody></table></div>`;
}

function paymentAndSubmit(lines) {
  // The chosen method survives redraws (a toast, the poll): an invoice must not fall back to
  // cash behind the cashier's back.
  const chosen = PAYMENT_OPTIONS.some(([key]) => key === uiState.paymentMethod)
    ? uiState.paymentMethod
    : PAYMENT_OPTIONS[0][0];
  const options = PAYMENT_OPTIONS.map(
    ([key, label]) =>
      html`<option value="${key}"${key === chosen ? raw(' selected') : null}>${label}</option>`,
  );
  const submitOff = lines.length === 0 || uiState.busy ? raw(' disabled') : null;
  return html`<div class="actions"><label class="inline">${T.PAYMENT_METHOD}<select name="payment_method" id="payment-method" data-draft="paymentMethod">${options}</select></label><button type="button" class="primary" id="submit-invoice"${submitOff}>${icon('check', 18)}${T.SUBMIT_INVOICE}</button></div>`;
}

export function lineEditor() {
  const lines = uiState.lines;
  return html`<div class="line-editor">${lineForm()}${linesTable(lines)}<div class="total-row"><span>${T.INVOICE_TOTAL}</span><strong>${formatMoney(invoiceTotal(lines))}</strong></div>${paymentAndSubmit(lines)}</div>`;
}

export function quickInvoiceTab() {
  const editor = invoiceAllowed() ? lineEditor() : blockedNotice(T.INVOICE_BLOCKED);
  const expense =
    controlState('expense.create') === 'active' ? expenseForm() : blockedNotice(T.EXPENSE_BLOCKED);
  return html`<div class="grid-two"><section class="card"><div class="card-head"><h2>${T.QUICK_INVOICE_HEADING}</h2></div>${editor}</section><section class="card"><h2>${T.EXPENSE_HEADING}</h2>${expense}</section></div>`;
}

// The expense card alone, for a register whose permit refuses the quick invoice.
export function expenseTab() {
  return html`<section class="card"><h2>${T.EXPENSE_HEADING}</h2>${expenseForm()}</section>`;
}

function fieldText(form, name, absent) {
  const field = form.elements.namedItem(name);
  return field && typeof field.value === 'string' ? field.value : absent;
}

function addLine(event, actions) {
  event.preventDefault();
  const form = event.currentTarget;
  const name = fieldText(form, 'name', '').trim();
  const refusal =
    wholeNumberRefusal(fieldText(form, 'unit_price', '')) ||
    wholeNumberRefusal(fieldText(form, 'discount', ''));
  if (refusal !== '') {
    actions.toast(refusal, 'error');
    return;
  }
  const unitPrice = parseInteger(fieldText(form, 'unit_price', ''));
  const discount = parseInteger(fieldText(form, 'discount', '0'));
  const qty = readQuantity(fieldText(form, 'qty', '1'));
  if (name === '' || unitPrice <= 0 || !Number.isFinite(qty) || qty <= 0) {
    actions.toast(T.LINE_INCOMPLETE, 'error');
    return;
  }
  uiState.lines.push({ name, qty, unit_price: unitPrice, discount });
  dropDrafts(...LINE_FIELDS.map(([, key]) => key));
  actions.rerender();
  // The next item's name can be typed at once.
  document.getElementById('line-name')?.focus();
}

// Today's ledger, the status, the sync issues and the offline report after a recorded
// document. Their failure is reported on its own: the document is recorded whatever the lists
// show.
async function reloadLedgerAndStatus(actions) {
  try {
    await actions.refreshLedger();
  } catch (error) {
    reportError(error, actions.toast);
  }
}

// Prints the new invoice from the receipt its own answer carries, so a recorded invoice is never
// left unprinted because a list failed to reload, and its receipt is not built a second time.
async function printNewInvoice(result, actions) {
  const number = codeText(result?.receipt?.local_number ?? result?.document?.local_number ?? '');
  try {
    await printReceiptImage(result?.receipt);
    actions.toast(T.INVOICE_PREFIX + number + T.INVOICE_PRINTED);
  } catch {
    actions.toast(T.INVOICE_PREFIX + number + T.INVOICE_NOT_PRINTED, 'error');
  }
}

async function submitInvoice(actions) {
  if (uiState.busy || uiState.lines.length === 0) return;
  const method = PAYMENT_OPTIONS.some(([key]) => key === uiState.paymentMethod)
    ? uiState.paymentMethod
    : PAYMENT_OPTIONS[0][0];
  // The button shows at once that the invoice is being recorded.
  uiState.busy = true;
  actions.rerender();
  try {
    let result;
    try {
      result = await commands.createInvoice(uiState.lines, method);
    } catch (error) {
      // The lines stay so that the cashier can correct them.
      reportError(error, actions.toast);
      return;
    }
    uiState.lines = [];
    uiState.paymentMethod = PAYMENT_OPTIONS[0][0];
    await reloadLedgerAndStatus(actions);
    actions.rerender();
    await printNewInvoice(result, actions);
  } finally {
    uiState.busy = false;
    actions.rerender();
  }
}

export function bindQuickInvoice(root, actions) {
  root.querySelector('#line-form')?.addEventListener('submit', (event) => addLine(event, actions));
  for (const button of root.querySelectorAll('[data-remove-line]')) {
    button.addEventListener('click', () => {
      const index = Number(button.getAttribute('data-remove-line'));
      if (Number.isInteger(index) && index >= 0) uiState.lines.splice(index, 1);
      actions.rerender();
    });
  }
  root.querySelector('#submit-invoice')?.addEventListener('click', () => {
    submitInvoice(actions);
  });
  bindExpenseForm(root, actions);
}
