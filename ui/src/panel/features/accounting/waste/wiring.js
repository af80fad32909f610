// The events of the waste list and of the waste dialog. The reason filter and the dialog's
// fields write into the filter or the draft without a redraw; the dialog's preview is redrawn in
// place, alone, as the item or the amount changes. Buttons run the waste's actions, which redraw
// when they end; "apply" loads the list under the filter.

import { one, onClick } from '../../../shared/dom.js';
import { bindDraftFields } from '../draft_fields.js';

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
    select.addEventListener('change', () => {
      if (!waste.draft) return;
      const id = Number(select.value);
      waste.draft.itemId = Number.isFinite(id) ? id : 0;
      redrawPreview(waste, root);
    });
  });
  one(root, '#acc-waste-qty', (input) => {
    input.addEventListener('input', () => {
      if (!waste.draft) return;
      waste.draft.qty = input.value;
      redrawPreview(waste, root);
    });
  });
  bindDraftFields(
    root,
    () => waste.draft,
    [
      ['acc-waste-note', 'note'],
      ['acc-waste-reason', 'reason'],
    ],
    ['input', 'change'],
  );
  onClick(root, '#acc-waste-save', () => waste.saveWaste());
}

// In this order: the list, then its dialog.
export function bindWaste(waste, root) {
  bindList(waste, root);
  bindDialog(waste, root);
}
