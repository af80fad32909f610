// The panel's own receipts: the receipt record of a server order (the order lists' print button
// and the print after a settlement), the printer's test page, and the merge of the server's copy
// of this device's print settings into the device's own. The records have the shape the receipt
// drawing takes and are printed as raster images like every receipt of the page.

import { gregorianToJalali } from '../core/dates.js';
import { persianDigits } from '../core/digits.js';
import { roundHalfUp } from '../core/format.js';
import { printReceiptImage } from '../print/receipt_print.js';
import { lineAmount } from '../print/receipt_canvas.js';
import * as T from '../core/texts/panel_entry.js';
import { errorText } from './shared/format.js';
import { isRecord, listOf } from '../core/values.js';

const present = (value) => value !== undefined && value !== null;
const textOr = (value, absent = '') => (present(value) ? String(value) : absent);

function numberOr0(value) {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

// The discount of line `index`: the sum of the order's line discounts that name it.
function lineDiscount(order, index) {
  return listOf(order.item_discounts)
    .filter(
      (entry) =>
        isRecord(entry) && numberOr0(entry.item_index) === index && present(entry.item_index),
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
  const total = present(source.total_price) && Number.isFinite(totalGiven) ? totalGiven : lineSum;
  if (!carriesCharges && items.length > 0 && lineSum - total > 0) {
    items[0] = { ...items[0], discount: items[0].discount + (lineSum - total) };
  }
  const localNumber = textOr(source.local_number);
  return {
    local_number: localNumber !== '' ? localNumber : `#${textOr(source.id)}`,
    title: T.ORDER_RECEIPT_TITLE,
    business_name: textOr(panel.bootstrap?.business?.name),
    cashier_name: textOr(panel.bootstrap?.user?.name),
    issued_at_local: present(source.date_label) ? persianDigits(String(source.date_label)) : '',
    items,
    pending_sync: false,
    server_id: present(source.id) ? source.id : null,
    charges: carriesCharges ? orderCharges(source) : null,
    table_number: textOr(source.table_number),
    delivery_code: textOr(source.delivery_code),
    pager_number: textOr(source.pager_number),
    customer_phone: textOr(source.customer_phone),
    is_takeaway: Boolean(source.is_takeaway),
  };
}

const two = (n) => String(n).padStart(2, '0');

// The printer's test page, dated in Iran's standard time (UTC + 3:30) on the Persian calendar.
export function testPageReceipt(panel, now = new Date()) {
  const moved = new Date(now.getTime() + (3 * 60 + 30) * 60 * 1000);
  const [year, month, day] = gregorianToJalali(
    moved.getUTCFullYear(),
    moved.getUTCMonth() + 1,
    moved.getUTCDate(),
  );
  const stamp = `${year}/${two(month)}/${two(day)} ${two(moved.getUTCHours())}:${two(moved.getUTCMinutes())}`;
  return {
    local_number: 'TEST-0001',
    title: T.TEST_PAGE_TITLE,
    business_name: textOr(panel.bootstrap?.business?.name),
    cashier_name: textOr(panel.bootstrap?.user?.name),
    issued_at_local: persianDigits(stamp),
    items: [
      { name: T.TEST_ITEM_ESPRESSO, qty: 1, unit_price: 120000, discount: 0 },
      { name: T.TEST_ITEM_CAKE, qty: 2, unit_price: 80000, discount: 0 },
    ],
    pending_sync: false,
    server_id: null,
    charges: null,
  };
}

// The server's number of copies as the device can print it: a whole number from 1 to 5; a
// missing, zero or unreadable value gives one copy.
function serverCopies(value) {
  const n = Number(value);
  if (!Number.isFinite(n) || n === 0) return 1;
  return Math.min(5, Math.max(1, roundHalfUp(n)));
}

// The device's print settings with the server's copy of the receipt fields laid over them. The
// printer, the local print server's port and its token always stay the device's own.
export function mergeServerPrintSettings(device, answer) {
  if (!isRecord(answer) || !isRecord(answer.settings)) return device;
  const server = answer.settings;
  return {
    ...device,
    paper: server.paper === '58' ? '58' : '80',
    copies: serverCopies(server.copies),
    auto_print: Boolean(server.auto_print),
    show_logo: server.show_logo !== false,
    footer_text: present(server.footer_text) ? String(server.footer_text) : '',
    print_mode: 'thermal',
  };
}

export const receiptMethods = {
  // Prints a server order's receipt; a failure shows the page's own error text when it has one.
  async printPanelOrder(order) {
    try {
      await printReceiptImage(panelOrderReceipt(this, order));
      return true;
    } catch (error) {
      const own = isRecord(error) && typeof error.message === 'string' && error.message !== '';
      this.host?.toast?.(own ? errorText(error) : T.PRINT_FAILED, 'error');
      return false;
    }
  },
};
