// The events of the supplier list and of the supplier form. The fields write into their search
// or draft as the user types, without a redraw, so focus and caret stay where they are. Buttons
// run the controller's methods, which redraw when they end; the search reloads the list.

import { one, onClick, run } from '../shared/dom.js';

// Each field of a dialog's draft: the field's id and the draft member it sets.
function bindDraftFields(panel, root, draftName, fields, events = ['input']) {
  for (const [id, member] of fields) {
    one(root, `#${id}`, (input) => {
      for (const type of events) {
        input.addEventListener(type, () => {
          if (panel[draftName]) panel[draftName][member] = input.value;
        });
      }
    });
  }
}

// A search field: typing keeps the text, Enter sends it (without the key's default action).
function bindSearch(panel, root, id, field, sub) {
  one(root, `#${id}`, (input) => {
    input.addEventListener('input', () => {
      panel[field] = input.value;
    });
    input.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      run(() => panel.accReload(sub));
    });
  });
}

function bindSuppliers(panel, root) {
  bindSearch(panel, root, 'acc-sup-search', 'accSupplierSearch', 'suppliers');
  onClick(root, '[data-acc-sup-search]', () => panel.accReload('suppliers'));
  onClick(root, '[data-acc-sup-new]', () => panel.accOpenSupplier(0));
  onClick(root, '[data-acc-sup-edit]', (b) =>
    panel.accOpenSupplier(b.getAttribute('data-acc-sup-edit')),
  );
  onClick(root, '[data-acc-sup-delete]', (b) =>
    panel.accDeleteSupplier(b.getAttribute('data-acc-sup-delete')),
  );
}

function bindSupplierDialog(panel, root) {
  if (panel.modal !== 'acc-supplier') return;
  bindDraftFields(panel, root, 'accSupplierDraft', [
    ['acc-supplier-name', 'name'],
    ['acc-supplier-company', 'company'],
    ['acc-supplier-phone', 'phone'],
    ['acc-supplier-desc', 'description'],
  ]);
  onClick(root, '#acc-supplier-save', () => panel.accSaveSupplier());
}

// The supplier binders in the order they run.
export const ACC_STOCK_BINDERS = [bindSuppliers, bindSupplierDialog];
