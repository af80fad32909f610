// The receipt's layout on both paper widths: sizes, margins, line advances, word wrap, column
// anchors, the detail and totals rows, all against a stand-in measure (ten dots per character),
// so every coordinate is known without a browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  receiptMetrics,
  receiptColumns,
  receiptFont,
  lineAdvance,
  wrapText,
  layoutReceipt,
} from '../../ui/src/print/receipt_canvas.js';
import { paperDots, tableWord, PAPER_DOTS } from '../../ui/src/print/receipt_print.js';

const fa = (text) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
// A code drawn as written, isolated left to right (U+2066 ... U+2069).
const code = (text) => `\u2066${text}\u2069`;
const TEN = (text) => [...text].length * 10;
const TOMAN = ' تومان';

const sample = () => ({
  local_number: 'INV-1a2b-000001',
  title: 'فاکتور فروش',
  business_name: 'کافه نارنج',
  cashier_name: 'سارا',
  issued_at_local: '۱۴۰۵/۰۱/۰۱ ۱۰:۰۰',
  items: [
    { name: 'چای', qty: 2, unit_price: 50000, discount: 0 },
    { name: 'کیک', qty: 1, unit_price: 120000, discount: 20000 },
  ],
  pending_sync: true,
  server_id: null,
  charges: null,
  table_number: '',
  customer_phone: '',
  delivery_code: '',
  pager_number: '',
  is_takeaway: false,
});
const SETTINGS = { paper: '80', show_logo: true, footer_text: 'ممنون از خرید شما' };

const px = (font) => Number(/(\d+)px/.exec(font)[1]);
const row = (t) => [t.text, t.x, t.y, px(receiptFont(t.size, t.bold)), t.bold, t.align];

test('paper widths: 58 mm is 384 dots with base 18, anything else 576 with base 24', () => {
  assert.deepEqual(PAPER_DOTS, { 58: 384, 80: 576 });
  for (const [paper, dots] of [['58', 384], ['80', 576], ['100', 576], [' 58', 576],
                               [58, 576], [undefined, 576], [null, 576]]) {
    assert.equal(paperDots(paper), dots, String(paper));
  }
  assert.deepEqual(receiptMetrics(576),
                   { width: 576, base: 24, margin: 23, left: 23, right: 553, content: 530 });
  assert.deepEqual(receiptMetrics(384),
                   { width: 384, base: 18, margin: 15, left: 15, right: 369, content: 354 });
  assert.equal(receiptMetrics(100).margin, 6);
});

test('column anchors: name, price, quantity and total', () => {
  assert.deepEqual(receiptColumns(receiptMetrics(576)),
                   { nameWidth: 190, nameX: 553, priceX: 294, qtyX: 193, totalX: 23 });
  assert.deepEqual(receiptColumns(receiptMetrics(384)),
                   { nameWidth: 128, nameX: 369, priceX: 195, qtyX: 128, totalX: 15 });
});

test('fonts and advances: rounded sizes, advances from the unrounded size', () => {
  // [factor of the base size, font px at 576, px at 384, advance at 576, advance at 384]
  const parts = [
    [1.5, 36, 27, 54, 41],
    [1.05, 25, 19, 38, 28],
    [0.82, 20, 15, 30, 22],
    [0.82 * 0.9, 18, 13, 27, 20],
    [0.85, 20, 15, 31, 23],
    [1.1, 26, 20, 40, 30],
    [0.8, 19, 14, 29, 22],
    [0.78, 19, 14, 28, 21],
  ];
  for (const [factor, px576, px384, adv576, adv384] of parts) {
    assert.equal(receiptFont(24 * factor, false),
                 `${px576}px "Vazir", "Segoe UI", Tahoma, sans-serif`, `576 × ${factor}`);
    assert.equal(receiptFont(18 * factor, true),
                 `bold ${px384}px "Vazir", "Segoe UI", Tahoma, sans-serif`, `384 × ${factor}`);
    assert.equal(lineAdvance(24 * factor), adv576);
    assert.equal(lineAdvance(18 * factor), adv384);
  }
  assert.match(receiptFont(3, false), /^8px /);
});

test('word wrap: words joined while they fit, a word wider than the line cut to fit', () => {
  const cases = [
    [undefined, 50, ['']],
    ['', 50, ['']],
    ['   \n\t ', 50, ['']],
    ['aa bb cc', 50, ['aa bb', 'cc']],
    ['  aa \n\t bb  ', 50, ['aa bb']],
    ['abcdefghijkl', 50, ['abcde', 'fghij', 'kl']],
    ['ab abcdefghijkl cd', 50, ['ab', 'abcde', 'fghij', 'kl cd']],
    // a compound is cut after its last non-joiner that fits, its marks kept with their letters
    ['ab\u200ccd\u200cefgh', 60, ['ab\u200ccd\u200c', 'efgh']],
    ['abcdefg\u200chi', 50, ['abcde', 'fg\u200chi']],
    ['a\u064ebcdef', 40, ['a\u064ebc', 'def']],
    ['a b c d e f', 30, ['a b', 'c d', 'e f']],
  ];
  for (const [text, width, lines] of cases) {
    assert.deepEqual(wrapText(text, width, 'F', TEN), lines, JSON.stringify(text));
  }
  const fonts = new Set();
  wrapText('aa bb cc', 50, 'bold 20px X', (t, font) => (fonts.add(font), TEN(t)));
  assert.deepEqual([...fonts], ['bold 20px X']);
});

// The whole drawing list of the sample at both widths, coordinates worked out from the sizes.
test('the whole receipt: every text and rule in place on 80 and 58 mm', () => {
  const number = code('INV-1a2b-000001');
  const titled = '#' + code('INV-1a2b-000001');
  const expected = {
    576: {
      height: 529,
      rules: [211, 247, 282, 342, 379, 454],
      texts: [
        ['کافه نارنج', 288, 47, 36, true, 'center'],
        ['فاکتور فروش ' + titled, 288, 101, 25, true, 'center'],
        ['شماره فاکتور: ' + number, 553, 139, 20, false, 'right'],
        ['صندوق\u200cدار: ' + 'سارا', 553, 169, 20, false, 'right'],
        ['تاریخ: ' + '۱۴۰۵/۰۱/۰۱ ۱۰:۰۰', 553, 199, 20, false, 'right'],
        ['نام غذا', 553, 235, 20, true, 'right'],
        ['قیمت', 294, 235, 20, true, 'center'],
        ['تعداد', 193, 235, 20, true, 'center'],
        ['جمع', 23, 235, 20, true, 'left'],
        ['چای', 553, 271, 20, false, 'right'],
        ['۵۰,۰۰۰', 294, 271, 20, false, 'center'],
        ['۲', 193, 271, 20, false, 'center'],
        ['۱۰۰,۰۰۰', 23, 271, 20, false, 'left'],
        ['کیک', 553, 303, 20, false, 'right'],
        ['۱۲۰,۰۰۰', 294, 303, 20, false, 'center'],
        ['۱', 193, 303, 20, false, 'center'],
        ['۱۰۰,۰۰۰', 23, 303, 20, false, 'left'],
        ['تخفیف: ' + '۲۰,۰۰۰', 553, 333, 18, false, 'right'],
        ['جمع اقلام', 553, 366, 20, false, 'right'],
        ['۲۰۰,۰۰۰' + TOMAN, 23, 366, 20, false, 'left'],
        ['جمع کل', 553, 403, 26, true, 'right'],
        ['۲۰۰,۰۰۰' + TOMAN, 23, 403, 26, true, 'left'],
        ['[ در انتظار سینک سرور ]', 288, 443, 19, false, 'center'],
        ['ممنون از خرید شما', 288, 478, 19, false, 'center'],
      ],
    },
    384: {
      height: 387,
      rules: [154, 180, 205, 250, 277, 333],
      texts: [
        ['کافه نارنج', 192, 33, 27, true, 'center'],
        ['فاکتور فروش ' + titled, 192, 74, 19, true, 'center'],
        ['شماره فاکتور: ' + number, 369, 102, 15, false, 'right'],
        ['صندوق\u200cدار: ' + 'سارا', 369, 124, 15, false, 'right'],
        ['تاریخ: ' + '۱۴۰۵/۰۱/۰۱ ۱۰:۰۰', 369, 146, 15, false, 'right'],
        ['نام غذا', 369, 172, 15, true, 'right'],
        ['قیمت', 195, 172, 15, true, 'center'],
        ['تعداد', 128, 172, 15, true, 'center'],
        ['جمع', 15, 172, 15, true, 'left'],
        ['چای', 369, 198, 15, false, 'right'],
        ['۵۰,۰۰۰', 195, 198, 15, false, 'center'],
        ['۲', 128, 198, 15, false, 'center'],
        ['۱۰۰,۰۰۰', 15, 198, 15, false, 'left'],
        ['کیک', 369, 222, 15, false, 'right'],
        ['۱۲۰,۰۰۰', 195, 222, 15, false, 'center'],
        ['۱', 128, 222, 15, false, 'center'],
        ['۱۰۰,۰۰۰', 15, 222, 15, false, 'left'],
        ['تخفیف: ' + '۲۰,۰۰۰', 369, 244, 13, false, 'right'],
        ['جمع اقلام', 369, 268, 15, false, 'right'],
        ['۲۰۰,۰۰۰' + TOMAN, 15, 268, 15, false, 'left'],
        ['جمع کل', 369, 295, 20, true, 'right'],
        ['۲۰۰,۰۰۰' + TOMAN, 15, 295, 20, true, 'left'],
        ['[ در انتظار سینک سرور ]', 192, 325, 14, false, 'center'],
        ['ممنون از خرید شما', 192, 351, 14, false, 'center'],
      ],
    },
  };
  for (const width of [576, 384]) {
    const list = layoutReceipt(sample(), SETTINGS, width, TEN);
    const want = expected[width];
    assert.equal(list.width, width);
    assert.equal(list.height, want.height, `height at ${width}`);
    assert.deepEqual(list.texts.map(row), want.texts, `texts at ${width}`);
    const { left, right } = receiptMetrics(width);
    assert.deepEqual(list.lines, want.rules.map((y) => ({ x1: left, y1: y, x2: right, y2: y,
                                                          thickness: 1 })), `rules at ${width}`);
  }
});

test('heading: the logo switch, the title and its number', () => {
  const cases = [
    // [changes, settings, first texts]
    [{}, { show_logo: false }, ['فاکتور فروش #' + code('INV-1a2b-000001')]],
    [{ business_name: '  ' }, {}, ['کسب\u200cوکار', 'فاکتور فروش #' + code('INV-1a2b-000001')]],
    [{ title: ' ', local_number: '' }, { show_logo: false }, ['فاکتور']],
    [{ title: undefined, local_number: 'ORD-9' }, { show_logo: false },
     ['فاکتور #' + code('ORD-9')]],
    // "#" before the number in the Persian line, outside the isolated identifier, so it stands
    // at the same end as before a plain number
    // a server order without a local number: its id is a number, "#" written once
    [{ title: 'فاکتور سفارش', local_number: '#512' }, { show_logo: false }, ['فاکتور سفارش #۵۱۲']],
    // the table closing an order's title is drawn as the detail line draws it
    [{ title: 'سفارش میز 4', local_number: '', table_number: '4' }, { show_logo: false },
     ['سفارش میز ۴', 'میز: ۴']],
    [{ title: 'سفارش میز B2', local_number: '', table_number: 'B2' }, { show_logo: false },
     ['سفارش میز ' + code('B2'), 'میز: ' + code('B2')]],
  ];
  for (const [changes, settings, first] of cases) {
    const list = layoutReceipt({ ...sample(), ...changes }, settings, 576, TEN);
    assert.deepEqual(list.texts.slice(0, first.length).map((t) => t.text), first);
    assert.equal(list.texts[0].y, 47, 'the first baseline is margin + base');
  }
});

test('detail lines: present values only, in their order, digits in Persian', () => {
  const empty = { local_number: '', cashier_name: '', issued_at_local: '' };
  // The right-aligned paragraphs between the title and the column heads.
  const details = (receipt) => {
    const { texts } = layoutReceipt({ ...sample(), ...empty, ...receipt }, { show_logo: false },
                                    576, TEN);
    const heads = texts.findIndex((t) => t.text === 'نام غذا');
    return texts.slice(0, heads).filter((t) => t.align === 'right').map((t) => t.text);
  };
  const cases = [
    [{}, []],
    [{ table_number: '12' }, ['میز' + ': ۱۲']],
    [{ customer_phone: '09120000000' }, ['مشتری: ' + '۰۹۱۲۰۰۰۰۰۰۰']],
    [{ delivery_code: 'A7' }, ['کد تحویل: ' + code('A7')]],
    [{ delivery_code: '4821' }, ['کد تحویل: ' + '۴۸۲۱']],
    [{ pager_number: '5' }, ['پیجر: ' + '۵']],
    [{ is_takeaway: true }, ['نوع سفارش: بیرون\u200cبر']],
    [{ server_id: 5001 }, ['شماره سرور: ' + '۵۰۰۱']],
    [{ server_id: 0, is_takeaway: false, pager_number: '' }, []],
    [{ local_number: 'INV-1', table_number: '3', cashier_name: 'x', issued_at_local: 'd',
       is_takeaway: true, server_id: 7 },
     ['شماره فاکتور: ' + code('INV-1'), 'میز' + ': ۳', 'صندوق\u200cدار: ' + 'x', 'تاریخ: ' + 'd',
      'نوع سفارش: بیرون\u200cبر', 'شماره سرور: ' + '۷']],
  ];
  for (const [receipt, want] of cases) assert.deepEqual(details(receipt), want, JSON.stringify(receipt));
  // A name typed with ASCII digits is drawn as every number is; a Latin name keeps its own.
  assert.deepEqual(details({ cashier_name: 'سارا 2' }), ['صندوق\u200cدار: سارا ۲']);
  assert.deepEqual(details({ cashier_name: 'Ava 2' }), ['صندوق\u200cدار: Ava 2']);
  // The panel names tables in the business's own word.
  globalThis.TABLE_WORD = 'Tisch';
  try {
    assert.equal(tableWord(), 'Tisch');
    const list = layoutReceipt({ ...sample(), table_number: '4' }, {}, 576, TEN, tableWord());
    assert.ok(list.texts.some((t) => t.text === 'Tisch: ۴'));
    globalThis.TABLE_WORD = '   ';
    assert.equal(tableWord(), 'میز');
    globalThis.TABLE_WORD = 12;
    assert.equal(tableWord(), 'میز');
  } finally {
    delete globalThis.TABLE_WORD;
  }
  assert.equal(tableWord(), 'میز');
});

test('names typed with ASCII digits: Persian digits in a Persian name, as written in a Latin one', () => {
  const receipt = {
    ...sample(),
    business_name: 'کافه 24',
    items: [
      { name: 'چای 2 نفره', qty: 1, unit_price: 1000, discount: 0 },
      { name: 'Coke 330ml', qty: 1, unit_price: 1000, discount: 0 },
    ],
  };
  const { texts } = layoutReceipt(receipt, SETTINGS, 576, TEN);
  const shown = texts.map((t) => t.text);
  for (const want of ['کافه ۲۴', 'چای ۲ نفره', 'Coke 330ml']) assert.ok(shown.includes(want), want);
});

test('items: wrapped names under the name anchor, long words cut to the column, discounts', () => {
  const { nameX } = receiptColumns(receiptMetrics(576));
  // Column width 190: 19 characters at ten dots each.
  const receipt = {
    ...sample(),
    items: [
      { name: 'aaaaaaaaa bbbbbbbbb ccccc', qty: 1.5, unit_price: 1001, discount: 0 },
      { name: 'x'.repeat(40), qty: 3, unit_price: 10, discount: 50 },
      { name: '  ', qty: 0.25, unit_price: 3, discount: 0 },
    ],
  };
  const list = layoutReceipt(receipt, { show_logo: false }, 576, TEN);
  const at = (text) => list.texts.find((t) => t.text === text);
  const first = at('aaaaaaaaa bbbbbbbbb');
  assert.equal(first.x, nameX);
  const second = at('ccccc');
  assert.deepEqual([second.x, second.y - first.y], [nameX, 30]);
  // 1.5 × 1001 = 1501.5 rounds up; a quantity keeps its fraction.
  assert.equal(list.texts.find((t) => t.y === first.y && t.align === 'left').text, '۱,۵۰۲');
  assert.equal(list.texts.find((t) => t.y === first.y && t.x === 193).text, '۱٫۵');
  // 40 characters in a column of 19: cut into 19, 19 and 2, all under the name anchor.
  const long = at('x'.repeat(19));
  assert.equal(long.x, nameX);
  const cut = list.texts.filter((t) => /^x+$/.test(t.text));
  assert.deepEqual(cut.map((t) => [t.text.length, t.x, t.y - long.y]),
                   [[19, nameX, 0], [19, nameX, 30], [2, nameX, 60]]);
  // 3 × 10 − 50 is below zero: the line counts as 0.
  assert.equal(list.texts.find((t) => t.y === long.y && t.align === 'left').text, '۰');
  assert.equal(at('تخفیف: ' + '۵۰').y - long.y, 90);
  const dash = at('-');
  assert.equal(list.texts.find((t) => t.y === dash.y && t.x === 193).text, '۰٫۲۵');
  // One separator between each two items, none after the last.
  assert.equal(list.lines.filter((l) => l.y1 > first.y && l.y1 < dash.y).length, 2);
  // 1502 + 0 + 1 (0.75 rounds up)
  assert.equal(at('جمع اقلام').y, list.texts.find((t) => t.text === '۱,۵۰۳' + TOMAN).y);
});

test('totals: the item sum without charges, the charge rows only where they apply', () => {
  const totals = (charges) => {
    const list = layoutReceipt({ ...sample(), charges, pending_sync: false }, { show_logo: false },
                               576, TEN);
    const start = list.texts.findIndex((t) => t.text === 'جمع اقلام');
    const rows = [];
    for (let i = start; i < list.texts.length; i += 2) {
      assert.equal(list.texts[i].y, list.texts[i + 1].y, 'label and value share a baseline');
      rows.push([list.texts[i].text, list.texts[i + 1].text]);
    }
    return rows;
  };
  const m = (text) => text + TOMAN;
  const charge = (more) => ({ subtotal: 200000, service_fee_percent: 0, service_fee_amount: 0,
                              discount_amount: 0, tax_percent: 0, tax_amount: 0, total: 200000,
                              ...more });
  const cases = [
    [null, [['جمع اقلام', m('۲۰۰,۰۰۰')], ['جمع کل', m('۲۰۰,۰۰۰')]]],
    [charge({ service_fee_percent: 10 }),
     [['جمع اقلام', m('۲۰۰,۰۰۰')], ['حق سرویس (' + '۱۰' + '٪)', m('۰')],
      ['جمع کل', m('۲۰۰,۰۰۰')]]],
    [charge({ service_fee_amount: -100, discount_amount: 5000, tax_percent: 9.5, tax_amount: 19000,
              total: 213900 }),
     [['جمع اقلام', m('۲۰۰,۰۰۰')], ['حق سرویس (' + '۰' + '٪)', m('-۱۰۰')],
      ['تخفیف', m('۵,۰۰۰')], ['ارزش افزوده (' + '۹٫۵' + '٪)', m('۱۹,۰۰۰')],
      ['جمع کل', m('۲۱۳,۹۰۰')]]],
    [charge({ subtotal: 1, tax_amount: 2, total: 3 }),
     [['جمع اقلام', m('۱')], ['ارزش افزوده (' + '۰' + '٪)', m('۲')], ['جمع کل', m('۳')]]],
  ];
  for (const [charges, rows] of cases) assert.deepEqual(totals(charges), rows, JSON.stringify(charges));
});

test('pending line and footer: the footer brings its own rule, nothing else does', () => {
  const tail = (receipt, settings) => {
    const list = layoutReceipt({ ...sample(), ...receipt }, settings, 576, TEN);
    const grand = list.texts.find((t) => t.text === 'جمع کل');
    return {
      after: list.texts.filter((t) => t.y > grand.y).map((t) => t.text),
      rulesAfter: list.lines.filter((l) => l.y1 > grand.y).length,
      height: list.height,
    };
  };
  assert.deepEqual(tail({ pending_sync: true }, { footer_text: '' }),
                   { after: ['[ در انتظار سینک سرور ]'], rulesAfter: 0, height: 403 + 40 + 29 + 23 });
  assert.deepEqual(tail({ pending_sync: false }, { footer_text: '   ' }),
                   { after: [], rulesAfter: 0, height: 403 + 40 + 23 });
  assert.deepEqual(tail({ pending_sync: false }, { footer_text: 'ممنون از خرید شما' }),
                   { after: ['ممنون از خرید شما'], rulesAfter: 1, height: 403 + 40 - 18 + 24 + 28 + 23 });
});

test('a long one-word name stays in its column on both papers, none of it lost', () => {
  // One word: a Persian compound joined by non-joiners, wider than either name column.
  const name = 'سیب\u200cزمینی\u200cسرخ\u200cکرده\u200cمخصوص\u200cسرآشپز\u200cبا\u200cسس\u200cقارچ';
  for (const width of [576, 384]) {
    const { nameX, nameWidth } = receiptColumns(receiptMetrics(width));
    const receipt = { ...sample(), items: [{ name, qty: 2, unit_price: 1250000, discount: 0 }] };
    const list = layoutReceipt(receipt, { show_logo: false }, width, TEN);
    const parts = list.texts.filter((t) => t.x === nameX && name.includes(t.text) && t.text !== '');
    assert.ok(parts.length >= 2, `wrapped at ${width}`);
    assert.equal(parts.map((t) => t.text).join(''), name, `nothing lost at ${width}`);
    for (const part of parts) {
      assert.ok(TEN(part.text) <= nameWidth, `"${part.text}" fits ${nameWidth} at ${width}`);
    }
    // Each piece but the last ends at a seam of the compound.
    for (const part of parts.slice(0, -1)) assert.ok(part.text.endsWith('\u200c'), part.text);
    // The numbers share the first piece's baseline, each in its own column.
    const numbers = list.texts.filter((t) => t.y === parts[0].y && t.x !== nameX);
    assert.deepEqual(numbers.map((t) => t.text), ['۱,۲۵۰,۰۰۰', '۲', '۲,۵۰۰,۰۰۰']);
  }
});
