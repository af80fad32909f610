// The events of the menu tab and of the menu item editor. Like every panel binder, each looks
// its controls up inside the root and skips what the current markup lacks. The editor's fields
// and the rows' prices keep their drafts through the page's draft binder, without a redraw, so
// the caret stays where it is.

import { requestRender, each, one, thenRender } from '../../shared/dom.js';
import { html } from '../../../core/html.js';
import { pictureRefusal, subcategorySuggestions, suggestionOptions } from './dialogs.js';

const indexOf = (element, name) => Number(element.getAttribute(name));

function bindRows(menu, root) {
  each(root, 'form[data-price-index]', (form) =>
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const field = form.elements.namedItem('price');
      // The typed text goes to the action, which refuses a price with a decimal point.
      const typed = field && typeof field.value === 'string' ? field.value : '';
      thenRender(root, () => menu.updatePrice(indexOf(form, 'data-price-index'), typed));
    }),
  );
  each(root, '[data-toggle-index]', (button) =>
    button.addEventListener('click', () => {
      thenRender(root, () => menu.toggle(indexOf(button, 'data-toggle-index')));
    }),
  );
  one(root, '#panel-add-menu-item', (button) =>
    button.addEventListener('click', () => {
      menu.open();
      requestRender(root);
    }),
  );
  each(root, '[data-edit-menu]', (button) =>
    button.addEventListener('click', () => {
      menu.open(indexOf(button, 'data-edit-menu'));
      requestRender(root);
    }),
  );
  each(root, '[data-delete-menu]', (button) =>
    button.addEventListener('click', () => {
      menu.remove(indexOf(button, 'data-delete-menu'));
      requestRender(root);
    }),
  );
  one(root, '#panel-menu-manage-search', (field) =>
    field.addEventListener('input', () => {
      menu.search = field.value;
      requestRender(root);
    }),
  );
}

// The subcategories offered follow the category being typed, without a redraw.
function refreshSubcategories(menu, root) {
  const list = root.querySelector('#panel-menu-subcategory-list');
  if (!list) return;
  list.innerHTML = String(
    html`${suggestionOptions(subcategorySuggestions(menu.manageItems, menu.draft.category))}`,
  );
}

function readDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result ?? ''));
    reader.onerror = () => reject(reader.error ?? new Error('read'));
    reader.readAsDataURL(file);
  });
}

// A chosen file: refused with its reason (the picker emptied, the draft as it was), or read
// into the draft of the editor it was chosen in and shown.
async function choosePicture(menu, root, input) {
  const panel = menu.panel;
  const file = input.files && input.files.length > 0 ? input.files[0] : null;
  if (!file) return;
  const refusal = pictureRefusal(file);
  if (refusal !== null) {
    input.value = '';
    panel.host?.toast?.(refusal, 'error');
    return;
  }
  const draft = menu.draft;
  let dataUrl;
  try {
    dataUrl = await readDataUrl(file);
  } catch (error) {
    input.value = '';
    panel.fail(error);
    return;
  }
  if (menu.draft !== draft || panel.modal !== 'menu-item') return;
  menu.setPicture(dataUrl, file.name, file.type);
  requestRender(root);
}

function bindEditor(menu, root) {
  if (menu.panel.modal !== 'menu-item' || !menu.draft) return;
  one(root, '#panel-menu-category', (field) =>
    field.addEventListener('input', () => refreshSubcategories(menu, root)),
  );
  one(root, '#panel-menu-image', (input) =>
    input.addEventListener('change', () => {
      choosePicture(menu, root, input).catch(() => {});
    }),
  );
  one(root, '#panel-menu-remove-image', (box) =>
    box.addEventListener('change', () => {
      menu.setPictureRemoval(box.checked);
      requestRender(root);
    }),
  );
  one(root, '#panel-save-menu-item', (button) =>
    button.addEventListener('click', () => {
      thenRender(root, () => menu.save(menu.draft.index));
    }),
  );
}

export function bindMenu(menu, root) {
  bindRows(menu, root);
  bindEditor(menu, root);
}
