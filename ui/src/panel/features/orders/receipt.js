// An order's receipt, printed from a card's print button or after a settlement when the device
// prints automatically. The record has the shape the receipt drawing takes and is printed as a
// raster image like every receipt of the page.

import { persianDigits } from '../../../core/digits.js';
import { printReceiptImage } from '../../../print/receipt_print.js';
import { lineAmount } from '../../../core/line_amount.js';
import * as T from '../../../core/texts/panel_entry.js';
import { errorText } from '../../shared/format.js';
import { isRecord, listOf } from '../../../core/values.js';

// Given at all: an empty text counts, only null and undefined do not.
const given = (value) => value !== undefined && value !== null;
const textOr = (value, absent = '') => (given(value) ? String(value) : absent);

function numberOr0(value) {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

// The discount of line `index`: the sum of the order's line discounts that name it.
function lineDiscount(order, index) {
  return listOf(order.item_discounts)
    .filter(
      (entry) =>
        isRecord(entry) && numberOr0(entry.item_index) === index && given(entry.item_index),
    )
    .reduce((sum, entry) => sum + numberOr0(entry.amount), 0);
}

function orderCharges(order) {
  return {
    subtotal: numberOr0(order.subtotal_amount),
    service_fee_percent: numberOr0(order.service_fee_percent),
    service_fee_amount: numberOr0(order.service_fee_amount),
    discount_amount: numberOr0(order.discount_amount),
    tax_percent: numberOr0(order.tax_percent),
    tax_amount: numberOr0(order.tax_amount),
    total: numberOr0(order.total_price),
  };
}

// The receipt record of a server order. An order without charges whose total is below its line
// sum had a discount on the whole order: the difference shows under its first line, so the
// printed lines add up to what the customer paid. Sets the page's word for a table first.
export function panelOrderReceipt(panel, order) {
  globalThis.TABLE_WORD = panel.word('table');
  const source = isRecord(order) ? order : {};
  const items = listOf(source.items).map((item, index) => ({
    name: item?.name,
    qty: item?.qty,
    unit_price: item?.price,
    discount: lineDiscount(source, index),
  }));
  const lineSum = items.reduce((sum, item) => sum + lineAmount(item), 0);
  const carriesCharges = Object.hasOwn(source, 'subtotal_amount');
  const totalGiven = Number(source.total_price);
  const total = given(source.total_price) && Number.isFinite(totalGiven) ? totalGiven : lineSum;
  if (!carriesCharges && items.length > 0 && lineSum - total > 0) {
    items[0] = { ...items[0], discount: items[0].discount + (lineSum - total) };
  }
  const localNumber = textOr(source.local_number);
  return {
    local_number: localNumber !== '' ? localNumber : `#${textOr(source.id)}`,
    title: T.ORDER_RECEIPT_TITLE,
    business_name: textOr(panel.bootstrap?.business?.name),
    cashier_name: textOr(panel.bootstrap?.user?.name),
    issued_at_local: given(source.date_label) ? persianDigits(String(source.date_label)) : '',
    items,
    pending_sync: false,
    server_id: given(source.id) ? source.id : null,
    charges: carriesCharges ? orderCharges(source) : null,
    table_number: textOr(source.table_number),
    delivery_code: textOr(source.delivery_code),
    pager_number: textOr(source.pager_number),
    customer_phone: textOr(source.customer_phone),
    is_takeaway: Boolean(source.is_takeaway),
  };
}

// Prints a server order's receipt; a failure shows the page's own error text when it has one.
export async function printOrder(panel, order) {
  try {
    await printReceiptImage(panelOrderReceipt(panel, order));
    return true;
  } catch (error) {
    const own = isRecord(error) && typeof error.message === 'string' && error.message !== '';
    panel.host?.toast?.(own ? errorText(error) : T.PRINT_FAILED, 'error');
    return false;
  }
}
