// The events of the order form and of the quick invoice. Like every panel binder, each looks
// its controls up inside the root and skips what the current markup lacks.

import { requestRender, each, one } from './shared/dom.js';

const indexOf = (element, name) => Number(element.getAttribute(name));

// The search field is drawn anew at each keystroke: the new one takes the focus and the caret.
function searchInput(panel, root, field) {
  panel.menu.search = field.value;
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
      panel.menu.category = tile.getAttribute('data-menu-category');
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

function bindQuickInvoice(panel, root) {
  one(root, '#panel-invoice-form', (form) => {
    // Each field writes into the typed form as the cashier types, without a redraw.
    form.addEventListener('input', (event) => {
      const field = event.target;
      if (!field?.name || !Object.hasOwn(panel.invoiceForm, field.name)) return;
      panel.invoiceForm = { ...panel.invoiceForm, [field.name]: field.value };
    });
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      if (!panel.addInvoiceLine()) return;
      requestRender(root);
      // The next item's name can be typed at once.
      root.ownerDocument.getElementById('panel-invoice-name')?.focus();
    });
  });
  each(root, '[data-invoice-remove]', (button) =>
    button.addEventListener('click', () => {
      panel.removeInvoiceLine(indexOf(button, 'data-invoice-remove'));
      requestRender(root);
    }),
  );
  // The chosen method survives redraws before the invoice is recorded.
  one(root, '#panel-invoice-payment', (select) =>
    select.addEventListener('change', () => {
      panel.invoicePayment = select.value;
    }),
  );
  one(root, '#panel-submit-invoice', (button) =>
    button.addEventListener('click', () => {
      const select = root.querySelector('#panel-invoice-payment');
      if (select) panel.invoicePayment = select.value;
      Promise.resolve(panel.submitInvoice()).catch(() => {});
    }),
  );
}

// The order entry's binders in the order they run.
export const ENTRY_BINDERS = [bindOrderFields, bindOrderPicker, bindOrderCart, bindQuickInvoice];
