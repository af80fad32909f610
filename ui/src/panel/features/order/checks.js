// The order form's checks, as pure functions of what the cashier typed: the customer mobile
// (digits typed in Persian or Arabic-Indic read as ASCII first) and the fields a new order needs.

import { asciiDigits } from '../../../core/digits.js';
import * as T from '../../../core/texts/panel_actions.js';
import { text } from '../../../core/values.js';

// A customer mobile number: "09" and nine more digits.
const MOBILE = /^09[0-9]{9}$/;

// Typed digits as ASCII: the cashier's keyboard may give Persian or Arabic-Indic digits.
export function normalizedPhone(typed) {
  return asciiDigits(text(typed));
}

export function validMobile(typed) {
  return MOBILE.test(normalizedPhone(typed));
}

// The order form's refusal text, or null when it may be sent. Online the server needs the
// customer's mobile; with tables on, every order names its table (`tableWord` is the business's
// word for it).
export function orderFormRefusal({ online, tablesEnabled, phone, table, tableWord }) {
  if (online && !validMobile(phone)) return T.PHONE_INVALID;
  if (tablesEnabled && text(table) === '') return T.REQUIRED_HEAD + tableWord + T.REQUIRED_TAIL;
  return null;
}
