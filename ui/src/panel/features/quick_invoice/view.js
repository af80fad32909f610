// The quick invoice's tab: the line form (with the active menu items' names offered as
// suggestions), the line table with its total, the payment method and the record-and-print
// button, or why this register records none; then the collapsible help card that says when to
// use it.

import { html, raw } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import * as L from '../../../core/texts/panel_layout.js';
import * as T from '../../../core/texts/panel_entry.js';
import * as Q from '../../../core/texts/quick_invoice.js';
import { renderCard } from '../../shared/widgets.js';
import { moneyText } from '../../shared/format.js';
import { activeMenuItems } from '../../shared/menu_items.js';
import { INVOICE_PAYMENTS, invoicePayment, invoiceTotal } from '../../../invoice/lines.js';
import { cardHead } from '../../shared/view_parts.js';
import { invoiceLinesTable } from '../../../invoice/lines_table.js';
import { listOf } from '../../../core/values.js';
import { keptApartLines } from '../../../app/kept_apart_view.js';
import { registerRecordsInvoices } from '../../../screens/local_tabs/gating.js';

// The line form draws what the cashier typed, kept in the tab's draft.
function lineForm(invoice) {
  const names = activeMenuItems(invoice.panel.salesMenu()).map(
    (item) => html`<option value="${item.name}"></option>`,
  );
  const typed = invoice.form;
  return html`
    <form id="panel-invoice-form" class="line-form" novalidate>
      <label>
        ${Q.LINE_NAME}
        <input
          id="panel-invoice-name"
          name="name"
          data-draft="panelInvoice.name"
          list="panel-invoice-names"
          autocomplete="off"
          value="${typed.name}"
        >
      </label>
      <datalist id="panel-invoice-names">${names}</datalist>
      <label>
        ${Q.LINE_QTY}
        <input
          id="panel-invoice-qty"
          name="qty"
          data-draft="panelInvoice.qty"
          inputmode="decimal"
          autocomplete="off"
          value="${typed.qty}"
        >
      </label>
      <label>
        ${T.LINE_UNIT_PRICE}
        <input
          id="panel-invoice-price"
          name="unit_price"
          data-draft="panelInvoice.unit_price"
          inputmode="numeric"
          autocomplete="off"
          value="${typed.unit_price}"
        >
      </label>
      <label>
        ${Q.LINE_DISCOUNT}
        <input
          id="panel-invoice-discount"
          name="discount"
          data-draft="panelInvoice.discount"
          inputmode="numeric"
          autocomplete="off"
          value="${typed.discount}"
        >
      </label>
      <button type="submit" class="secondary">${icon('plus', 16)}${Q.LINE_ADD}</button>
    </form>
  `;
}

function lineTable(lines) {
  const table = invoiceLinesTable(lines, {
    removeAttribute: 'data-invoice-remove',
    money: moneyText,
  });
  return html`
    ${table}
    <div class="total-row">
      <span>${Q.INVOICE_TOTAL}</span>
      <strong>${moneyText(invoiceTotal(lines))}</strong>
    </div>
  `;
}

function paymentAndSubmit(invoice, lines) {
  const chosen = invoicePayment(invoice.payment);
  const options = INVOICE_PAYMENTS.map(
    ([key, label]) =>
      html`<option value="${key}"${key === chosen ? raw(' selected') : null}>${label}</option>`,
  );
  // While its invoice is being recorded the button stays pressable, marked busy: a press then is
  // told it waits, where a disabled button would take it without a word.
  const off =
    invoice.busy === true ? raw(' aria-busy="true"') : lines.length === 0 ? raw(' disabled') : null;
  return html`
    <div class="actions">
      <label class="inline">
        ${Q.PAYMENT_METHOD}
        <select id="panel-invoice-payment" data-draft="panelInvoice.payment">${options}</select>
      </label>
      <button type="button" class="primary" id="panel-submit-invoice"${off}>
        ${icon('check', 18)}${T.SUBMIT_INVOICE}
      </button>
    </div>
  `;
}

// A register that records no quick invoice (its permit is for food-service orders, whose sales
// are orders) says why in place of the form, which would only be refused.
function notRecorded() {
  return html`<div class="blocked">${icon('alert-circle', 18)}<span>${T.INVOICE_NOT_ON_REGISTER}</span></div>`;
}

export function renderInvoiceView(invoice) {
  const panel = invoice.panel;
  const lines = listOf(invoice.lines);
  const editor = registerRecordsInvoices()
    ? html`${lineForm(invoice)}${lineTable(lines)}${paymentAndSubmit(invoice, lines)}
        ${keptApartLines('panelInvoice')}`
    : notRecorded();
  const helpBody = html`<p class="muted">${L.INVOICE_HELP_BODY}</p>`;
  const help = renderCard(panel, 'invoice-help', L.INVOICE_HELP_TITLE, helpBody);
  return html`
    <div class="panel-view-stack">
      <section class="card invoice-card">
        ${cardHead(L.TAB_INVOICE)}
        <div class="line-editor">${editor}</div>
      </section>
      ${help}
    </div>
  `;
}
