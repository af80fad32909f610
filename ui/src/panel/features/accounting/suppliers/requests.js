// The suppliers' server paths: the list by a search, a supplier saved (new with id 0) or
// deleted. What a person typed to search by or to dial goes to the server with Persian and
// Arabic-Indic digits as the ASCII digits it stores and matches.

import { request, read } from '../../../shared/relay.js';
import { asciiDigits } from '../../../../core/digits.js';
import { text } from '../../../../core/values.js';

const trimmed = (value) => text(value).trim();
const typedDigits = (value) => asciiDigits(text(value));
const numberOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

// A supplier's save body from its form's values (or a supplier's own members).
export function supplierBody(values) {
  return {
    id: numberOf(values?.id),
    name: trimmed(values?.name),
    company: trimmed(values?.company),
    phone: typedDigits(values?.phone).trim(),
    description: trimmed(values?.description),
  };
}

export const supplierRequests = {
  fetchSuppliers(search) {
    return read('/accounting/suppliers/list', { search: typedDigits(search) });
  },

  postSupplierSave(values, write) {
    return request('/accounting/suppliers/save', supplierBody(values), write);
  },

  postSupplierDelete(id, write) {
    return request('/accounting/suppliers/delete', { id }, write);
  },
};
