// The quick invoice's events. Each field writes into the typed form as the cashier types,
// without a redraw; an added line starts the form again with the name field focused; the chosen
// payment method survives redraws before the invoice is recorded.

import { submitOncePerClickSeries } from '../../../core/forms.js';
import { requestRender, each, one } from '../../shared/dom.js';

export function bindQuickInvoice(invoice, root) {
  one(root, '#panel-invoice-form', (form) => {
    form.addEventListener('input', (event) => {
      const field = event.target;
      if (!field?.name || !Object.hasOwn(invoice.form, field.name)) return;
      invoice.form = { ...invoice.form, [field.name]: field.value };
    });
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      if (!invoice.addLine()) return;
      requestRender(root);
      // The next item's name can be typed at once.
      root.ownerDocument.getElementById('panel-invoice-name')?.focus();
    });
    submitOncePerClickSeries(form);
  });
  each(root, '[data-invoice-remove]', (button) =>
    button.addEventListener('click', () => {
      invoice.removeLine(Number(button.getAttribute('data-invoice-remove')));
      requestRender(root);
    }),
  );
  one(root, '#panel-invoice-payment', (select) =>
    select.addEventListener('change', () => {
      invoice.payment = select.value;
    }),
  );
  one(root, '#panel-submit-invoice', (button) =>
    button.addEventListener('click', () => {
      const select = root.querySelector('#panel-invoice-payment');
      if (select) invoice.payment = select.value;
      Promise.resolve(invoice.submit()).catch(() => {});
    }),
  );
}
