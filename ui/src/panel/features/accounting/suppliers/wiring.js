// The events of the suppliers' body and of the supplier form. The search and the form's fields
// write into the search text and the draft as the user types, without a redraw, so focus and
// caret stay where they are; Enter in the search (or its button) reloads the list. Buttons run
// the sub-section's actions, which redraw when they end.

import { onClick } from '../../../shared/dom.js';
import { bindDraftFields, bindSearch } from '../draft_fields.js';

function bindList(suppliers, root) {
  const reload = () => suppliers.accounting.reload(suppliers.key);
  bindSearch(
    root,
    'acc-sup-search',
    (value) => {
      suppliers.search = value;
    },
    reload,
  );
  onClick(root, '[data-acc-sup-search]', reload);
  onClick(root, '[data-acc-sup-new]', () => suppliers.open(0));
  onClick(root, '[data-acc-sup-edit]', (b) => suppliers.open(b.getAttribute('data-acc-sup-edit')));
  onClick(root, '[data-acc-sup-delete]', (b) =>
    suppliers.remove(b.getAttribute('data-acc-sup-delete')),
  );
}

function bindDialog(suppliers, root) {
  if (suppliers.panel.modal !== 'acc-supplier') return;
  bindDraftFields(root, () => suppliers.draft, [
    ['acc-supplier-name', 'name'],
    ['acc-supplier-company', 'company'],
    ['acc-supplier-phone', 'phone'],
    ['acc-supplier-desc', 'description'],
  ]);
  onClick(root, '#acc-supplier-save', () => suppliers.save());
}

export function bindSuppliers(suppliers, root) {
  bindList(suppliers, root);
  bindDialog(suppliers, root);
}
