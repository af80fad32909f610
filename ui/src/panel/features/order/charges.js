// The charges preview of the order form: the cart's subtotal less the discounts an order taken in
// for a change holds (each line's own, and the order's), with the business's service fee and
// value added tax as the server will apply them, so the cashier sees the total before the order
// is sent. Pure functions of the panel description's `finance` object, the cart, whether the
// order is takeaway and the order's discount; the server's own figures stay the ones that count.

import { roundHalfUp } from '../../../core/format.js';
import { isRecord, present } from '../../../core/values.js';

// A percentage as the preview uses it: a number from 0 to 100 with two decimals at most; a
// value that is not a number counts as 0.
export function previewPercent(value) {
  const n = typeof value === 'number' ? value : Number(value);
  if (!Number.isFinite(n)) return 0;
  const clamped = Math.min(100, Math.max(0, n));
  // Rounded on the decimal digits, so 12.345 gives 12.35 although its binary value is below.
  const text = String(clamped);
  return text.includes('e')
    ? roundHalfUp(clamped * 100) / 100
    : roundHalfUp(Number(`${text}e2`)) / 100;
}

function finite(value) {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

// The sum of price × quantity over the cart's lines, never below 0.
export function cartSubtotal(cart) {
  const lines = Array.isArray(cart) ? cart : [];
  const sum = lines.reduce((total, line) => total + finite(line?.price) * finite(line?.qty), 0);
  return Math.max(0, sum);
}

// What a discount ({type, value}, or a permanent one's {type, percent}) takes off `base`: a
// percent of it, or a fixed amount, rounded half up, never past the base nor below 0.
export function discountCut(discount, base) {
  if (!isRecord(discount) || !(base > 0)) return 0;
  let cut = 0;
  if (discount.type === 'percent') cut = (base * finite(discount.value)) / 100;
  else if (discount.type === 'permanent') cut = (base * finite(discount.percent)) / 100;
  else if (discount.type === 'amount') {
    cut = finite(present(discount.value) ? discount.value : discount.amount);
  }
  return Math.min(base, Math.max(0, roundHalfUp(cut)));
}

// A cart line's amount before its discount, and after it (its `discount`, as the server holds it
// on an order taken in for a change).
export function lineGross(line) {
  return Math.max(0, finite(line?.price) * finite(line?.qty));
}

export function lineNet(line) {
  const gross = lineGross(line);
  return gross - discountCut(line?.discount, gross);
}

// The preview: {subtotal, lineDiscounts, orderDiscount, feeEnabled, feeApplies, feePercent, fee, taxEnabled, taxPercent, tax,
// total, shown}. `shown` says whether the charges block is drawn; `total` is the figure under
// the cart, the plain subtotal when the block is not drawn. The lines' discounts come off first,
// then `discount` (the order's) off what they leave; the fee and the tax are reckoned on what the
// discounts leave.
export function chargesPreview(finance, cart, takeaway, discount = null) {
  const subtotal = cartSubtotal(cart);
  const lines = Array.isArray(cart) ? cart : [];
  const lineDiscounts = Math.min(
    subtotal,
    lines.reduce((sum, line) => sum + discountCut(line?.discount, lineGross(line)), 0),
  );
  const orderDiscount = discountCut(discount, subtotal - lineDiscounts);
  const base = subtotal - lineDiscounts - orderDiscount;
  const hasFinance = isRecord(finance);
  const feeEnabled = hasFinance && finance.service_fee_enabled === true;
  const scope =
    hasFinance && finance.service_fee_scope !== undefined && finance.service_fee_scope !== null
      ? finance.service_fee_scope
      : 'all';
  const feeApplies = feeEnabled && (scope === 'all' || takeaway !== true);
  const feePercent = hasFinance ? previewPercent(finance.service_fee_percent) : 0;
  const fee = feeApplies ? roundHalfUp((base * feePercent) / 100) : 0;
  const taxEnabled = hasFinance && finance.vat_enabled === true;
  const taxPercent = hasFinance ? previewPercent(finance.vat_percent) : 0;
  const tax = taxEnabled ? roundHalfUp(((base + fee) * taxPercent) / 100) : 0;
  const shown =
    lines.length > 0 &&
    ((hasFinance && (feeEnabled || taxEnabled || takeaway === true)) ||
      lineDiscounts + orderDiscount > 0);
  const total = shown ? base + fee + tax : subtotal;
  return {
    subtotal,
    lineDiscounts,
    orderDiscount,
    feeEnabled,
    feeApplies,
    feePercent,
    fee,
    taxEnabled,
    taxPercent,
    tax,
    total,
    shown,
  };
}
