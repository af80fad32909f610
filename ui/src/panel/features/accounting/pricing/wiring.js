// The events of the recipe pricing's body and of the recipe dialog. The rows write into the
// draft as the user types, without a redraw, so focus and caret stay where they are (the profit
// keeps its member through the page's draft binder); the preview is redrawn in place, alone. Adding or removing a row redraws the dialog;
// buttons run the sub-section's actions.

import { each, one, onClick } from '../../../shared/dom.js';
import { pricingPreview } from './preview.js';
import { emptyRecipeRow } from './recipe.js';

const indexOf = (element, attribute) => Number(element.getAttribute(attribute));

// Redraws the recipe preview and nothing else.
function redrawPreview(pricing, root) {
  const preview = root.querySelector('#acc-pricing-preview');
  if (!preview || !pricing.draft) return;
  const { text, bad } = pricingPreview(pricing, pricing.draft);
  if (text !== null && preview.textContent !== text) preview.textContent = text;
  preview.classList.toggle('bad', bad);
}

function bindRows(pricing, root) {
  const rows = () => pricing.draft?.rows;
  each(root, '[data-acc-pricing-item]', (select) =>
    select.addEventListener('change', () => {
      const row = rows()?.[indexOf(select, 'data-acc-pricing-item')];
      if (!row) return;
      const id = Number(select.value);
      row.itemId = Number.isFinite(id) ? id : 0;
      redrawPreview(pricing, root);
    }),
  );
  each(root, '[data-acc-pricing-grams]', (input) =>
    input.addEventListener('input', () => {
      const row = rows()?.[indexOf(input, 'data-acc-pricing-grams')];
      if (!row) return;
      row.grams = input.value;
      redrawPreview(pricing, root);
    }),
  );
  onClick(root, '[data-acc-pricing-add]', () => {
    if (!Array.isArray(rows())) return;
    rows().push(emptyRecipeRow());
    pricing.panel.rerender();
  });
  onClick(root, '[data-acc-pricing-remove]', (button) => {
    const list = rows();
    if (!Array.isArray(list) || list.length <= 1) return;
    list.splice(indexOf(button, 'data-acc-pricing-remove'), 1);
    pricing.panel.rerender();
  });
}

function bindDialog(pricing, root) {
  if (pricing.panel.modal !== 'acc-pricing') return;
  onClick(root, '[data-acc-pricing-auto]', (b) =>
    pricing.setMode(b.getAttribute('data-acc-pricing-auto') === '1'),
  );
  one(root, '#acc-pricing-profit', (input) =>
    input.addEventListener('input', () => redrawPreview(pricing, root)),
  );
  bindRows(pricing, root);
  onClick(root, '#acc-pricing-save', () => pricing.save());
}

export function bindPricing(pricing, root) {
  onClick(root, '[data-acc-pricing]', (b) => pricing.open(b.getAttribute('data-acc-pricing')));
  bindDialog(pricing, root);
}
