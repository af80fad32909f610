// The recipe preview of the pricing dialog: the cost of the recipe's stock items by their grams,
// and in automatic pricing the price it suggests with the profit, rounded up to the answer's
// step; a stock item without its grams per unit or its cost makes the recipe incomplete, named.

import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_purchases.js';
import { decimalFrom } from '../../../shared/amounts.js';
import { number, accMoney } from '../shared.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

// The stock items of the pricing answer, with their costs.
export function stockItems(pricing) {
  return isRecord(pricing.answer) ? listOf(pricing.answer.inventory).filter(isRecord) : [];
}

// Rounds a price upward to the step, reading the product on its decimal digits first, so that
// 325000.00000000006 (250000 × 1.3 in binary) stays 325000.
function roundUp(value, step) {
  return Math.ceil(Number((value / step).toFixed(9))) * step;
}

// The recipe preview of the draft: { text, bad }, text null without a pricing answer.
export function pricingPreview(pricing, draft) {
  if (!isRecord(pricing.answer) || !isRecord(draft)) return { text: null, bad: false };
  const stock = stockItems(pricing);
  let counted = 0;
  let cost = 0;
  const missing = [];
  for (const row of listOf(draft.rows)) {
    const grams = decimalFrom(row?.grams);
    if (number(row?.itemId) === 0 || !(grams > 0)) continue;
    counted += 1;
    const item = stock.find((entry) => number(entry.id) === number(row.itemId));
    const unitCost = number(item?.unit_cost);
    const perUnit = number(item?.grams_per_unit);
    if (!item || !(unitCost > 0) || !(perUnit > 0)) {
      missing.push(item ? text(item.name) : T.MATERIAL);
      continue;
    }
    cost += grams * (unitCost / perUnit);
  }
  if (counted === 0) return { text: T.PREVIEW_EMPTY, bad: false };
  if (missing.length > 0) {
    return {
      text:
        T.PREVIEW_INCOMPLETE_PREFIX +
        missing.join(T.LIST_JOIN) +
        T.PREVIEW_INCOMPLETE_SUFFIX +
        T.NEW_LINE +
        T.PREVIEW_RECORDED_COST +
        accMoney(cost),
      bad: true,
    };
  }
  if (!draft.autoPrice)
    return { text: T.PREVIEW_MANUAL_PREFIX + accMoney(cost) + T.PREVIEW_MANUAL_SUFFIX, bad: false };
  const step = number(pricing.answer.round_step) || 1000;
  const profit = decimalFrom(draft.profit);
  const price = cost > 0 ? roundUp((cost * (100 + profit)) / 100, step) : 0;
  return {
    text:
      T.PREVIEW_COST +
      accMoney(cost) +
      T.PREVIEW_PROFIT_MIDDLE +
      persianDigits(String(profit)) +
      T.PREVIEW_PRICE_MIDDLE +
      accMoney(price) +
      T.PREVIEW_STEP_MIDDLE +
      accMoney(step) +
      T.STEP_SUFFIX,
    bad: false,
  };
}
