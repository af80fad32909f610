// The one rule of a document line's amount on the page, shared by the line editors, the order
// cards and the printed receipt: its quantity times its unit price, rounded half up, less its
// discount, never below zero; a member that is no finite number counts as zero. Stateless.

import { roundHalfUp } from './format.js';

function finite(value) {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

// The amount a line contributes.
export function lineAmount(item) {
  return Math.max(
    0,
    roundHalfUp(finite(item?.qty) * finite(item?.unit_price)) - finite(item?.discount),
  );
}
