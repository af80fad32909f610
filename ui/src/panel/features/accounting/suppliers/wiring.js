// The events of the suppliers' body and of the supplier form. The search keeps its text as the
// user types, without a redraw, so focus and caret stay where they are (the form's fields keep
// their draft through the page's draft binder); Enter in the search (or its button) reloads the
// list. Buttons run
// the sub-section's actions, which redraw when they end.

import { onClick } from '../../../shared/dom.js';
import { bindSearch } from '../search_field.js';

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
  onClick(root, '#acc-supplier-save', () => suppliers.save());
}

export function bindSuppliers(suppliers, root) {
  bindList(suppliers, root);
  bindDialog(suppliers, root);
}
