// The order dialogs' checks, as pure functions of what the cashier typed: the refund card, the
// pager number, the discount value and the draft taken from an existing discount, and the fields
// a removal needs. Digits typed in Persian or Arabic-Indic are read as ASCII before any check.

import { asciiDigits } from '../../../core/digits.js';
import { parseInteger } from '../../../core/reading.js';
import * as T from '../../../core/texts/panel_actions.js';
import { amountFieldText, formatDecimal } from '../../../core/format.js';
import { decimalFrom, wholeFrom, wholeRefusal } from '../../shared/amounts.js';
import { isRecord, listOf, present, text } from '../../../core/values.js';

const CARD_DIGITS = 16;
const DISCOUNT_TYPES = ['percent', 'amount'];

// The digits of a typed card number (any separators dropped), as ASCII.
export function cardDigits(typed) {
  return asciiDigits(text(typed)).replace(/[^0-9]/g, '');
}

// A typed pager number: empty means removal (null); otherwise the whole number the text holds,
// or undefined when it is not from 1 to 99.
export function pagerNumberOf(typed) {
  const value = text(typed).trim();
  if (value === '') return null;
  const n = parseInteger(value);
  return n >= 1 && n <= 99 ? n : undefined;
}

// The discount already given to the order (index −1) or to one of its lines.
export function existingDiscount(order, itemIndex) {
  if (itemIndex >= 0) {
    return (
      listOf(order?.item_discounts).find(
        (entry) => isRecord(entry) && Number(entry.item_index) === itemIndex,
      ) ?? null
    );
  }
  const discount = order?.discount;
  return isRecord(discount) && DISCOUNT_TYPES.includes(discount.type) ? discount : null;
}

// The discount dialog's draft: the existing discount's type and value, or an empty percent.
export function discountDraftOf(order, itemIndex) {
  const existing = existingDiscount(order, itemIndex);
  const type = existing?.type === 'amount' ? 'amount' : 'percent';
  const shown =
    type === 'amount'
      ? present(existing?.amount)
        ? existing.amount
        : existing?.value
      : existing?.value;
  // Drawn like the figures around it: an amount grouped, a percent with its Persian point.
  if (!(Number(shown) > 0)) return { order, itemIndex, type, value: '' };
  const value = type === 'amount' ? amountFieldText(shown) : formatDecimal(Number(shown));
  return { order, itemIndex, type, value };
}

// The refusal text of a discount value, or null when it may be sent.
export function discountRefusal(type, value) {
  if (type === 'amount') {
    const refusal = wholeRefusal(value);
    if (refusal !== '') return refusal;
    return wholeFrom(value) > 0 ? null : T.DISCOUNT_AMOUNT_POSITIVE;
  }
  const n = decimalFrom(value);
  return n > 0 && n <= 100 ? null : T.DISCOUNT_PERCENT_RANGE;
}

// The refusal text of a removal, or null: a reason for the whole order, a settled order or a
// prepared line; for a settled order the refund card's sixteen digits and its holder's names.
export function trashRefusal(draft, settled, prepared) {
  const wholeOrder = !(draft.itemIndex >= 0);
  if ((wholeOrder || settled || prepared) && text(draft.reason).trim() === '') {
    return wholeOrder ? T.ORDER_REASON_REQUIRED : T.LINE_REASON_REQUIRED;
  }
  if (!settled) return null;
  if (cardDigits(draft.cardNumber).length !== CARD_DIGITS) return T.CARD_NUMBER_INVALID;
  if (text(draft.cardFirst).trim() === '' || text(draft.cardLast).trim() === '') {
    return T.CARD_HOLDER_REQUIRED;
  }
  return null;
}
