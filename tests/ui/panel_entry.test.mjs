// The order entry's rules without a browser: the product picker's tiles, groups and search, the
// cart's product, custom item and quantity changes, the charges preview, the receipt of a server
// order, the printer's test page and the merge of the server's print settings into the device's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  pickerView,
  withProduct,
  readCustomItem,
  withCustomItem,
  withLineChange,
  cartLessLines,
} from '../../ui/src/panel/features/order/cart.js';
import { chargesPreview, previewPercent } from '../../ui/src/panel/features/order/charges.js';
import { testPageReceipt, mergeServerPrintSettings } from '../../ui/src/panel/features/printer_settings/receipts.js';
import { panelOrderReceipt } from '../../ui/src/panel/features/orders/receipt.js';
import { lineAmount } from '../../ui/src/core/line_amount.js';

const OTHER = 'سایر';
const NAME_EMPTY = 'عنوان آیتم را وارد کنید.';
const NAME_LONG = 'عنوان آیتم بیش از حد مجاز طولانی است.';
const PRICE_LOW = 'قیمت را به تومان و بزرگ\u200cتر از صفر وارد کنید.';
const PRICE_HIGH = 'قیمت حداکثر ۱٬۰۰۰٬۰۰۰٬۰۰۰ تومان است.';
const WHOLE_ONLY = 'مبلغ باید عدد صحیح و بدون ممیز باشد.';

const MENU = [
  { name: 'اسپرسو', price: 60000, category: 'نوشیدنی گرم', subcategory: 'قهوه', unit: 'فنجان' },
  { name: 'Latte', price: 75000.5, category: ' نوشیدنی گرم ', subcategory: 'Coffee' },
  { name: 'کیک شکلاتی', price: 90000, category: 'کیک', is_active: true },
  { name: 'ساندویچ', price: 120000, category: '' },
  { name: 'چای', price: 30000, category: 'نوشیدنی گرم', is_active: false },
  { name: 'آب', price: 10000 },
];

test('the picker: tiles in order of first active item with counts that ignore the search', () => {
  const all = pickerView(MENU, '', '');
  assert.deepEqual(all.tiles, [
    { key: 'نوشیدنی گرم', count: 2 },
    { key: 'کیک', count: 1 },
    { key: OTHER, count: 2 },
  ]);
  assert.equal(all.total, 5);
  // Groups use the category as stored: the padded one is a group of its own.
  assert.deepEqual(all.groups.map((g) => [g.title, g.items.map((i) => i.name)]), [
    ['نوشیدنی گرم', ['اسپرسو']],
    [' نوشیدنی گرم ', ['Latte']],
    ['کیک', ['کیک شکلاتی']],
    [OTHER, ['ساندویچ', 'آب']],
  ]);
  const cases = [
    // [category, search, selected, listed names]
    ['کیک', '', 'کیک', ['کیک شکلاتی']],
    ['نوشیدنی گرم', '', 'نوشیدنی گرم', ['اسپرسو', 'Latte']],
    ['ناموجود', '', '', ['اسپرسو', 'Latte', 'کیک شکلاتی', 'ساندویچ', 'آب']],
    ['', '  COFFEE ', '', ['Latte']],
    ['', 'قهوه', '', ['اسپرسو']],
    ['', 'نوشیدنی', '', ['اسپرسو', 'Latte']],
    [OTHER, 'آب', OTHER, ['آب']],
    ['کیک', 'اسپرسو', 'کیک', []],
    ['', 'چای', '', []],
  ];
  for (const [category, search, selected, names] of cases) {
    const view = pickerView(MENU, category, search);
    assert.equal(view.selected, selected, `${category}/${search}`);
    assert.deepEqual(view.groups.flatMap((g) => g.items.map((i) => i.name)), names,
                     `${category}/${search}`);
    assert.deepEqual(view.tiles, all.tiles, 'counts ignore the search');
  }
});

test('the picker\'s search reads Persian and Arabic-Indic digits as ASCII, on both sides', () => {
  const menu = [
    { name: 'Cup 99', category: 'ظرف' },
    { name: 'شیر ۲ لیتری', category: 'لبنیات' },
    { name: 'Cup 12', category: 'ظرف' },
  ];
  const cases = [
    ['۹۹', ['Cup 99']],
    ['٩٩', ['Cup 99']],
    ['cup ۱', ['Cup 12']],
    ['2', ['شیر ۲ لیتری', 'Cup 12']],
    ['۲ لیتری', ['شیر ۲ لیتری']],
  ];
  for (const [search, names] of cases) {
    const view = pickerView(menu, '', search);
    assert.deepEqual(view.groups.flatMap((g) => g.items.map((i) => i.name)), names, search);
  }
});

test('a product: the same name three times is one line of three; a new line takes the unit and a whole price', () => {
  let cart = [];
  for (let i = 0; i < 3; i += 1) cart = withProduct(cart, MENU, 'اسپرسو', '60000');
  assert.deepEqual(cart, [{ name: 'اسپرسو', price: 60000, qty: 3, unit: 'فنجان' }]);
  cart = withProduct(cart, MENU, 'Latte', '75000.5');
  assert.deepEqual(cart[1], { name: 'Latte', price: 75001, qty: 1, unit: '' });
  assert.equal(withProduct([], MENU, 'ناشناس', null)[0].price, 0);
  assert.equal(withProduct([], MENU, 'ناشناس', 'abc')[0].price, 0);
  // A custom line of the same name is another item: the menu's product takes a line of its own
  // at the menu's price, and a second press grows that line, never the custom one.
  const custom = [{ name: 'آب', price: 5000, qty: 1, unit: '', custom: true }];
  const menuLine = { name: 'آب', price: 10000, qty: 1, unit: '' };
  cart = withProduct(custom, MENU, 'آب', 10000);
  assert.deepEqual(cart, [custom[0], menuLine]);
  assert.deepEqual(withProduct(cart, MENU, 'آب', 10000), [custom[0], { ...menuLine, qty: 2 }]);
});

test('the custom item: name and price checks in order, names folded and measured', () => {
  const cases = [
    ['', '1000', { error: NAME_EMPTY, field: 'name' }],
    ['   \t ', '1000', { error: NAME_EMPTY, field: 'name' }],
    ['ب'.repeat(161), '0', { error: NAME_LONG, field: 'name' }],
    ['ب'.repeat(160), '1000', { name: 'ب'.repeat(160), price: 1000 }],
    ['  کیک   خانگی ', '0', { error: PRICE_LOW, field: 'price' }],
    ['کیک', '', { error: PRICE_LOW, field: 'price' }],
    ['کیک', '1000000001', { error: PRICE_HIGH, field: 'price' }],
    ['کیک', '۱٬۰۰۰٬۰۰۰٬۰۰۰', { name: 'کیک', price: 1000000000 }],
    ['  کیک   خانگی ', '۴۵,۰۰۰', { name: 'کیک خانگی', price: 45000 }],
    ['کیک', '12.5', { error: WHOLE_ONLY, field: 'price' }],
    ['کیک', '۱۲٫۵', { error: WHOLE_ONLY, field: 'price' }],
    ['کیک', '۴۵،۰۰۰', { name: 'کیک', price: 45000 }],
  ];
  for (const [name, price, expected] of cases) {
    assert.deepEqual(readCustomItem(name, price), expected, `${name.length}/${price}`);
  }
});

test('a custom item of an existing custom name raises its quantity and takes the new price', () => {
  let cart = withProduct([], MENU, 'کیک', 90000);
  cart = withCustomItem(cart, 'کیک', 50000);
  assert.equal(cart.length, 2, 'a menu line of the same name is not a custom line');
  cart = withCustomItem(cart, 'کیک', 55000);
  assert.deepEqual(cart[1], { name: 'کیک', price: 55000, qty: 2, unit: '', custom: true });
});

test('the cart buttons: plus, minus (removing at zero) and remove; an index outside changes nothing', () => {
  const cart = [{ name: 'a', price: 1, qty: 1, unit: '' }, { name: 'b', price: 2, qty: 2.5, unit: '' }];
  const cases = [
    [0, 'inc', [2, 2.5]],
    [0, 'dec', [2.5]],
    [1, 'dec', [1, 1.5]],
    [1, 'remove', [1]],
    [2, 'inc', [1, 2.5]],
    [-1, 'remove', [1, 2.5]],
    [Number.NaN, 'inc', [1, 2.5]],
  ];
  for (const [index, change, quantities] of cases) {
    assert.deepEqual(withLineChange(cart, index, change).map((l) => l.qty), quantities,
                     `${index} ${change}`);
  }
  assert.deepEqual(cart.map((l) => l.qty), [1, 2.5], 'the old cart is left as it was');
});

test('what is left of a cart once lines went out: each line less the same item taken, new items whole', () => {
  const tea = (qty) => ({ name: 'چای', price: 45000, qty, unit: '' });
  const cake = (qty) => ({ name: 'کیک', price: 120000, qty, unit: '' });
  const customTea = (qty) => ({ name: 'چای', price: 45000, qty, unit: '', custom: true });
  const cases = [
    // [cart now, lines taken, left]
    [[tea(3)], [tea(3)], []],
    [[tea(4)], [tea(3)], [tea(1)]],
    [[tea(3), cake(1)], [tea(3)], [cake(1)]],
    [[cake(2), tea(1)], [cake(2)], [tea(1)]],
    [[tea(2)], [tea(3)], []],
    [[customTea(1), tea(3)], [tea(3)], [customTea(1)]],
    [[{ ...tea(3), price: 50000 }], [tea(3)], [{ ...tea(3), price: 50000 }]],
    [[], [tea(1)], []],
  ];
  for (const [now, taken, left] of cases) {
    assert.deepEqual(cartLessLines(now, taken), left, JSON.stringify([now, taken]));
  }
});

test('the charges preview: fee by scope and takeaway, tax on subtotal plus fee, halves upward', () => {
  const cart = [{ price: 33333, qty: 3 }, { price: 1, qty: 0.5 }]; // subtotal 99999.5
  const fin = (over) => ({ service_fee_enabled: true, service_fee_percent: 10,
                           service_fee_scope: 'dine_in', vat_enabled: true, vat_percent: 9, ...over });
  const cases = [
    // [finance, takeaway, shown, feeApplies, fee, tax, total]
    [fin({}), false, true, true, 10000, 9900, 119899.5],
    [fin({}), true, true, false, 0, 9000, 108999.5],
    [fin({ service_fee_scope: 'all' }), true, true, true, 10000, 9900, 119899.5],
    [fin({ service_fee_scope: undefined }), true, true, true, 10000, 9900, 119899.5],
    [fin({ service_fee_enabled: false, vat_enabled: false }), false, false, false, 0, 0, 99999.5],
    [fin({ service_fee_enabled: false, vat_enabled: false }), true, true, false, 0, 0, 99999.5],
    [fin({ service_fee_enabled: 'true', vat_percent: 150 }), false, true, false, 0, 100000, 199999.5],
    [fin({ service_fee_percent: 'x', vat_percent: -3 }), false, true, true, 0, 0, 99999.5],
    [null, true, false, false, 0, 0, 99999.5],
  ];
  for (const [finance, takeaway, shown, feeApplies, fee, tax, total] of cases) {
    const p = chargesPreview(finance, cart, takeaway);
    assert.deepEqual([p.shown, p.feeApplies, p.fee, p.tax, p.total],
                     [shown, feeApplies, fee, tax, total], JSON.stringify([finance, takeaway]));
  }
  // An empty cart shows no block; a subtotal below 0 counts as 0.
  assert.equal(chargesPreview(fin({}), [], false).shown, false);
  assert.equal(chargesPreview(fin({}), [{ price: -5, qty: 1 }], false).subtotal, 0);
  // Half an amount rounds upward: 5% of 10 is 0.5.
  assert.equal(chargesPreview(fin({ service_fee_percent: 5, vat_enabled: false }), [{ price: 10, qty: 1 }], false).fee, 1);
  assert.deepEqual([12.345, '7.5', 101, -1, 'abc', null].map(previewPercent), [12.35, 7.5, 100, 0, 0, 0]);
});

test('the charges preview of an order taken in for a change takes off the discounts the server holds', () => {
  const tea = { price: 45000, qty: 2 };
  const cake = (discount) => ({ price: 120000, qty: 1, discount });
  const none = { service_fee_enabled: false, vat_enabled: false };
  const cases = [
    // [cart, the order's discount, finance, lines' discounts, order's discount, shown, total]
    [[tea, cake({ type: 'amount', value: 30000 })], { type: 'percent', value: 10 }, none,
     30000, 18000, true, 162000],
    [[tea, cake({ type: 'percent', value: 25 })], null, none, 30000, 0, true, 180000],
    [[tea, cake(null)], { type: 'amount', value: 5000 }, none, 0, 5000, true, 205000],
    [[tea, cake(null)], { type: 'permanent', percent: 50 }, null, 0, 105000, true, 105000],
    // Never past what is left: an amount over the line takes the line, over the order the order.
    [[cake({ type: 'amount', value: 500000 })], { type: 'amount', value: 10 }, none,
     120000, 0, true, 0],
    [[tea], { type: 'amount', value: 500000 }, none, 0, 90000, true, 0],
    // Only an amount known: that amount.
    [[cake({ amount: 20000 })], null, none, 0, 0, false, 120000],
    [[cake({ type: 'amount', amount: 20000 })], null, none, 20000, 0, true, 100000],
    // The fee and the tax are reckoned on what the discounts leave.
    [[tea, cake({ type: 'amount', value: 30000 })], { type: 'percent', value: 10 },
     { service_fee_enabled: true, service_fee_percent: 10, vat_enabled: true, vat_percent: 10 },
     30000, 18000, true, 196020],
    [[], { type: 'percent', value: 10 }, none, 0, 0, false, 0],
  ];
  for (const [cart, discount, finance, lines, order, shown, total] of cases) {
    const p = chargesPreview(finance, cart, false, discount);
    assert.deepEqual([p.lineDiscounts, p.orderDiscount, p.shown, p.total],
                     [lines, order, shown, total], JSON.stringify([cart, discount, finance]));
  }
});

const panelStub = (table = 'میز') => ({
  bootstrap: { business: { name: 'کافه <ب>' }, user: { name: 'سارا' } },
  word: (key) => (key === 'table' ? table : ''),
});

test('the receipt of a server order: line discounts, the order discount on the first line, charges', () => {
  const base = {
    id: 3001, local_number: '', date_label: '1403/05/01 10:20',
    items: [{ name: 'اسپرسو', qty: 2, price: 60000 }, { name: 'کیک', qty: 1, price: 90000 }],
    item_discounts: [{ item_index: 1, amount: 5000 }, { item_index: '1', amount: '1000' },
                     { item_index: 0, amount: null }, { amount: 700 }],
    table_number: 4, pager_number: null, customer_phone: '09120000001', is_takeaway: 1,
  };
  const cases = [
    // [order changes, first discount, second discount, charges]
    [{ total_price: 190000 }, 14000, 6000, null],
    [{ total_price: 204000 }, 0, 6000, null],
    [{ total_price: '214000' }, 0, 6000, null],
    [{ total_price: 250000 }, 0, 6000, null],
    [{}, 0, 6000, null],
    [{ total_price: 150000, subtotal_amount: 204000, service_fee_percent: '10',
       discount_amount: 54000, tax_amount: null },
     0, 6000,
     { subtotal: 204000, service_fee_percent: 10, service_fee_amount: 0, discount_amount: 54000,
       tax_percent: 0, tax_amount: 0, total: 150000 }],
  ];
  for (const [changes, first, second, charges] of cases) {
    const receipt = panelOrderReceipt(panelStub('تخت'), { ...base, ...changes });
    assert.deepEqual([receipt.items[0].discount, receipt.items[1].discount, receipt.charges],
                     [first, second, charges], JSON.stringify(changes));
  }
  const receipt = panelOrderReceipt(panelStub('تخت'), { ...base, total_price: 190000 });
  assert.equal(globalThis.TABLE_WORD, 'تخت');
  assert.deepEqual(receipt, {
    local_number: '#3001', title: 'فاکتور سفارش', business_name: 'کافه <ب>',
    cashier_name: 'سارا', issued_at_local: '۱۴۰۳/۰۵/۰۱ ۱۰:۲۰',
    items: [{ name: 'اسپرسو', qty: 2, unit_price: 60000, discount: 14000 },
            { name: 'کیک', qty: 1, unit_price: 90000, discount: 6000 }],
    pending_sync: false, server_id: 3001, charges: null, table_number: '4', delivery_code: '',
    pager_number: '', customer_phone: '09120000001', is_takeaway: true,
  });
  const bare = panelOrderReceipt(panelStub(), { local_number: 'A-7', items: [], total_price: 0 });
  assert.deepEqual([bare.local_number, bare.server_id, bare.issued_at_local, bare.is_takeaway],
                   ['A-7', null, '', false]);
});

test('the test page: fixed items adding up to 280000, dated in Iran time on the Persian calendar', () => {
  const page = testPageReceipt(panelStub(), new Date(Date.UTC(2024, 2, 19, 21, 0)));
  assert.equal(page.issued_at_local, '۱۴۰۳/۰۱/۰۱ ۰۰:۳۰');
  assert.deepEqual([page.local_number, page.title, page.business_name, page.cashier_name],
                   ['TEST-0001', 'چاپ آزمایشی', 'کافه <ب>', 'سارا']);
  assert.deepEqual(page.items, [
    { name: 'اسپرسو', qty: 1, unit_price: 120000, discount: 0 },
    { name: 'کیک', qty: 2, unit_price: 80000, discount: 0 },
  ]);
  assert.equal(page.items.reduce((sum, item) => sum + lineAmount(item), 0), 280000);
  assert.deepEqual([page.pending_sync, page.server_id, page.charges], [false, null, null]);
});

test('the server print settings merge: paper, copies rounded and clamped, flags, footer', () => {
  const device = { printer_name: 'POS-58', paper: '58', copies: 2, auto_print: false,
                   show_logo: false, footer_text: 'ممنون', print_mode: 'thermal',
                   local_print_port: 18000, local_print_token: 'tok' };
  const cases = [
    // [server settings, paper, copies, auto_print, show_logo, footer]
    [{ paper: '58', copies: 0 }, '58', 1, false, true, ''],
    [{ paper: '57', copies: 9 }, '80', 5, false, true, ''],
    [{ paper: '80mm', copies: '3' }, '80', 3, false, true, ''],
    [{ paper: 58, copies: 2.5, auto_print: 1 }, '80', 3, true, true, ''],
    [{ copies: 'x', auto_print: 'yes', show_logo: false, footer_text: null }, '80', 1, true, false, ''],
    [{ copies: -4, auto_print: 0, show_logo: 0, footer_text: 'خداحافظ' }, '80', 1, false, true, 'خداحافظ'],
    [{ copies: 4.4, auto_print: true, show_logo: null }, '80', 4, true, true, ''],
  ];
  for (const [settings, paper, copies, autoPrint, showLogo, footer] of cases) {
    const merged = mergeServerPrintSettings(device, { settings, can_edit: true });
    assert.deepEqual(merged, { ...device, paper, copies, auto_print: autoPrint, show_logo: showLogo,
                               footer_text: footer, print_mode: 'thermal' }, JSON.stringify(settings));
  }
  for (const answer of [null, undefined, {}, { settings: null }, 'x', { settings: 'x' }]) {
    assert.equal(mergeServerPrintSettings(device, answer), device, JSON.stringify(answer));
  }
});
