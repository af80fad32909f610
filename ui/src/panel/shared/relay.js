// The panel's one way to its server: the native side's relay. Every request is a POST of a JSON
// object to a relative path, and the answer is the server's data value as it is; a failure
// rejects with the command layer's error value. Each feature's requests module builds its paths
// and bodies on these; an order's id or a line's index goes into a path only as read by
// `orderNumber` and `lineNumber`.
//
// A request is a write unless it is sent as a read: `request` and `formRequest` go through the
// writes' one guard (writes.js), so whatever changes something on the server, now or added
// later, is told, checked and asked about as a write; only `read` and `readList` go unguarded.

import { commands } from '../../core/commands.js';
import { guardedWrite } from './writes.js';
import { listOf } from '../../core/values.js';
import { invalidNumber } from '../../core/texts/commands.js';
import { ORDER_ID_LABEL, LINE_INDEX_LABEL } from '../../core/texts/panel.js';

// A request that changes something on the server, as `write` describes it (writes.js).
export function request(path, body = {}, write = null) {
  return guardedWrite(path, body, (sent) => commands.panelRequest('POST', path, sent), write);
}

// A request that only reads: sending it twice changes nothing.
export function read(path, body = {}) {
  return commands.panelRequest('POST', path, body);
}

// A list read, or an empty list for an answer that is no list.
export async function readList(path, body = {}) {
  return listOf(await read(path, body));
}

// A write with a picture: the body's members as form fields beside the picture.
export function formRequest(path, body, image = null, write = null) {
  return guardedWrite(
    path,
    { body, image: image?.name ?? null },
    () => commands.panelFormRequest(path, body, image),
    write,
  );
}

// A number that goes into a path: a whole number not below `min`, written in decimal. Anything
// else refuses the request before it is sent, since the relay accepts no other path form.
function pathNumber(value, min, label) {
  const n = typeof value === 'string' && /^[0-9]+$/.test(value) ? Number(value) : value;
  if (Number.isSafeInteger(n) && n >= min) return n;
  throw { message: invalidNumber(label), code: 'validation' };
}

export const orderNumber = (id) => pathNumber(id, 1, ORDER_ID_LABEL);
export const lineNumber = (index) => pathNumber(index, 0, LINE_INDEX_LABEL);
