// The events of the inventory and of its dialogs. The search keeps its text as the user types,
// without a redraw (the dialogs' fields keep their drafts through the page's draft binder);
// buttons run the inventory's actions, which redraw when they end; the search and the category
// chips load the list again.

import { onClick, onClickWithin } from '../../../shared/dom.js';
import { bindSearch } from '../search_field.js';

function bindList(inventory, root) {
  // A new search or category shows its items from the first page.
  const reload = () => {
    inventory.panel.pages.reset('acc-inv');
    return inventory.accounting.reload(inventory.key);
  };
  bindSearch(
    root,
    'acc-inv-search',
    (typed) => {
      inventory.search = typed;
    },
    reload,
  );
  onClick(root, '[data-acc-inv-search]', reload);
  onClick(root, '[data-acc-inv-cat]', (chip) => {
    inventory.category = chip.getAttribute('data-acc-inv-cat') ?? '';
    return reload();
  });
  onClick(root, '[data-acc-item-new]', () => inventory.openItem(0));
  // The item cards' buttons, through one listener on their grid.
  onClickWithin(root, '.acc-inv-grid', [
    ['[data-acc-item-edit]', (b) => inventory.openItem(b.getAttribute('data-acc-item-edit'))],
    ['[data-acc-item-delete]', (b) => inventory.deleteItem(b.getAttribute('data-acc-item-delete'))],
    [
      '[data-acc-stock]',
      (b) =>
        inventory.openStock(
          b.getAttribute('data-acc-stock'),
          b.getAttribute('data-acc-stock-mode') || 'in',
        ),
    ],
    ['[data-acc-movements]', (b) => inventory.loadMovements(b.getAttribute('data-acc-movements'))],
  ]);
}

function bindItemDialog(inventory, root) {
  if (inventory.panel.modal !== 'acc-item') return;
  onClick(root, '#acc-item-save', () => inventory.saveItem());
}

function bindStockDialog(inventory, root) {
  if (inventory.panel.modal !== 'acc-stock') return;
  // The list's own stock buttons carry a mode too; only the dialog's segments switch it.
  onClick(root, '[data-modal-panel] [data-acc-stock-mode]', (segment) => {
    if (!inventory.stockDraft) return;
    inventory.stockDraft.mode = segment.getAttribute('data-acc-stock-mode') || 'in';
    inventory.panel.rerender();
  });
  onClick(root, '#acc-stock-save', () => inventory.saveStock());
}

// In this order: the list, then its dialogs.
export function bindInventory(inventory, root) {
  bindList(inventory, root);
  bindItemDialog(inventory, root);
  bindStockDialog(inventory, root);
}
