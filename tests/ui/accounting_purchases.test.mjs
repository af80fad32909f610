// The purchase invoice lines matched to stock items by name, the invoice's sums and the lines it
// sends, and the recipe preview with its cost and suggested price.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  invoiceSums, keepLineItem, keptInvoiceLines, matchLineItem,
} from '../../ui/src/panel/features/accounting/purchases/lines.js';
import { pricingPreview } from '../../ui/src/panel/features/accounting/pricing/preview.js';

const ITEMS = [
  { id: 1, name: 'Coffee beans', unit: 'kg', grams_per_unit: 1000 },
  { id: 2, name: ' Flour ', unit: 'sack', grams_per_unit: 1500 },
  { id: 3, name: 'Cups', unit: 'pcs', grams_per_unit: 0 },
];
const line = (fields) => ({ inventoryItemId: 0, name: '', unit: '', grams: '', quantity: '', unitPrice: '', ...fields });

test('a line takes the stock item its name names, filling only its empty unit and grams', () => {
  const cases = [
    // [line, matched id, unit, grams]
    [line({ name: 'Coffee beans' }), 1, 'kg', '۱۰۰۰'],
    [line({ name: '  Coffee beans ' }), 1, 'kg', '۱۰۰۰'],
    [line({ name: 'Flour', unit: 'box' }), 2, 'box', '۱۵۰۰'],
    [line({ name: 'Flour', grams: '900' }), 2, 'sack', '900'],
    [line({ name: 'Cups' }), 3, 'pcs', ''],
    [line({ name: 'coffee beans' }), 0, '', ''],
    [line({ name: '' }), 0, '', ''],
    // Renamed to a name no item has: the earlier stock item goes.
    [line({ name: 'Oat milk', inventoryItemId: 1, unit: 'kg' }), 0, 'kg', ''],
  ];
  for (const [given, id, unit, grams] of cases) {
    const out = { ...given };
    matchLineItem(out, ITEMS);
    assert.deepEqual([out.inventoryItemId, out.unit, out.grams], [id, unit, grams], given.name);
  }
});

test('a line keeps its stock item only while it still names it', () => {
  const cases = [
    [line({ name: 'Coffee beans', inventoryItemId: 1 }), 1],
    [line({ name: ' Coffee beans  ', inventoryItemId: 1 }), 1],
    [line({ name: 'Coffee bean', inventoryItemId: 1 }), 0],
    [line({ name: 'Flour', inventoryItemId: 1 }), 0],
    [line({ name: 'Ghost', inventoryItemId: 99 }), 0], // an item no longer listed
    [line({ name: 'Sugar' }), 0],
  ];
  for (const [given, id] of cases) assert.equal(keepLineItem({ ...given }, ITEMS).inventoryItemId, id, given.name);
});

test('sums, the discount and the lines an invoice sends', () => {
  const lines = [
    line({ name: 'Coffee beans', inventoryItemId: 1, quantity: '۲', unitPrice: '2,400,000' }),
    line({ name: 'Renamed', inventoryItemId: 1, quantity: '1.5', unitPrice: '40000' }),
    line({ name: '  ', quantity: '3', unitPrice: '100' }), // no name, no item: not sent
    line({ name: 'Sugar', quantity: '0', unitPrice: '5000' }), // no quantity: not sent
  ];
  assert.deepEqual(invoiceSums({ lines, discount: '' }), { sum: 4860300, final: 4860300 });
  assert.deepEqual(invoiceSums({ lines, discount: '۵۰۰۰۰۰۰' }), { sum: 4860300, final: 0 });
  const kept = keptInvoiceLines({ lines }, ITEMS);
  assert.deepEqual(kept.map((l) => [l.name, l.inventoryItemId]), [['Coffee beans', 1], ['Renamed', 0]]);
  assert.equal(lines[1].inventoryItemId, 1, 'the draft itself is left as it was');
});

const money = (digits) => `${digits} تومان`;

test('the recipe preview', () => {
  const pricing = {
    answer: {
      round_step: 0,
      inventory: [
        { id: 1, name: 'Beans', unit: 'kg', grams_per_unit: 1000, unit_cost: 1000000 },
        { id: 2, name: 'Cups', unit: 'pcs', grams_per_unit: 0, unit_cost: 1500 },
        { id: 3, name: 'Salt', unit: 'kg', grams_per_unit: 1000, unit_cost: 0 },
        { id: 4, name: 'Milk', unit: 'l', grams_per_unit: 1000, unit_cost: 60000 },
      ],
    },
  };
  const draft = (rows, profit = '30', autoPrice = true) => ({ itemId: 1, autoPrice, profit, rows });
  const cases = [
    [draft([{ itemId: 0, grams: '' }]), 'هنوز ماده\u200cای در دستور پخت ثبت نشده است.', false],
    [draft([{ itemId: 1, grams: '0' }]), 'هنوز ماده\u200cای در دستور پخت ثبت نشده است.', false],
    [draft([{ itemId: 1, grams: '250' }]),
     `بهای مواد: ${money('۲۵۰,۰۰۰')} — با سود ۳۰٪ قیمت پیشنهادی: ${money('۳۲۵,۰۰۰')} (گرد به بالا به ${money('۱,۰۰۰')}).`, false],
    [draft([{ itemId: 1, grams: '250' }, { itemId: 4, grams: '150' }], '12.5'),
     `بهای مواد: ${money('۲۵۹,۰۰۰')} — با سود ۱۲.۵٪ قیمت پیشنهادی: ${money('۲۹۲,۰۰۰')} (گرد به بالا به ${money('۱,۰۰۰')}).`, false],
    [draft([{ itemId: 1, grams: '250' }], '', false),
     `بهای تخمینی مواد (برای اطلاع): ${money('۲۵۰,۰۰۰')} — قیمت فروش در این حالت از تب منو به\u200cصورت دستی کنترل می\u200cشود.`, false],
    [draft([{ itemId: 1, grams: '250' }, { itemId: 2, grams: '1' }, { itemId: 3, grams: '5' }, { itemId: 9, grams: '2' }]),
     'دستور پخت ناقص است؛ برای «Cups، Salt، ماده» وزن هر واحد یا بهای خرید ثبت نشده است (در بخش انبار تکمیل کنید).' +
     `\nبهای موادِ ثبت\u200cشده: ${money('۲۵۰,۰۰۰')}`, true],
  ];
  for (const [given, text, bad] of cases) assert.deepEqual(pricingPreview(pricing, given), { text, bad }, text);
  assert.deepEqual(pricingPreview({ answer: null }, draft([])), { text: null, bad: false });
});
