// The events of the purchase invoices' body and of their dialogs. The dialogs' own fields keep
// their drafts through the page's draft binder; an invoice line's fields write into their line
// as the user types, without a redraw, so focus and caret stay where they are, and a line's name
// is matched to a stock item. The invoice summary is redrawn in place, alone. Adding or removing a line redraws the dialog; buttons run
// the sub-section's actions.

import { each, one, onClick } from '../../../shared/dom.js';
import { emptyInvoiceLine, invoiceSummaryText, keepLineItem, matchLineItem } from './lines.js';

const indexOf = (element, attribute) => Number(element.getAttribute(attribute));

function bindList(purchases, root) {
  onClick(root, '[data-acc-inv-status]', (chip) =>
    purchases.chooseStatus(chip.getAttribute('data-acc-inv-status') ?? ''),
  );
  onClick(root, '[data-acc-invoice-new]', () => purchases.openInvoice());
  onClick(root, '[data-acc-invoice-detail]', (b) =>
    purchases.openDetail(b.getAttribute('data-acc-invoice-detail')),
  );
  onClick(root, '[data-acc-invoice-pay]', (b) =>
    purchases.openPayment(b.getAttribute('data-acc-invoice-pay')),
  );
  onClick(root, '[data-acc-invoice-delete]', () => purchases.deleteInvoice());
  onClick(root, '[data-acc-payment-delete]', (b) =>
    purchases.deletePayment(b.getAttribute('data-acc-payment-delete')),
  );
}

function redrawInvoiceSummary(purchases, root) {
  const summary = root.querySelector('#acc-inv-summary');
  if (!summary || !purchases.draft) return;
  const shown = invoiceSummaryText(purchases.draft);
  if (summary.textContent !== shown) summary.textContent = shown;
}

// The line's fields that a stock item match filled, written into the markup in place.
function showLineFields(root, index, line) {
  for (const name of ['unit', 'grams']) {
    const input = root.querySelector(`[data-acc-inv-field="${name}"][data-index="${index}"]`);
    if (input && input.value !== line[name]) input.value = line[name];
  }
}

function bindLineFields(purchases, root) {
  const draft = () => purchases.draft;
  each(root, '[data-acc-inv-field]', (input) => {
    const name = input.getAttribute('data-acc-inv-field');
    const line = () => draft()?.lines?.[indexOf(input, 'data-index')];
    input.addEventListener('input', () => {
      const target = line();
      if (!target) return;
      target[name] = input.value;
      // A renamed line lets go of a stock item it no longer names.
      if (name === 'name') keepLineItem(target, purchases.items);
      if (name === 'quantity' || name === 'unitPrice') redrawInvoiceSummary(purchases, root);
    });
    if (name !== 'name') return;
    input.addEventListener('change', () => {
      const target = line();
      if (!target) return;
      target.name = input.value;
      if (matchLineItem(target, purchases.items))
        showLineFields(root, input.getAttribute('data-index'), target);
    });
  });
}

function bindInvoiceDialog(purchases, root) {
  const panel = purchases.panel;
  if (panel.modal !== 'acc-invoice') return;
  const draft = () => purchases.draft;
  one(root, '#acc-inv-discount', (input) =>
    input.addEventListener('input', () => redrawInvoiceSummary(purchases, root)),
  );
  bindLineFields(purchases, root);
  onClick(root, '[data-acc-inv-add]', () => {
    if (!draft()) return;
    draft().lines.push(emptyInvoiceLine());
    panel.rerender();
  });
  onClick(root, '[data-acc-inv-remove]', (button) => {
    const lines = draft()?.lines;
    if (!Array.isArray(lines) || lines.length <= 1) return;
    lines.splice(indexOf(button, 'data-acc-inv-remove'), 1);
    panel.rerender();
  });
  onClick(root, '#acc-invoice-save', () => purchases.saveInvoice());
}

function bindPaymentDialog(purchases, root) {
  if (purchases.panel.modal !== 'acc-payment') return;
  onClick(root, '#acc-payment-save', () => purchases.savePayment());
}

// In this order: the list's buttons, then the dialogs'.
export function bindPurchases(purchases, root) {
  bindList(purchases, root);
  bindInvoiceDialog(purchases, root);
  bindPaymentDialog(purchases, root);
}
