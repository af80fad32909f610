// The order form's events: the customer fields, the custom item, the picker and the cart. The
// fields keep the form's draft through the page's draft binder, without a redraw, so the caret
// stays where it is; a change that alters what is drawn (the takeaway box, a tile, a product, a
// quantity) redraws at once.
// Each control is looked up inside the root and skipped when the current markup lacks it.

import { requestRender, each, one, onClickWithin } from '../../shared/dom.js';
import { bindKeptApart } from '../../../app/kept_apart_view.js';

const indexOf = (element, name) => Number(element.getAttribute(name));

// The search is the menu's, shared with the menu tab. The field is drawn anew at each keystroke:
// the new one takes the focus and the caret.
function searchInput(order, root, field) {
  order.panel.menu.search = field.value;
  // Another search shows its products from the first page.
  order.panel.pages.reset('menu-tree');
  const start = field.selectionStart;
  const end = field.selectionEnd;
  requestRender(root);
  const fresh = root.ownerDocument.getElementById('panel-menu-search');
  if (!fresh) return;
  fresh.focus({ preventScroll: true });
  if (typeof start === 'number' && typeof end === 'number') fresh.setSelectionRange(start, end);
}

// A refused custom item keeps its fields and puts the caret in the one the refusal is about; an
// added one puts it in the emptied title, where the next custom item is typed.
function addCustomItem(order, root) {
  const field = order.addCustomItem();
  requestRender(root);
  const id = field === null || field === 'name' ? 'panel-custom-name' : 'panel-custom-price';
  root.ownerDocument.getElementById(id)?.focus();
}

function bindFields(order, root) {
  one(root, '#panel-takeaway', (box) => box.addEventListener('change', () => requestRender(root)));
  one(root, '#panel-custom-price', (field) => {
    field.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      addCustomItem(order, root);
    });
  });
  one(root, '#panel-custom-add', (button) =>
    button.addEventListener('click', () => {
      addCustomItem(order, root);
    }),
  );
}

function bindPicker(order, root) {
  one(root, '#panel-menu-search', (field) =>
    field.addEventListener('input', () => {
      searchInput(order, root, field);
    }),
  );
  each(root, '[data-menu-category]', (tile) =>
    tile.addEventListener('click', () => {
      order.category = tile.getAttribute('data-menu-category');
      order.panel.pages.reset('menu-tree');
      requestRender(root);
    }),
  );
  // One listener for the whole product list, however long the menu.
  onClickWithin(root, '[data-scroll-key="order-menu-tree"]', [
    [
      '[data-add]',
      (button) => {
        // A product picked while the last order is on its way goes to the next one: the form
        // was emptied at the press, and what was sent never takes what is added since.
        order.addMenuProduct(
          button.getAttribute('data-add'),
          button.getAttribute('data-price') ?? 0,
        );
        requestRender(root);
      },
    ],
  ]);
}

// The submission redraws through the busy guard; its failures show their own toasts.
function bindCart(order, root) {
  const changes = [
    ['data-cart-inc', 'inc'],
    ['data-cart-dec', 'dec'],
    ['data-cart-remove', 'remove'],
  ];
  for (const [name, change] of changes) {
    each(root, `[${name}]`, (button) =>
      button.addEventListener('click', () => {
        order.changeCartLine(indexOf(button, name), change);
        requestRender(root);
      }),
    );
  }
  one(root, '#panel-submit-order', (button) =>
    button.addEventListener('click', () => {
      Promise.resolve(order.submit()).catch(() => {});
    }),
  );
  one(root, '#panel-cancel-edit', (button) =>
    button.addEventListener('click', () => {
      order.reset();
      requestRender(root);
    }),
  );
}

export function bindOrder(order, root) {
  bindFields(order, root);
  bindPicker(order, root);
  bindCart(order, root);
  bindKeptApart(root, () => requestRender(root));
}
