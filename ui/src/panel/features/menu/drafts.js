// The menu's drafts and the identity of an item: the item editor's draft (a new item, or one
// opened from its row), and how an action aimed at an item by its position checks that the
// entry there is still that item. Pure functions over plain values.

import { amountFieldText, formatDecimal } from '../../../core/format.js';
import { isRecord, listOf, text } from '../../../core/values.js';

// The editor with nothing typed: a new item. `identity` ({id, name}) names the item an existing
// draft was opened from, for the check before its save.
export function emptyMenuDraft() {
  return {
    index: -1,
    name: '',
    price: '',
    category: '',
    subcategory: '',
    description: '',
    unit: '',
    packQuantity: '',
    cartonPacks: '',
    imageBase64: '',
    imageName: '',
    imageMime: '',
    removeImage: false,
    currentImageUrl: '',
    identity: null,
    opened: null,
  };
}

// The texts of an item the editor compares: what the manager changed is what differs from the
// texts it was opened with; what another device changed differs from the server's copy now.
export const EDITED_TEXTS = [
  'name',
  'price',
  'category',
  'subcategory',
  'description',
  'unit',
  'packQuantity',
  'cartonPacks',
];

export function textsOf(draft) {
  return Object.fromEntries(EDITED_TEXTS.map((member) => [member, draft[member]]));
}

// A count the editor starts with (a pack of 12.5, a carton of 4) in Persian digits, its point
// the Persian one, as every figure reads; a value that is no number stays as it is.
function countFieldText(value) {
  const shown = text(value).trim();
  if (shown === '' || !Number.isFinite(Number(shown))) return shown;
  return formatDecimal(Number(shown));
}

export function identityOf(item) {
  return { id: item?.id ?? null, name: text(item?.name) };
}

// The editor's draft for an existing item: its texts, no picture chosen, removal off.
export function menuDraftOf(item, index) {
  return {
    ...emptyMenuDraft(),
    index,
    name: text(item.name),
    price: amountFieldText(item.price),
    category: text(item.category),
    subcategory: text(item.subcategory),
    description: text(item.description),
    unit: text(item.unit),
    packQuantity: countFieldText(item.pack_quantity),
    cartonPacks: countFieldText(item.carton_packs),
    currentImageUrl: text(item.image_url),
    identity: identityOf(item),
  };
}

// An item's editor texts as the server holds it now.
export function serverTexts(item, index) {
  return textsOf(menuDraftOf(item, index));
}

// The editor's draft for an existing item, remembering the texts it was opened with.
export function openedDraftOf(item, index) {
  const draft = menuDraftOf(item, index);
  return { ...draft, opened: textsOf(draft) };
}

// The texts a save sends over the server's copy `now`: the manager's where she changed a text
// since `opened`, the server's elsewhere. {texts} or, when the server's copy changed a text she
// changed too (to another value), {clash: true}.
export function mergedTexts(draft, opened, now) {
  const texts = {};
  for (const member of EDITED_TEXTS) {
    const mine = draft[member] !== opened[member];
    const theirs = now[member] !== opened[member];
    if (mine && theirs && draft[member] !== now[member]) return { clash: true };
    texts[member] = mine ? draft[member] : now[member];
  }
  return { texts };
}

// Whether a list entry is still the item an action was aimed at.
export function sameItem(entry, identity) {
  if (!isRecord(entry) || identity === null) return false;
  // An item with an id is that item whatever it is called now: a rename is a field another
  // device changed. One without an id is known by its name.
  if (identity.id !== null) return (entry.id ?? null) === identity.id;
  return (entry.id ?? null) === null && text(entry.name) === identity.name;
}

// The position of the item in a list, or -1.
export function indexOfItem(list, identity) {
  return listOf(list).findIndex((entry) => sameItem(entry, identity));
}

// The key of an item's typed price: the item itself (id and name), not its position, which
// may change under the typed text when the list is reloaded.
export function priceKey(item) {
  return JSON.stringify([item?.id ?? null, text(item?.name)]);
}
