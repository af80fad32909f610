// The panel's requests to its server, all through the native side's relay: every request is a
// POST of a JSON object to a relative path, and the answer is the server's data value as it is.
// One method per path: `fetch…` reads, `post…` changes. Each builds the body from values the
// actions hand over (typed texts are read here with the page's number readers), so an action
// never writes a path or a body member itself. Failures reject with the command layer's error
// value; only the requests whose failure the panel treats as "no answer" catch their own.
// The accounting section's requests are in accounting_requests.js.

import { request, requestList, formRequest } from './shared/relay.js';
import { wholeFrom } from './shared/amounts.js';
import { text } from '../core/values.js';

const trimmed = (value) => text(value).trim();

// The body of /menu/add and /menu/update. `values` holds the editor's texts: name, price,
// category, subcategory, description, unit, packQuantity, cartonPacks, removeImage.
export function menuItemBody(customerId, index, values) {
  const body = { customer_id: customerId };
  if (Number.isInteger(index) && index >= 0) body.index = index;
  body.name = trimmed(values?.name);
  body.price = wholeFrom(values?.price);
  body.category = trimmed(values?.category);
  body.subcategory = trimmed(values?.subcategory);
  body.description = trimmed(values?.description);
  const optional = [
    ['unit', values?.unit],
    ['pack_quantity', values?.packQuantity],
    ['carton_packs', values?.cartonPacks],
  ];
  for (const [key, value] of optional) {
    if (trimmed(value) !== '') body[key] = trimmed(value);
  }
  if (values?.removeImage === true) body.remove_image = true;
  return body;
}

// The picture argument of the form request from a chosen picture held as a data URL.
export function pictureArgument(dataUrl, name, mime) {
  return {
    base64: text(dataUrl).replace(/^data:[^,]*;base64,/, ''),
    name: trimmed(name) || 'image',
    mime: trimmed(mime) || 'image/jpeg',
  };
}

export const requestMethods = {
  request(path, body = {}) {
    return request(path, body);
  },

  requestList(path, body = {}) {
    return requestList(path, body);
  },

  formRequest(path, body, image = null) {
    return formRequest(path, body, image);
  },

  customerId() {
    return this.bootstrap?.business?.id ?? 0;
  },

  // Menu: items are addressed by their position in `menuList`.
  fetchMenu() {
    return this.requestList('/menu');
  },

  fetchManageMenu() {
    return this.requestList('/menu/manage', { customer_id: this.customerId() });
  },

  postMenuToggle(index) {
    return this.request('/menu/toggle-active', { customer_id: this.customerId(), index });
  },

  // An existing item (index 0 or more) is updated, else a new one added. A chosen picture, or
  // the removal of an existing item's picture, goes as a form; anything else as JSON.
  postMenuItem(index, values, image = null) {
    const existing = Number.isInteger(index) && index >= 0;
    const path = existing ? '/menu/update' : '/menu/add';
    const body = menuItemBody(this.customerId(), existing ? index : -1, {
      ...values,
      removeImage: existing && values?.removeImage === true,
    });
    if (image || body.remove_image === true) return this.formRequest(path, body, image);
    return this.request(path, body);
  },

  postMenuDelete(index) {
    return this.request('/menu/delete', { customer_id: this.customerId(), index });
  },
};
