// What the panel builds from its own state without any server: the order's items text, the
// menu item's body, the picture argument, money objects, the numbers a path may carry, the
// drawer drafts after a drawer answer, and the offline order list from today's ledger.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { orderNumber, lineNumber } from '../../ui/src/panel/shared/relay.js';
import { cartItemsText } from '../../ui/src/panel/features/order/requests.js';
import { menuItemBody, pictureArgument } from '../../ui/src/panel/features/menu/requests.js';
import { paymentAmounts } from '../../ui/src/panel/shared/amounts.js';
import {
  closeDraft,
  handoverDrafts,
  handoverTyped,
  syncDrawerDrafts,
} from '../../ui/src/panel/features/drawer/drafts.js';
import { writeDraftField } from '../../ui/src/app/drafts.js';
import { offlineOrders, localDocumentOf } from '../../ui/src/panel/features/orders/local.js';
import { cartSalesLines } from '../../ui/src/panel/features/order/cart.js';

test('the items text: compact JSON, whole prices, custom only on a free item', () => {
  const cart = [
    { name: 'قهوه', price: 45000, qty: 2, unit: 'عدد' },
    { name: 'کیک خانگی', price: '30000', qty: 1.5, custom: true },
  ];
  const text = cartItemsText(cart);
  assert.equal(text, '[{"name":"قهوه","price":45000,"qty":2},{"name":"کیک خانگی","price":30000,"qty":1.5,"custom":true}]');
  assert.equal(Object.hasOwn(JSON.parse(text)[0], 'custom'), false);
  assert.equal(cartItemsText([]), '[]');
  assert.equal(cartItemsText(null), '[]');
});

test('the menu item body: trimmed texts, whole price, optional members only when typed', () => {
  const values = {
    name: '  لاته ', price: '۴۵٬۰۰۰', category: ' نوشیدنی ', subcategory: 'گرم', description: ' شیر ',
    unit: '', packQuantity: ' 6 ', cartonPacks: null,
  };
  assert.deepEqual(menuItemBody(42, -1, values), {
    customer_id: 42, name: 'لاته', price: 45000, category: 'نوشیدنی', subcategory: 'گرم',
    description: 'شیر', pack_quantity: '6',
  });
  assert.deepEqual(menuItemBody(42, 0, { name: 'x', price: 10, unit: 'kg', cartonPacks: '4', removeImage: true }), {
    customer_id: 42, index: 0, name: 'x', price: 10, category: '', subcategory: '', description: '',
    unit: 'kg', carton_packs: '4', remove_image: true,
  });
  // An existing item is named by its id beside its position; a new one, or an id that is no
  // whole number, names none.
  const cases = [
    [3, 201, { index: 3, item_id: 201 }],
    [3, null, { index: 3 }],
    [3, '201', { index: 3 }],
    [-1, 201, {}],
  ];
  for (const [index, id, members] of cases) {
    assert.deepEqual(menuItemBody(42, index, { name: 'x', price: 10 }, id), {
      customer_id: 42, ...members, name: 'x', price: 10, category: '', subcategory: '',
      description: '',
    }, JSON.stringify([index, id]));
  }
});

test('the picture argument: data URL head dropped, name and type defaults', () => {
  assert.deepEqual(pictureArgument('data:image/png;base64,iVBORw0K', 'a.png', 'image/png'),
                   { base64: 'iVBORw0K', name: 'a.png', mime: 'image/png' });
  assert.deepEqual(pictureArgument('data:;base64,AAAA', '', undefined),
                   { base64: 'AAAA', name: 'image', mime: 'image/jpeg' });
});

test('money objects: each channel a whole number, never below 0', () => {
  const cases = [
    [{ cash: '۱۲۰۰۰', card: '5', transfer: '1,500' }, { cash: 12000, card: 5, transfer: 1500 }],
    [{ cash: 2500.5 }, { cash: 2501, card: 0, transfer: 0 }],
    [{ cash: -7 }, { cash: 0, card: 0, transfer: 0 }],
    [null, { cash: 0, card: 0, transfer: 0 }],
  ];
  for (const [texts, money] of cases) assert.deepEqual(paymentAmounts(texts), money, JSON.stringify(texts));
});

test('a path carries a whole order id from 1 and a line index from 0, nothing else', () => {
  const ids = [[17, 17], ['17', 17], [0, null], [-3, null], [1.5, null], ['1/../x', null], [null, null],
               ['', null], [2 ** 60, null]];
  for (const [value, expected] of ids) {
    if (expected === null) {
      assert.throws(() => orderNumber(value), (error) => error.code === 'validation', String(value));
    } else {
      assert.equal(orderNumber(value), expected);
    }
  }
  assert.equal(lineNumber(0), 0);
  assert.throws(() => lineNumber(-1), (error) => /شناسه|ردیف/.test(error.message));
});

test('drawer drafts: typed counts kept while a drawer is open, handover drafts follow the list', () => {
  const typed = { cash: '5000', card: '12', transfer: '', receiverId: '9', shiftLabel: 'صبح', note: 'n' };
  for (const [member, value] of Object.entries(typed)) writeDraftField(`drawerClose.${member}`, value);
  for (const [member, value] of [['3:cash', '100'], ['3:note', 'x'], ['8:card', '5'], ['4.5:cash', '1']]) {
    writeDraftField(`drawerHandover.${member}`, value);
  }
  syncDrawerDrafts({ id: 1 }, [{ id: 3 }, { id: 4 }, { name: 'no id' }]);
  assert.deepEqual({ ...closeDraft }, typed);
  assert.deepEqual({ ...handoverDrafts }, { '3:cash': '100', '3:note': 'x' });
  assert.deepEqual(handoverTyped(3), { received: { cash: '100', card: '', transfer: '' }, note: 'x' });
  assert.deepEqual(handoverTyped(4), { received: { cash: '', card: '', transfer: '' }, note: '' });
  syncDrawerDrafts(null, 'not a list');
  assert.deepEqual({ ...closeDraft },
                   { cash: '', card: '', transfer: '', receiverId: '', shiftLabel: '', note: '' });
  assert.deepEqual({ ...handoverDrafts }, {});
});

test('offline orders from today\'s ledger: order documents only, line totals rounded each', () => {
  const today = {
    documents: [
      { kind: 'order', client_uuid: 'u-1', server_id: null, local_number: 'S-1', state: 'pending',
        status: 'pending', status_label: 'در انتظار', settled: false, pending_settlement: false,
        table_number: '4', time_label: '10:15',
        lines: [{ name: 'کباب', qty: 1.5, price: 10001 }, { name: 'دوغ', qty: 1, price: 20000 }] },
      { kind: 'invoice', client_uuid: 'u-2', lines: [{ name: 'x', qty: 1, price: 5 }] },
      { kind: 'order', client_uuid: 'u-3', server_id: 77, local_number: 'S-2', state: 'synced',
        status: 'ready', settled: true, table_number: '', time_label: '11:00',
        lines: [{ name: 'چای', qty: 2, price: 15000 }] },
      null,
    ],
  };
  const orders = offlineOrders(today);
  assert.equal(orders.length, 2);
  assert.deepEqual(orders[0], {
    id: 0, client_uuid: 'u-1', local_number: 'S-1', status_label: 'در انتظار', status: 'pending',
    settled: false, pending_settlement: false, sync_state: 'pending', total_price: 35002,
    date_label: '10:15', table_number: '4',
    items: [{ name: 'کباب', qty: 1.5, price: 10001, sent: false }, { name: 'دوغ', qty: 1, price: 20000, sent: false }],
  });
  assert.equal(orders[1].id, 77);
  assert.equal(Object.hasOwn(orders[1], 'table_number'), false);
  assert.deepEqual(orders[1].items.map((item) => item.sent), [true]);
  assert.deepEqual(offlineOrders(null), []);
  assert.deepEqual(offlineOrders({ documents: [] }), []);

  const cases = [
    [{ client_uuid: 'u-1', id: 0 }, 'u-1'],
    [{ client_uuid: 'other', id: 77 }, 'u-3'],
    [{ id: 77 }, 'u-3'],
    [{ client_uuid: 'u-2' }, null],
    [{ id: 0 }, null],
    [{ client_uuid: '', id: null }, null],
  ];
  for (const [order, uuid] of cases) {
    assert.equal(localDocumentOf(today, order)?.client_uuid ?? null, uuid, JSON.stringify(order));
  }
});

test('the cart as sales lines of the local order commands', () => {
  assert.deepEqual(cartSalesLines([{ name: 'قهوه', price: 45000, qty: 2, custom: true }]),
                   [{ name: 'قهوه', qty: 2, unit_price: 45000, discount: 0 }]);
});
