// Readers of untyped values: what the native side answers and what the server's records hold
// are read through these, never trusted to have the expected shape.

import { roundHalfUp } from './format.js';

// An object that is not a list (and not null).
export function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// The list itself, or an empty list for any other value.
export function listOf(value) {
  return Array.isArray(value) ? value : [];
}

// The value as text; nothing (null or undefined) reads as the empty text.
export function text(value) {
  return value === null || value === undefined ? '' : String(value);
}

// A value given: neither nothing (null or undefined) nor the empty text.
export function present(value) {
  return value !== undefined && value !== null && value !== '';
}

// A price from the menu or from a product button's attribute as the whole amount a line carries
// (a local order or invoice command takes whole prices only); anything that is not a number
// counts as 0.
export function wholePrice(value) {
  const typed = typeof value === 'number' ? value : text(value).trim();
  const n = typed === '' ? NaN : Number(typed);
  return Number.isFinite(n) ? roundHalfUp(n) : 0;
}
