// The quick-invoice tab: the line editor drawn from the session's `invoice` draft (its lines,
// the payment method and the line form's fields), the expense card beside it, and the tab's part of the one
// quick-invoice flow (invoice/): where its lines and payment live, its toasts through `actions`.
// The line reading, the list operations, the total and the record → print sequence are the
// flow's. The local tab shows while the register has no panel description, so mostly while the
// server does not answer: it does not sync after the print; the poll's heartbeat sends the
// queue as soon as the server answers.

import { uiState } from '../../app/state.js';
import { html, raw } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import { formatMoney } from '../../core/format.js';
import { listOf } from '../../core/values.js';
import { commands } from '../../core/commands.js';
import { reportError } from '../../core/errors.js';
import { submitOncePerClickSeries } from '../../core/forms.js';
import { declareDraft, resetDraft } from '../../app/drafts.js';
import { sendDrafts } from '../../app/sends.js';
import {
  bindKeptApart,
  entryFigures,
  keptApartLines,
  linesFigure,
} from '../../app/kept_apart_view.js';
import * as T from '../../core/texts/local_tabs.js';
import * as Q from '../../core/texts/quick_invoice.js';
import {
  INVOICE_PAYMENTS,
  emptyLineForm,
  invoicePayment,
  invoiceTotal,
  readInvoiceLine,
  withLine,
  withoutLine,
} from '../../invoice/lines.js';
import { invoiceLinesTable } from '../../invoice/lines_table.js';
import { recordInvoice } from '../../invoice/record.js';
import { blockedNotice, controlState, invoiceAllowed } from './gating.js';
import { expenseForm, bindExpenseForm } from './expense_form.js';

const invoice = declareDraft('invoice', {
  ...emptyLineForm(),
  payment_method: invoicePayment(null),
  lines: [],
});

function activeMenuNames() {
  const menu = Array.isArray(uiState.menu) ? uiState.menu : [];
  return menu.filter((item) => item?.is_active === true).map((item) => item.name);
}

// The line form's fields: the draft's member and the field's further attributes; each starts
// at the flow's empty form. The flow checks the line itself (an empty quantity is one), so no
// field is marked required.
const LINE_FIELDS = [
  ['name', raw(' list="menu-names" autocomplete="off"')],
  ['qty', raw(' inputmode="decimal"')],
  ['unit_price', raw(' inputmode="numeric"')],
  ['discount', raw(' inputmode="numeric"')],
];
const LINE_LABELS = [Q.LINE_NAME, Q.LINE_QTY, T.LINE_UNIT_PRICE, Q.LINE_DISCOUNT];

function lineField([name, more], index) {
  const id = `line-${name.replace('_', '-')}`;
  return html`
    <label>
      ${LINE_LABELS[index]}
      <input id="${id}" name="${name}" data-draft="invoice.${name}" value="${invoice[name]}"${more}>
    </label>
  `;
}

function lineForm() {
  const names = activeMenuNames().map((name) => html`<option value="${name}"></option>`);
  const [first, ...rest] = LINE_FIELDS.map(lineField);
  return html`
    <form id="line-form" class="line-form" novalidate>
      ${first}
      <datalist id="menu-names">${names}</datalist>
      ${rest}
      <button type="submit" class="secondary">${Q.LINE_ADD}</button>
    </form>
  `;
}

function paymentAndSubmit(lines) {
  // The chosen method survives redraws (a toast, the poll): an invoice must not fall back to
  // cash behind the cashier's back.
  const chosen = invoicePayment(invoice.payment_method);
  const options = INVOICE_PAYMENTS.map(
    ([key, label]) =>
      html`<option value="${key}"${key === chosen ? raw(' selected') : null}>${label}</option>`,
  );
  // While its invoice is being recorded the button stays pressable, marked busy: a press then is
  // told it waits, where a disabled button would take it without a word.
  const submitOff = uiState.busy
    ? raw(' aria-busy="true"')
    : lines.length === 0
      ? raw(' disabled')
      : null;
  return html`
    <div class="actions">
      <label class="inline">
        ${Q.PAYMENT_METHOD}
        <select name="payment_method" id="payment-method" data-draft="invoice.payment_method">${options}</select>
      </label>
      <button type="button" class="primary" id="submit-invoice"${submitOff}>
        ${icon('check', 18)}
        ${T.SUBMIT_INVOICE}
      </button>
    </div>
  `;
}

export function lineEditor() {
  const lines = invoice.lines;
  return html`
    <div class="line-editor">
      ${lineForm()}
      ${invoiceLinesTable(lines, { removeAttribute: 'data-remove-line', money: formatMoney })}
      <div class="total-row">
        <span>${Q.INVOICE_TOTAL}</span>
        <strong>${formatMoney(invoiceTotal(lines))}</strong>
      </div>
      ${paymentAndSubmit(lines)}
      ${keptApartLines('invoice')}
    </div>
  `;
}

export function quickInvoiceTab() {
  const editor = invoiceAllowed() ? lineEditor() : blockedNotice(T.INVOICE_BLOCKED);
  const expense =
    controlState('expense.create') === 'active' ? expenseForm() : blockedNotice(T.EXPENSE_BLOCKED);
  return html`
    <div class="grid-two">
      <section class="card">
        <div class="card-head">
          <h2>${T.QUICK_INVOICE_HEADING}</h2>
        </div>
        ${editor}
      </section>
      <section class="card">
        <h2>${T.EXPENSE_HEADING}</h2>
        ${expense}
      </section>
    </div>
  `;
}

// The expense card alone, for a register whose permit refuses the quick invoice.
export function expenseTab() {
  return html`<section class="card"><h2>${T.EXPENSE_HEADING}</h2>${expenseForm()}</section>`;
}

// The line form's texts as typed; a field the form lacks reads as empty.
function typedLine(form) {
  const value = (name) => {
    const field = form.elements.namedItem(name);
    return field && typeof field.value === 'string' ? field.value : '';
  };
  return Object.fromEntries(LINE_FIELDS.map(([name]) => [name, value(name)]));
}

// The menu the store holds now; the page's copy stays when it cannot be read.
async function reloadMenu() {
  try {
    const menu = await commands.menu();
    if (Array.isArray(menu)) uiState.menu = menu;
  } catch {
    // the page's copy is the last the store gave
  }
}

// A line typed without a price takes the menu's price as the page shows it (the poll keeps the
// page's menu on the store's), and is marked as priced from the menu: should a sync change that
// price before the invoice is recorded, the register refuses the record naming the new price. The line is
// added at once, so the next item can be typed straight away without a key being lost.
function addLine(event, actions) {
  event.preventDefault();
  const typed = typedLine(event.currentTarget);
  const menuPriced = typed.unit_price.trim() === '';
  const { line, refusal } = readInvoiceLine(typed, uiState.menu);
  if (!line) {
    actions.toast(refusal, 'error');
    return;
  }
  invoice.lines = withLine(invoice.lines, menuPriced ? { ...line, menu_price: true } : line);
  resetDraft(invoice, ...LINE_FIELDS.map(([name]) => name));
  actions.rerender();
  // The next item's name can be typed at once.
  document.getElementById('line-name')?.focus();
}

// A recorded invoice kept apart is named by its lines and its total.
const invoiceFigures = (sent) =>
  entryFigures(linesFigure(sent.lines), formatMoney(invoiceTotal(listOf(sent.lines))));

// The tab's side of the flow: its lines and payment in its draft, its toasts and redraws
// through `actions`, today's ledger and the status reloaded after the record.
function localSide(actions) {
  return {
    lines: () => invoice.lines,
    send: (action) =>
      sendDrafts(
        invoice,
        ['lines', 'payment_method'],
        ({ lines, payment_method: payment }) => action({ lines, payment }),
        { label: invoiceFigures },
      ),
    busy: () => uiState.busy,
    setBusy: (flag) => {
      uiState.busy = flag;
    },
    // A line refused for a price the menu has left is added again at the menu's price now.
    refused: async (error) => {
      reportError(error, actions.toast);
      await reloadMenu();
    },
    // Today's ledger, the status, the sync issues and the offline report; their failure is
    // reported on its own: the invoice is recorded whatever the lists show.
    reload: async () => {
      try {
        await actions.refreshLedger();
      } catch (error) {
        reportError(error, actions.toast);
      }
    },
    syncs: () => false,
    settled: () => {},
    rerender: actions.rerender,
    toast: actions.toast,
  };
}

export function bindQuickInvoice(root, actions) {
  const form = root.querySelector('#line-form');
  form?.addEventListener('submit', (event) => addLine(event, actions));
  submitOncePerClickSeries(form);
  for (const button of root.querySelectorAll('[data-remove-line]')) {
    button.addEventListener('click', () => {
      invoice.lines = withoutLine(invoice.lines, Number(button.getAttribute('data-remove-line')));
      actions.rerender();
    });
  }
  root.querySelector('#submit-invoice')?.addEventListener('click', () => {
    recordInvoice(localSide(actions)).catch(() => {});
  });
  bindExpenseForm(root, actions);
  bindKeptApart(root, actions.rerender);
}
