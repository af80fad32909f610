// The sales menu's items as the order form's picker and the quick invoice read them: the items
// on sale, and a price turned into the whole amount a line carries (a local order command takes
// whole prices only).

import { roundHalfUp } from '../../core/format.js';
import { isRecord, listOf, text } from '../../core/values.js';

// A price from the menu or from a product button's attribute as a whole amount; anything that
// is not a number counts as 0.
export function wholePrice(value) {
  const typed = typeof value === 'number' ? value : text(value).trim();
  const n = typed === '' ? NaN : Number(typed);
  return Number.isFinite(n) ? roundHalfUp(n) : 0;
}

export function activeMenuItems(menu) {
  return listOf(menu).filter((item) => isRecord(item) && item.is_active !== false);
}
