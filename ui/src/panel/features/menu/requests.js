// The menu's server paths. The management paths name the business, and every change addresses
// its item by its position in the list the menu tab shows (`MenuFeature.list()`), the server's
// own contract, and names it by its id beside the position (`item_id`), so that a list another
// device reordered since it was read can never turn the change onto another item: the server
// refuses a position that no longer holds the item named.

import { request, formRequest, readList } from '../../shared/relay.js';
import { wholeFrom } from '../../shared/amounts.js';
import { text } from '../../../core/values.js';
import { asciiDigits } from '../../../core/digits.js';

const trimmed = (value) => text(value).trim();

// The body of /menu/add and /menu/update. `values` holds the editor's texts: name, price,
// category, subcategory, description, unit, packQuantity, cartonPacks, removeImage.
// `itemId`: the id of the existing item the change is for (none for a new item).
export function menuItemBody(customerId, index, values, itemId = null) {
  const body = { customer_id: customerId };
  if (Number.isInteger(index) && index >= 0) Object.assign(body, itemAt(index, itemId));
  body.name = trimmed(values?.name);
  body.price = wholeFrom(values?.price);
  body.category = trimmed(values?.category);
  body.subcategory = trimmed(values?.subcategory);
  body.description = trimmed(values?.description);
  // The counts go in ASCII digits with a "." point, however they were typed or shown.
  const count = (value) => asciiDigits(value).replace(/\u066b/g, '.');
  const optional = [
    ['unit', values?.unit],
    ['pack_quantity', count(values?.packQuantity)],
    ['carton_packs', count(values?.cartonPacks)],
  ];
  for (const [key, value] of optional) {
    if (trimmed(value) !== '') body[key] = trimmed(value);
  }
  if (values?.removeImage === true) body.remove_image = true;
  return body;
}

// The members that address an existing item: its position, and its id when it has one.
function itemAt(index, itemId) {
  const at = { index };
  if (Number.isSafeInteger(itemId)) at.item_id = itemId;
  return at;
}

// The picture argument of the form request from a chosen picture held as a data URL.
export function pictureArgument(dataUrl, name, mime) {
  return {
    base64: text(dataUrl).replace(/^data:[^,]*;base64,/, ''),
    name: trimmed(name) || 'image',
    mime: trimmed(mime) || 'image/jpeg',
  };
}

// The menu's requests for the panel whose description names the business; the business is read
// at each request, so a description received later counts.
export function menuRequests(panel) {
  const customerId = () => panel.bootstrap?.business?.id ?? 0;
  return {
    // The sales menu, what the order screen offers.
    fetchMenu() {
      return readList('/menu');
    },

    // The management list, with inactive items and each item's shortages.
    fetchManageMenu() {
      return readList('/menu/manage', { customer_id: customerId() });
    },

    // Each change of an existing item takes its position and its id (`itemId`).
    postMenuToggle(index, itemId, write) {
      return request(
        '/menu/toggle-active',
        { customer_id: customerId(), ...itemAt(index, itemId) },
        write,
      );
    },

    // An existing item (index 0 or more) is updated, else a new one added. A chosen picture, or
    // the removal of an existing item's picture, goes as a form; anything else as JSON.
    postMenuItem(index, values, image = null, itemId = null, write = undefined) {
      const existing = Number.isInteger(index) && index >= 0;
      const path = existing ? '/menu/update' : '/menu/add';
      const body = menuItemBody(
        customerId(),
        existing ? index : -1,
        { ...values, removeImage: existing && values?.removeImage === true },
        existing ? itemId : null,
      );
      if (image || body.remove_image === true) return formRequest(path, body, image, write);
      return request(path, body, write);
    },

    postMenuDelete(index, itemId, write) {
      return request(
        '/menu/delete',
        { customer_id: customerId(), ...itemAt(index, itemId) },
        write,
      );
    },
  };
}
