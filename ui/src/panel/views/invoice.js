// The quick invoice's tab: the line form (with the active menu items' names offered as
// suggestions), the line table with its total, the payment method and the record-and-print
// button, then the collapsible help card that says when to use it.

import { html, raw } from '../../core/html.js';
import { formatDecimal } from '../../core/format.js';
import { icon } from '../../core/icons.js';
import * as L from '../../core/texts/panel_layout.js';
import * as T from '../../core/texts/panel_entry.js';
import { renderCard } from '../shared/widgets.js';
import { moneyText } from '../shared/format.js';
import { activeMenuItems } from '../cart.js';
import { INVOICE_PAYMENTS, invoiceTotal, emptyInvoiceForm } from '../quick_invoice.js';
import { lineAmount } from '../../print/receipt_canvas.js';
import { cardHead } from '../shared/view_parts.js';
import { listOf } from '../../core/values.js';

// The line form draws what the cashier typed from the controller's `invoiceForm`.
function lineForm(panel) {
  const names = activeMenuItems(panel.salesMenu()).map(
    (item) => html`<option value="${item.name}"></option>`,
  );
  const typed = panel.invoiceForm ?? emptyInvoiceForm();
  return html`<form id="panel-invoice-form" class="line-form" novalidate><label>${T.LINE_NAME}<input id="panel-invoice-name" name="name" list="panel-invoice-names" autocomplete="off" value="${typed.name}"></label><datalist id="panel-invoice-names">${names}</datalist><label>${T.LINE_QTY}<input id="panel-invoice-qty" name="qty" inputmode="decimal" autocomplete="off" value="${typed.qty}"></label><label>${T.LINE_UNIT_PRICE}<input id="panel-invoice-price" name="unit_price" inputmode="numeric" autocomplete="off" value="${typed.unit_price}"></label><label>${T.LINE_DISCOUNT}<input id="panel-invoice-discount" name="discount" inputmode="numeric" autocomplete="off" value="${typed.discount}"></label><button type="submit" class="secondary">${icon('plus', 16)}${T.LINE_ADD}</button></form>`;
}

function lineRow(line, index) {
  return html`<tr><td>${line.name}</td><td>${formatDecimal(line.qty)}</td><td>${moneyText(lineAmount(line))}</td><td><button type="button" class="icon-btn" data-invoice-remove="${index}" title="${T.REMOVE}">${icon('close', 16)}</button></td></tr>`;
}

function lineTable(lines) {
  const rows =
    lines.length > 0
      ? lines.map(lineRow)
      : html`<tr><td colspan="4" class="empty">${T.NO_LINES}</td></tr>`;
  return html`<div class="table-wrap"><table class="lines"><thead><tr><th>${T.HEAD_ITEM}</th><th>${T.HEAD_QTY}</th><th>${T.HEAD_AMOUNT}</th><th></th></tr></thead><tbody>${rows}</tbody></table></div><div class="total-row"><span>${T.INVOICE_TOTAL}</span><strong>${moneyText(invoiceTotal(lines))}</strong></div>`;
}

function paymentAndSubmit(panel, lines) {
  const options = INVOICE_PAYMENTS.map(
    ([key, label]) =>
      html`<option value="${key}"${key === panel.invoicePayment ? raw(' selected') : null}>${label}</option>`,
  );
  const off = panel.busy || lines.length === 0 ? raw(' disabled') : null;
  return html`<div class="actions"><label class="inline">${T.PAYMENT_LABEL}<select id="panel-invoice-payment">${options}</select></label><button type="button" class="primary" id="panel-submit-invoice"${off}>${icon('check', 18)}${T.SUBMIT_INVOICE}</button></div>`;
}

export function renderInvoiceView(panel) {
  const lines = listOf(panel.invoiceLines);
  const helpBody = html`<p class="muted">${L.INVOICE_HELP_BODY}</p>`;
  const help = renderCard(panel, 'invoice-help', L.INVOICE_HELP_TITLE, helpBody);
  return html`<div class="panel-view-stack"><section class="card invoice-card">${cardHead(L.TAB_INVOICE)}<div class="line-editor">${lineForm(panel)}${lineTable(lines)}${paymentAndSubmit(panel, lines)}</div></section>${help}</div>`;
}
