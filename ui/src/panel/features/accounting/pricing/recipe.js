// A menu item's recipe as the pricing dialog edits it: the draft made from the pricing answer's
// item (its pricing mode, its profit and its rows of stock item and grams, one empty row when
// it has none), and the ingredients a save sends: the rows with a stock item and grams above 0.
// The draft's figures start in Persian digits with the Persian point, as the page reads them.

import { formatDecimal } from '../../../../core/format.js';
import { decimalFrom } from '../../../shared/amounts.js';
import { number } from '../shared.js';
import { truthy } from './view.js';
import { isRecord, listOf } from '../../../../core/values.js';

export const emptyRecipeRow = () => ({ itemId: 0, grams: '' });

export function recipeDraft(item) {
  const profit = number(item.profit_percent);
  const rows = listOf(item.ingredients)
    .filter(isRecord)
    .map((entry) => ({
      itemId: number(entry.id),
      grams: number(entry.grams) === 0 ? '' : formatDecimal(number(entry.grams)),
    }));
  return {
    itemId: number(item.id),
    autoPrice: truthy(item.auto_price),
    profit: profit === 0 ? '' : formatDecimal(profit),
    rows: rows.length > 0 ? rows : [emptyRecipeRow()],
  };
}

export function recipeIngredients(draft) {
  return listOf(draft.rows)
    .filter((row) => number(row?.itemId) !== 0 && decimalFrom(row?.grams) > 0)
    .map((row) => ({ inventory_item_id: number(row.itemId), grams: decimalFrom(row.grams) }));
}
