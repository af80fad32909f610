// The events of the quick invoice (the order form's are the order feature's wiring). Like every
// panel binder, each looks its controls up inside the root and skips what the current markup
// lacks.

import { requestRender, each, one } from './shared/dom.js';

const indexOf = (element, name) => Number(element.getAttribute(name));

function bindQuickInvoice(panel, root) {
  one(root, '#panel-invoice-form', (form) => {
    // Each field writes into the typed form as the cashier types, without a redraw.
    form.addEventListener('input', (event) => {
      const field = event.target;
      if (!field?.name || !Object.hasOwn(panel.invoiceForm, field.name)) return;
      panel.invoiceForm = { ...panel.invoiceForm, [field.name]: field.value };
    });
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      if (!panel.addInvoiceLine()) return;
      requestRender(root);
      // The next item's name can be typed at once.
      root.ownerDocument.getElementById('panel-invoice-name')?.focus();
    });
  });
  each(root, '[data-invoice-remove]', (button) =>
    button.addEventListener('click', () => {
      panel.removeInvoiceLine(indexOf(button, 'data-invoice-remove'));
      requestRender(root);
    }),
  );
  // The chosen method survives redraws before the invoice is recorded.
  one(root, '#panel-invoice-payment', (select) =>
    select.addEventListener('change', () => {
      panel.invoicePayment = select.value;
    }),
  );
  one(root, '#panel-submit-invoice', (button) =>
    button.addEventListener('click', () => {
      const select = root.querySelector('#panel-invoice-payment');
      if (select) panel.invoicePayment = select.value;
      Promise.resolve(panel.submitInvoice()).catch(() => {});
    }),
  );
}

// The order entry's binders in the order they run.
export const ENTRY_BINDERS = [bindQuickInvoice];
