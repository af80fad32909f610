// The printer tab's receipts: the printer's test page, and the merge of the server's copy of this
// device's print settings into the device's own. The test page has the shape the receipt drawing
// takes and is printed as a raster image like every receipt of the page (an order's receipt is
// the orders feature's).

import { gregorianToJalali } from '../../../core/dates.js';
import { persianDigits } from '../../../core/digits.js';
import { roundHalfUp } from '../../../core/format.js';
import * as T from '../../../core/texts/panel_entry.js';
import { isRecord } from '../../../core/values.js';

const present = (value) => value !== undefined && value !== null;
const textOr = (value, absent = '') => (present(value) ? String(value) : absent);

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
