// The events of the waste list and of the waste dialog. The reason filter writes into the filter
// without a redraw (the dialog's fields keep their draft through the page's draft binder); the
// dialog's preview is redrawn in place, alone, as the item or the amount changes. Buttons run the waste's actions, which redraw
// when they end; "apply" loads the list under the filter.

import { one, onClick } from '../../../shared/dom.js';

function bindList(waste, root) {
  one(root, '#acc-waste-reason-filter', (select) => {
    select.addEventListener('change', () => {
      waste.filter = { ...(waste.filter ?? {}), reason: select.value };
    });
  });
  onClick(root, '[data-acc-waste-apply]', () => waste.accounting.reload(waste.key));
  onClick(root, '[data-acc-waste-new]', () => waste.openWaste());
  onClick(root, '[data-acc-waste-delete]', (b) =>
    waste.deleteWaste(b.getAttribute('data-acc-waste-delete')),
  );
}

// Redraws the waste dialog's preview and nothing else; an item that is no longer known leaves
// the preview as it was.
function redrawPreview(waste, root) {
  const preview = root.querySelector('#acc-waste-preview');
  if (!preview || !waste.draft) return;
  const shown = waste.previewText(waste.draft);
  if (shown !== null && preview.textContent !== shown) preview.textContent = shown;
}

function bindDialog(waste, root) {
  if (waste.panel.modal !== 'acc-waste') return;
  one(root, '#acc-waste-item', (select) => {
    select.addEventListener('change', () => redrawPreview(waste, root));
  });
  one(root, '#acc-waste-qty', (input) => {
    input.addEventListener('input', () => redrawPreview(waste, root));
  });
  onClick(root, '#acc-waste-save', () => waste.saveWaste());
}

// In this order: the list, then its dialog.
export function bindWaste(waste, root) {
  bindList(waste, root);
  bindDialog(waste, root);
}
