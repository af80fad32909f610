// The sales menu's items as the order form's picker and the quick invoice's suggestions read
// them: the items on sale.

import { isRecord, listOf } from '../../core/values.js';

export function activeMenuItems(menu) {
  return listOf(menu).filter((item) => isRecord(item) && item.is_active !== false);
}
