// The recipe pricing's server paths: every menu item with its recipe and the stock items with
// their costs, and one menu item's recipe and pricing mode saved.

import { request, read } from '../../../shared/relay.js';
import { decimalFrom } from '../../../shared/amounts.js';
import { listOf } from '../../../../core/values.js';

const flag = (value) => (value === true || value === 1 || value === '1' ? 1 : 0);

// A recipe's save body from its dialog's values.
export function pricingBody(values) {
  return {
    menu_item_id: values?.menuItemId,
    auto_price: flag(values?.autoPrice),
    profit_percent: decimalFrom(values?.profitPercent),
    ingredients: listOf(values?.ingredients).map((entry) => ({
      inventory_item_id: entry?.inventory_item_id,
      grams: entry?.grams,
    })),
  };
}

export const pricingRequests = {
  fetchPricing() {
    return read('/accounting/pricing/data');
  },

  postPricingSave(values, write) {
    return request('/accounting/pricing/save', pricingBody(values), write);
  },
};
