// The expense form's checks and the categories it offers.

import * as T from '../../../core/texts/panel_money.js';
import { asciiDigits } from '../../../core/digits.js';
import { isRecord, text } from '../../../core/values.js';
import { wholeFrom, wholeRefusal } from '../../shared/amounts.js';

// The categories the form offers, in order, as [stored value, label]. The ingredients category
// is offered only when the business names its ingredients, under that name; its stored value
// stays the same.
export function expenseCategories(vocabulary) {
  const word =
    isRecord(vocabulary) && typeof vocabulary.ingredient === 'string' ? vocabulary.ingredient : '';
  const fixed = [
    T.CATEGORY_SALARIES,
    T.CATEGORY_UTILITIES,
    T.CATEGORY_REPAIRS,
    T.CANCELLATION_CATEGORY,
    T.CATEGORY_OTHER,
  ].map((value) => [value, value]);
  return word === '' ? fixed : [[T.CATEGORY_INGREDIENTS, word], ...fixed];
}

// Whether a description names the cancelled invoice: the words of the invoice number followed,
// anywhere later, by a digit (Persian and Arabic-Indic digits count as digits). The words count
// also as the refusal text spells them, with the hamza above the final letter ("شمارهٔ"), so a
// cashier who writes what the refusal asks for is not refused again.
export function namesInvoiceNumber(description) {
  const typed = asciiDigits(text(description)).replace(/\u0654/g, '');
  const at = typed.indexOf(T.CANCELLATION_WORDS);
  return at >= 0 && /[0-9]/.test(typed.slice(at + T.CANCELLATION_WORDS.length));
}

// The expense form's refusal text for the typed values, or null when they may be recorded.
export function expenseRefusal(amount, category, description) {
  const whole = wholeRefusal(amount);
  if (whole !== '') return whole;
  if (wholeFrom(amount) <= 0) return T.AMOUNT_INVALID;
  if (category === T.CANCELLATION_CATEGORY && !namesInvoiceNumber(text(description).trim())) {
    return T.CANCELLATION_REFUSED;
  }
  return null;
}
