// The charges preview of the order form: the cart's subtotal with the business's service fee and
// value added tax as the server will apply them, so the cashier sees the total before the order
// is sent. Pure functions of the panel description's `finance` object, the cart and whether the
// order is takeaway; the server's own figures stay the ones that count.

import { roundHalfUp } from '../../../core/format.js';
import { isRecord } from '../../../core/values.js';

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

// The preview: {subtotal, feeEnabled, feeApplies, feePercent, fee, taxEnabled, taxPercent, tax,
// total, shown}. `shown` says whether the charges block is drawn; `total` is the figure under
// the cart, the plain subtotal when the block is not drawn.
export function chargesPreview(finance, cart, takeaway) {
  const subtotal = cartSubtotal(cart);
  const present = isRecord(finance);
  const feeEnabled = present && finance.service_fee_enabled === true;
  const scope =
    present && finance.service_fee_scope !== undefined && finance.service_fee_scope !== null
      ? finance.service_fee_scope
      : 'all';
  const feeApplies = feeEnabled && (scope === 'all' || takeaway !== true);
  const feePercent = present ? previewPercent(finance.service_fee_percent) : 0;
  const fee = feeApplies ? roundHalfUp((subtotal * feePercent) / 100) : 0;
  const taxEnabled = present && finance.vat_enabled === true;
  const taxPercent = present ? previewPercent(finance.vat_percent) : 0;
  const tax = taxEnabled ? roundHalfUp(((subtotal + fee) * taxPercent) / 100) : 0;
  const lines = Array.isArray(cart) ? cart : [];
  const shown = present && lines.length > 0 && (feeEnabled || taxEnabled || takeaway === true);
  const total = shown ? subtotal + fee + tax : subtotal;
  return {
    subtotal,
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
