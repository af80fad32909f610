// The events of the suppliers' body and of the supplier form. The search and the form's fields
// write into the search text and the draft as the user types, without a redraw, so focus and
// caret stay where they are; Enter in the search (or its button) reloads the list. Buttons run
// the sub-section's actions, which redraw when they end.

import { one, onClick, run } from '../../../shared/dom.js';

// Each field of the supplier form: its id and the draft member it sets.
const DRAFT_FIELDS = [
  ['acc-supplier-name', 'name'],
  ['acc-supplier-company', 'company'],
  ['acc-supplier-phone', 'phone'],
  ['acc-supplier-desc', 'description'],
];

// The search field: typing keeps the text, Enter sends it (without the key's default action).
function bindSearch(suppliers, root) {
  one(root, '#acc-sup-search', (input) => {
    input.addEventListener('input', () => {
      suppliers.search = input.value;
    });
    input.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      run(() => suppliers.accounting.reload(suppliers.key));
    });
  });
}

function bindList(suppliers, root) {
  bindSearch(suppliers, root);
  onClick(root, '[data-acc-sup-search]', () => suppliers.accounting.reload(suppliers.key));
  onClick(root, '[data-acc-sup-new]', () => suppliers.open(0));
  onClick(root, '[data-acc-sup-edit]', (b) => suppliers.open(b.getAttribute('data-acc-sup-edit')));
  onClick(root, '[data-acc-sup-delete]', (b) =>
    suppliers.remove(b.getAttribute('data-acc-sup-delete')),
  );
}

function bindDialog(suppliers, root) {
  if (suppliers.panel.modal !== 'acc-supplier') return;
  for (const [id, member] of DRAFT_FIELDS) {
    one(root, `#${id}`, (input) => {
      input.addEventListener('input', () => {
        if (suppliers.draft) suppliers.draft[member] = input.value;
      });
    });
  }
  onClick(root, '#acc-supplier-save', () => suppliers.save());
}

export function bindSuppliers(suppliers, root) {
  bindList(suppliers, root);
  bindDialog(suppliers, root);
}
