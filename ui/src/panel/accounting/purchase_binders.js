// The events of the purchase invoice and recipe pricing pages and of their dialogs. Fields write
// into their draft as the user types, without a redraw, so focus and caret stay where they are;
// the invoice summary and the recipe preview are redrawn in place, alone. Adding or removing a
// line or a recipe row redraws the dialog; buttons run the controller's methods.

import { emptyInvoiceLine, invoiceSummaryText, keepLineItem, matchLineItem } from './purchases.js';
import { emptyRecipeRow, pricingPreview } from './pricing.js';
import { each, one, onClick } from '../shared/dom.js';

const indexOf = (element, attribute) => Number(element.getAttribute(attribute));

function bindPurchases(panel, root) {
  onClick(root, '[data-acc-inv-status]', (chip) => {
    panel.accInvoiceStatus = chip.getAttribute('data-acc-inv-status') ?? '';
    return panel.accReload('purchases');
  });
  onClick(root, '[data-acc-invoice-new]', () => panel.accOpenInvoice());
  onClick(root, '[data-acc-invoice-detail]', (b) =>
    panel.accOpenInvoiceDetail(b.getAttribute('data-acc-invoice-detail')),
  );
  onClick(root, '[data-acc-invoice-pay]', (b) =>
    panel.accOpenPayment(b.getAttribute('data-acc-invoice-pay')),
  );
  onClick(root, '[data-acc-invoice-delete]', () => panel.accDeleteInvoice());
  onClick(root, '[data-acc-payment-delete]', (b) =>
    panel.accDeletePayment(b.getAttribute('data-acc-payment-delete')),
  );
}

function redrawInvoiceSummary(panel, root) {
  const summary = root.querySelector('#acc-inv-summary');
  if (!summary || !panel.accInvoiceDraft) return;
  const shown = invoiceSummaryText(panel.accInvoiceDraft);
  if (summary.textContent !== shown) summary.textContent = shown;
}

// The line's fields that a stock item match filled, written into the markup in place.
function showLineFields(root, index, line) {
  for (const name of ['unit', 'grams']) {
    const input = root.querySelector(`[data-acc-inv-field="${name}"][data-index="${index}"]`);
    if (input && input.value !== line[name]) input.value = line[name];
  }
}

function bindInvoiceDialog(panel, root) {
  if (panel.modal !== 'acc-invoice') return;
  const draft = () => panel.accInvoiceDraft;
  for (const [id, member] of [
    ['acc-inv-supplier', 'supplierId'],
    ['acc-inv-warehouse', 'warehouseId'],
  ]) {
    one(root, `#${id}`, (select) =>
      select.addEventListener('change', () => {
        if (draft()) draft()[member] = select.value;
      }),
    );
  }
  for (const [id, member] of [
    ['acc-inv-no', 'invoiceNo'],
    ['acc-inv-note', 'note'],
    ['acc-inv-discount', 'discount'],
  ]) {
    one(root, `#${id}`, (input) =>
      input.addEventListener('input', () => {
        if (!draft()) return;
        draft()[member] = input.value;
        if (member === 'discount') redrawInvoiceSummary(panel, root);
      }),
    );
  }
  each(root, '[data-acc-inv-field]', (input) => {
    const name = input.getAttribute('data-acc-inv-field');
    const line = () => draft()?.lines?.[indexOf(input, 'data-index')];
    input.addEventListener('input', () => {
      const target = line();
      if (!target) return;
      target[name] = input.value;
      // A renamed line lets go of a stock item it no longer names.
      if (name === 'name') keepLineItem(target, panel.accInvoiceItems);
      if (name === 'quantity' || name === 'unitPrice') redrawInvoiceSummary(panel, root);
    });
    if (name !== 'name') return;
    input.addEventListener('change', () => {
      const target = line();
      if (!target) return;
      target.name = input.value;
      if (matchLineItem(target, panel.accInvoiceItems))
        showLineFields(root, input.getAttribute('data-index'), target);
    });
  });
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
  onClick(root, '#acc-invoice-save', () => panel.accSaveInvoice());
}

function bindPaymentDialog(panel, root) {
  if (panel.modal !== 'acc-payment') return;
  for (const [id, member, type] of [
    ['acc-pay-amount', 'amount', 'input'],
    ['acc-pay-note', 'note', 'input'],
    ['acc-pay-method', 'method', 'change'],
  ]) {
    one(root, `#${id}`, (input) =>
      input.addEventListener(type, () => {
        if (panel.accPaymentDraft) panel.accPaymentDraft[member] = input.value;
      }),
    );
  }
  onClick(root, '#acc-payment-save', () => panel.accSavePayment());
}

function bindPricing(panel, root) {
  onClick(root, '[data-acc-pricing]', (b) =>
    panel.accOpenPricing(b.getAttribute('data-acc-pricing')),
  );
}

// Redraws the recipe preview and nothing else.
function redrawPricingPreview(panel, root) {
  const preview = root.querySelector('#acc-pricing-preview');
  if (!preview || !panel.accPricingDraft) return;
  const { text, bad } = pricingPreview(panel, panel.accPricingDraft);
  if (text !== null && preview.textContent !== text) preview.textContent = text;
  preview.classList.toggle('bad', bad);
}

function bindPricingDialog(panel, root) {
  if (panel.modal !== 'acc-pricing') return;
  const rows = () => panel.accPricingDraft?.rows;
  onClick(root, '[data-acc-pricing-auto]', (b) =>
    panel.accSetPricingMode(b.getAttribute('data-acc-pricing-auto') === '1'),
  );
  one(root, '#acc-pricing-profit', (input) =>
    input.addEventListener('input', () => {
      if (!panel.accPricingDraft) return;
      panel.accPricingDraft.profit = input.value;
      redrawPricingPreview(panel, root);
    }),
  );
  each(root, '[data-acc-pricing-item]', (select) =>
    select.addEventListener('change', () => {
      const row = rows()?.[indexOf(select, 'data-acc-pricing-item')];
      if (!row) return;
      const id = Number(select.value);
      row.itemId = Number.isFinite(id) ? id : 0;
      redrawPricingPreview(panel, root);
    }),
  );
  each(root, '[data-acc-pricing-grams]', (input) =>
    input.addEventListener('input', () => {
      const row = rows()?.[indexOf(input, 'data-acc-pricing-grams')];
      if (!row) return;
      row.grams = input.value;
      redrawPricingPreview(panel, root);
    }),
  );
  onClick(root, '[data-acc-pricing-add]', () => {
    if (!Array.isArray(rows())) return;
    rows().push(emptyRecipeRow());
    panel.rerender();
  });
  onClick(root, '[data-acc-pricing-remove]', (button) => {
    const list = rows();
    if (!Array.isArray(list) || list.length <= 1) return;
    list.splice(indexOf(button, 'data-acc-pricing-remove'), 1);
    panel.rerender();
  });
  onClick(root, '#acc-pricing-save', () => panel.accSavePricing());
}

// The purchase and pricing pages' binders in the order they run.
export const ACC_PURCHASE_BINDERS = [
  bindPurchases,
  bindInvoiceDialog,
  bindPaymentDialog,
  bindPricing,
  bindPricingDialog,
];
