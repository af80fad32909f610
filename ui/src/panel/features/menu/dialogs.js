// The menu item editor ("menu-item" dialog): the item's texts, its unit with pack and carton
// counts, and an optional picture. The fields carry fixed ids that the wiring copies into the
// feature's `draft`; the picture is checked here (size and media type) before the wiring reads
// it. Every value, the picture's data URL included, passes through `html`. The draft outlives
// the dialog: it is replaced as the editor opens.

import { html, raw } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import * as T from '../../../core/texts/panel_menu.js';
import { modalFrame } from '../../shared/dialog_frame.js';
import { listOf, text } from '../../../core/values.js';

export const MAX_PICTURE_BYTES = 5 * 1024 * 1024;
export const PICTURE_TYPES = Object.freeze(['image/jpeg', 'image/png', 'image/webp', 'image/gif']);

// Why a chosen file cannot be the item's picture, or null when it can.
export function pictureRefusal(file) {
  if (!(Number(file?.size) <= MAX_PICTURE_BYTES)) return T.PICTURE_TOO_BIG;
  if (!PICTURE_TYPES.includes(text(file?.type))) return T.PICTURE_WRONG_TYPE;
  return null;
}

// The window's content policy loads pictures from data URLs (and the page's own files, which
// hold no menu pictures): a picture kept anywhere else is not drawn at all rather than drawn
// as a blocked image.
export function drawablePicture(url) {
  return /^data:image\/(jpeg|png|webp|gif);base64,/i.test(text(url)) ? text(url) : '';
}

// The distinct non-empty trimmed values of `pick` over the management list, in order.
function distinct(items, pick) {
  const out = [];
  for (const item of listOf(items)) {
    const value = text(pick(item)).trim();
    if (value !== '' && !out.includes(value)) out.push(value);
  }
  return out;
}

export function categorySuggestions(manageItems) {
  return distinct(manageItems, (item) => item?.category);
}

// The subcategories already used under the category typed so far.
export function subcategorySuggestions(manageItems, category) {
  const wanted = text(category).trim();
  return distinct(
    listOf(manageItems).filter((item) => text(item?.category).trim() === wanted),
    (item) => item?.subcategory,
  );
}

export function suggestionOptions(values) {
  return values.map((value) => html`<option value="${value}"></option>`);
}

// A labelled text field; `options`: maxlength, placeholder, inputmode and `list`, the
// suggestions offered in a datalist beside it.
// A text field of the editor, keeping the draft's member `member`.
function textField(label, id, member, value, options = {}) {
  const { maxlength = 0, placeholder = '', inputmode = '', list = null } = options;
  const listId = `${id}-list`;
  return html`
    <label>
      ${label}
      <input
        id="${id}"
        data-draft="menuItem.${member}"
        value="${value}"
        autocomplete="off"
        ${maxlength > 0 ? html`maxlength="${maxlength}"` : null}
        ${placeholder ? html`placeholder="${placeholder}"` : null}
        ${inputmode ? html`inputmode="${inputmode}"` : null}
        ${list ? html`list="${listId}"` : null}
      >
      ${list ? html`<datalist id="${listId}">${list}</datalist>` : null}
    </label>
  `;
}

// The picture chosen now, else the item's current one unless its removal is ticked.
function shownPicture(draft, existing) {
  const chosen = drawablePicture(draft.imageBase64);
  if (chosen !== '') {
    return html`
      <div class="menu-image-preview">
        <img src="${chosen}" alt="${T.PICTURE_PREVIEW}">
      </div>
    `;
  }
  const current =
    existing && draft.removeImage !== true ? drawablePicture(draft.currentImageUrl) : '';
  if (current === '') return null;
  return html`
    <div class="menu-image-current">
      <img src="${current}" alt="${T.PICTURE_CURRENT}">
    </div>
  `;
}

function pictureRemoval(draft, existing) {
  if (!existing || text(draft.currentImageUrl) === '') return null;
  return html`
    <label class="menu-image-remove">
      <input
        type="checkbox"
        id="panel-menu-remove-image"
        ${draft.removeImage === true ? raw('checked') : null}
      >
      <span>${T.PICTURE_REMOVE}</span>
    </label>
  `;
}

function pictureBlock(draft, existing) {
  const name = text(draft.imageName) || T.PICTURE_NONE;
  return html`
    <div class="menu-picture-field">
      <span class="menu-picture-caption">${T.PICTURE}</span>
      <div class="file-field">
        <input type="file" id="panel-menu-image" accept="${PICTURE_TYPES.join(',')}">
        <label class="file-btn" for="panel-menu-image">
          ${icon('camera', 16)}
          <span>${T.PICTURE_CHOOSE}</span>
        </label>
        <span id="panel-menu-image-name" class="file-name">${name}</span>
      </div>
    </div>
    ${shownPicture(draft, existing)}
    ${pictureRemoval(draft, existing)}
  `;
}

function editorContent(menu, draft, existing) {
  const manage = menu.manageItems;
  return html`
    <div class="form-row">
      ${textField(T.CATEGORY, 'panel-menu-category', 'category', draft.category, {
        maxlength: 100,
        placeholder: T.CATEGORY_PLACEHOLDER,
        list: suggestionOptions(categorySuggestions(manage)),
      })}
      ${textField(T.SUBCATEGORY, 'panel-menu-subcategory', 'subcategory', draft.subcategory, {
        maxlength: 100,
        placeholder: T.SUBCATEGORY_PLACEHOLDER,
        list: suggestionOptions(subcategorySuggestions(manage, draft.category)),
      })}
    </div>
    <div class="form-row">
      ${textField(T.NAME, 'panel-menu-name', 'name', draft.name, { maxlength: 160 })}
      ${textField(T.PRICE, 'panel-menu-price', 'price', draft.price, { inputmode: 'numeric' })}
    </div>
    <div class="form-row">
      ${textField(T.UNIT, 'panel-menu-unit', 'unit', draft.unit, {
        maxlength: 24,
        placeholder: T.UNIT_PLACEHOLDER,
      })}
      ${textField(T.PACK, 'panel-menu-pack', 'packQuantity', draft.packQuantity, {
        placeholder: T.OPTIONAL,
        inputmode: 'decimal',
      })}
      ${textField(T.CARTON, 'panel-menu-carton', 'cartonPacks', draft.cartonPacks, {
        placeholder: T.OPTIONAL,
        inputmode: 'decimal',
      })}
    </div>
    <label>
      ${T.DESCRIPTION}
      <textarea
        id="panel-menu-description"
        data-draft="menuItem.description"
        rows="3"
        maxlength="2000"
      >${draft.description}</textarea>
    </label>
    ${pictureBlock(draft, existing)}
    <p class="muted menu-editor-note">${T.PICTURE_NOTE}</p>
  `;
}

export function menuItemDialog(menu, draft) {
  const existing = Number.isInteger(draft.index) && draft.index >= 0;
  const busy = menu.panel.busy === true ? raw('disabled') : null;
  return modalFrame({
    title: existing ? T.EDITOR_TITLE_EDIT : T.EDITOR_TITLE_ADD,
    content: editorContent(menu, draft, existing),
    actions: [
      html`
        <button type="button" class="primary" id="panel-save-menu-item" ${busy}>
          ${existing ? T.SAVE_EDIT : T.SAVE_ADD}
        </button>
      `,
    ],
    wide: true,
  });
}

// The menu's dialogs for the modal layer.
export const MENU_DIALOGS = [
  { key: 'menu-item', draft: (menu) => menu.draft, draw: menuItemDialog },
];
