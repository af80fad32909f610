// The waste's server paths: the list under its filters, waste recorded and a record deleted.
// Each builds the body members the server reads from the values of its form; whether the user
// may send it is the calling action's concern.

import { request, read } from '../../../shared/relay.js';
import { decimalFrom } from '../../../shared/amounts.js';
import { text } from '../../../../core/values.js';

export function fetchWaste({ reason, from, to } = {}) {
  return read('/accounting/waste/list', {
    reason: text(reason),
    from: text(from),
    to: text(to),
  });
}

export function registerWaste(values, write) {
  return request(
    '/accounting/waste/register',
    {
      item_id: values?.itemId,
      qty: decimalFrom(values?.qty),
      reason: text(values?.reason),
      date: text(values?.date),
      note: text(values?.note),
    },
    write,
  );
}

export function deleteWaste(movementId, write) {
  return request('/accounting/waste/delete', { movement_id: movementId }, write);
}
