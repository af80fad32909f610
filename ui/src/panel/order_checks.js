// The checks of the panel's order form, as pure functions of what the cashier typed: the
// customer mobile. Digits typed in Persian or Arabic-Indic are read as ASCII before any check.

import { asciiDigits } from '../core/digits.js';

// A customer mobile number: "09" and nine more digits.
const MOBILE = /^09[0-9]{9}$/;

export const present = (value) => value !== undefined && value !== null && value !== '';
export const typed = (value) => (present(value) ? String(value) : '');

// Typed digits as ASCII: the cashier's keyboard may give Persian or Arabic-Indic digits.
export function normalizedPhone(text) {
  return asciiDigits(typed(text));
}

export function validMobile(text) {
  return MOBILE.test(normalizedPhone(text));
}
