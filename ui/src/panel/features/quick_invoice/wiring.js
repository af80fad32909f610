// The quick invoice's events. The fields and the payment method keep the tab's draft through the
// page's draft binder, without a redraw, so the chosen method survives redraws before the
// invoice is recorded; an added line starts the form again with the name field focused.

import { submitOncePerClickSeries } from '../../../core/forms.js';
import { requestRender, each, one } from '../../shared/dom.js';
import { bindKeptApart } from '../../../app/kept_apart_view.js';

export function bindQuickInvoice(invoice, root) {
  one(root, '#panel-invoice-form', (form) => {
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
  one(root, '#panel-submit-invoice', (button) =>
    button.addEventListener('click', () => {
      Promise.resolve(invoice.submit()).catch(() => {});
    }),
  );
  bindKeptApart(root, () => requestRender(root));
}
