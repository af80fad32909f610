// The events of the order form and of the quick invoice. Like every panel binder, each looks
// its controls up inside the root and skips what the current markup lacks.

import { requestRender, each, one } from './shared/dom.js';

const indexOf = (element, name) => Number(element.getAttribute(name));

// The search field is drawn anew at each keystroke: the new one takes the focus and the caret.
function searchInput(panel, root, field) {
  panel.menuSearch = field.value;
  const start = field.selectionStart;
  const end = field.selectionEnd;
  requestRender(root);
  const fresh = root.ownerDocument.getElementById('panel-menu-search');
  if (!fresh) return;
  fresh.focus({ preventScroll: true });
  if (typeof start === 'number' && typeof end === 'number') fresh.setSelectionRange(start, end);
}

function addCustomItem(panel, root) {
  const field = panel.addCustomItem();
  requestRender(root);
  if (field === null) return;
  const id = field === 'name' ? 'panel-custom-name' : 'panel-custom-price';
  root.ownerDocument.getElementById(id)?.focus();
}

function bindOrderFields(panel, root) {
  one(root, '#panel-phone', (field) =>
    field.addEventListener('input', () => {
      panel.phone = field.value;
    }),
  );
  one(root, '#panel-table', (field) =>
    field.addEventListener('input', () => {
      panel.table = field.value;
    }),
  );
  one(root, '#panel-takeaway', (box) =>
    box.addEventListener('change', () => {
      panel.takeaway = box.checked;
      requestRender(root);
    }),
  );
  one(root, '#panel-custom-name', (field) =>
    field.addEventListener('input', () => {
      panel.customItemName = field.value;
    }),
  );
  one(root, '#panel-custom-price', (field) => {
    field.addEventListener('input', () => {
      panel.customItemPrice = field.value;
    });
    field.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      addCustomItem(panel, root);
    });
  });
  one(root, '#panel-custom-add', (button) =>
    button.addEventListener('click', () => {
      addCustomItem(panel, root);
    }),
  );
}

function bindOrderPicker(panel, root) {
  one(root, '#panel-menu-search', (field) =>
    field.addEventListener('input', () => {
      searchInput(panel, root, field);
    }),
  );
  each(root, '[data-menu-category]', (tile) =>
    tile.addEventListener('click', () => {
      panel.menuCategory = tile.getAttribute('data-menu-category');
      requestRender(root);
    }),
  );
  each(root, '[data-add]', (button) =>
    button.addEventListener('click', () => {
      panel.addMenuProduct(button.getAttribute('data-add'), button.getAttribute('data-price') ?? 0);
      requestRender(root);
    }),
  );
}

function bindOrderCart(panel, root) {
  const changes = [
    ['data-cart-inc', 'inc'],
    ['data-cart-dec', 'dec'],
    ['data-cart-remove', 'remove'],
  ];
  for (const [name, change] of changes) {
    each(root, `[${name}]`, (button) =>
      button.addEventListener('click', () => {
        panel.changeCartLine(indexOf(button, name), change);
        requestRender(root);
      }),
    );
  }
  one(root, '#panel-submit-order', (button) =>
    button.addEventListener('click', () => {
      Promise.resolve(panel.submitOrder?.()).catch(() => {});
    }),
  );
  one(root, '#panel-cancel-edit', (button) =>
    button.addEventListener('click', () => {
      panel.resetOrder();
      requestRender(root);
    }),
  );
}

// The order entry's binders in the order they run.
export const ENTRY_BINDERS = [bindOrderFields, bindOrderPicker, bindOrderCart];
