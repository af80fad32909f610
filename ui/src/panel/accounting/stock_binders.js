// The events of the stock pages (inventory, waste) and of their dialogs. The fields
// write into their filter or draft as the user types, without a redraw, so focus and caret stay
// where they are; the waste dialog's preview is redrawn in place, alone. Buttons run the
// controller's methods, which redraw when they end; a list's search or filter reloads its list.

import { one, onClick, run } from '../shared/dom.js';
import { wastePreviewText } from './waste.js';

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

function bindInventory(panel, root) {
  bindSearch(panel, root, 'acc-inv-search', 'accInventorySearch', 'inventory');
  onClick(root, '[data-acc-inv-search]', () => panel.accReload('inventory'));
  onClick(root, '[data-acc-inv-cat]', (chip) => {
    panel.accInventoryCategory = chip.getAttribute('data-acc-inv-cat') ?? '';
    return panel.accReload('inventory');
  });
  onClick(root, '[data-acc-item-new]', () => panel.accOpenItem(0));
  onClick(root, '[data-acc-item-edit]', (b) =>
    panel.accOpenItem(b.getAttribute('data-acc-item-edit')),
  );
  onClick(root, '[data-acc-item-delete]', (b) =>
    panel.accDeleteItem(b.getAttribute('data-acc-item-delete')),
  );
  onClick(root, '[data-acc-stock]', (b) =>
    panel.accOpenStock(
      b.getAttribute('data-acc-stock'),
      b.getAttribute('data-acc-stock-mode') || 'in',
    ),
  );
  onClick(root, '[data-acc-movements]', (b) =>
    panel.accLoadMovements(b.getAttribute('data-acc-movements')),
  );
}

function bindItemDialog(panel, root) {
  if (panel.modal !== 'acc-item') return;
  bindDraftFields(panel, root, 'accItemDraft', [
    ['acc-item-name', 'name'],
    ['acc-item-unit', 'unit'],
    ['acc-item-category', 'category'],
    ['acc-item-grams', 'grams'],
    ['acc-item-reorder', 'reorder'],
    ['acc-item-notes', 'notes'],
  ]);
  onClick(root, '#acc-item-save', () => panel.accSaveItem());
}

function bindStockDialog(panel, root) {
  if (panel.modal !== 'acc-stock') return;
  // The list's own stock buttons carry a mode too; only the dialog's segments switch it.
  onClick(root, '[data-modal-panel] [data-acc-stock-mode]', (segment) => {
    if (!panel.accStockDraft) return;
    panel.accStockDraft.mode = segment.getAttribute('data-acc-stock-mode') || 'in';
    panel.rerender();
  });
  bindDraftFields(panel, root, 'accStockDraft', [
    ['acc-stock-amount', 'amount'],
    ['acc-stock-price', 'price'],
    ['acc-stock-note', 'note'],
  ]);
  onClick(root, '#acc-stock-save', () => panel.accSaveStock());
}

// Redraws the waste dialog's preview and nothing else; an item that is no longer known leaves
// the preview as it was.
function redrawWastePreview(panel, root) {
  const preview = root.querySelector('#acc-waste-preview');
  if (!preview || !panel.accWasteDraft) return;
  const shown = wastePreviewText(panel, panel.accWasteDraft);
  if (shown !== null && preview.textContent !== shown) preview.textContent = shown;
}

function bindWaste(panel, root) {
  one(root, '#acc-waste-reason-filter', (select) => {
    select.addEventListener('change', () => {
      panel.accWasteFilter = { ...(panel.accWasteFilter ?? {}), reason: select.value };
    });
  });
  onClick(root, '[data-acc-waste-apply]', () => panel.accReload('waste'));
  onClick(root, '[data-acc-waste-new]', () => panel.accOpenWaste());
  onClick(root, '[data-acc-waste-delete]', (b) =>
    panel.accDeleteWaste(b.getAttribute('data-acc-waste-delete')),
  );
}

function bindWasteDialog(panel, root) {
  if (panel.modal !== 'acc-waste') return;
  one(root, '#acc-waste-item', (select) => {
    select.addEventListener('change', () => {
      if (!panel.accWasteDraft) return;
      const id = Number(select.value);
      panel.accWasteDraft.itemId = Number.isFinite(id) ? id : 0;
      redrawWastePreview(panel, root);
    });
  });
  one(root, '#acc-waste-qty', (input) => {
    input.addEventListener('input', () => {
      if (!panel.accWasteDraft) return;
      panel.accWasteDraft.qty = input.value;
      redrawWastePreview(panel, root);
    });
  });
  bindDraftFields(
    panel,
    root,
    'accWasteDraft',
    [
      ['acc-waste-note', 'note'],
      ['acc-waste-reason', 'reason'],
    ],
    ['input', 'change'],
  );
  onClick(root, '#acc-waste-save', () => panel.accSaveWaste());
}

// The stock pages' binders in the order they run.
export const ACC_STOCK_BINDERS = [
  bindInventory,
  bindItemDialog,
  bindStockDialog,
  bindWaste,
  bindWasteDialog,
];
