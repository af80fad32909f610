// The panel controller's reading of its description: controls, features, the business's words,
// accounting capabilities, online or not, and the panel's small formatting functions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CashierPanel } from '../../ui/src/panel/controller.js';
import { formatPercent, moneyText, errorText } from '../../ui/src/panel/shared/format.js';
import { escapeHtml } from '../../ui/src/core/html.js';
import { currentPanel } from '../../ui/src/core/activity.js';

const fa = (text) => String(text).replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
const UNKNOWN = 'خطای نامشخص رخ داد.';

function panel(bootstrap, status = { state: 'online_synced' }) {
  const toasts = [];
  const made = new CashierPanel({ toast: (text, kind) => toasts.push([text, kind]) },
                                { business: { id: 1 }, user: { id: 2 }, controls: [], ...bootstrap },
                                status);
  made.toasts = toasts;
  return made;
}

test('controls: the first control of the key decides; a missing key or unknown state is hidden', () => {
  const p = panel({
    controls: [
      { key: 'order.view', state: 'active', permission: 'order_view' },
      { key: 'order.view', state: 'hidden' },
      { key: 'drawer.open', state: 'disabled', reason: 'سرور لازم است', permission: 'drawer_open' },
      { key: 'menu.view', state: 'hidden' },
      { key: 'odd', state: 'ACTIVE' },
      null,
      'order.create',
    ],
  });
  const cases = [
    ['order.view', 'active', true],
    ['drawer.open', 'disabled', false],
    ['menu.view', 'hidden', false],
    ['order.create', 'hidden', false],
    ['Order.View', 'hidden', false],
    ['odd', 'hidden', false],
    ['', 'hidden', false],
  ];
  for (const [key, state, can] of cases) {
    assert.equal(p.stateOf(key), state, key);
    assert.equal(p.can(key), can, key);
  }
  assert.equal(p.control('drawer.open').reason, 'سرور لازم است');
  assert.equal(p.control('order.create'), null);
  for (const controls of [undefined, null, 'x', {}]) {
    assert.equal(panel({ controls }).stateOf('order.view'), 'hidden', String(controls));
  }
});

test('feature: only the JSON value true switches a feature on', () => {
  const cases = [
    [{ features: { print: true } }, true],
    [{ features: { print: 'true' } }, false],
    [{ features: { print: 1 } }, false],
    [{ features: { print: false } }, false],
    [{ features: {} }, false],
    [{ print: true }, false],
    [{ features: null }, false],
    [null, false],
    [undefined, false],
    ['features', false],
  ];
  for (const [features, on] of cases) {
    assert.equal(panel({ features }).feature('print'), on, JSON.stringify(features));
  }
  assert.equal(panel({ features: { features: {} } }).feature('constructor'), false);
});

test('word: a non-empty vocabulary entry, else the five defaults, else nothing', () => {
  const vocabulary = { order: 'فیش', menu: '', table: 7, tip: 'انعام', item: null };
  const cases = [
    ['order', vocabulary, 'فیش'],
    ['menu', vocabulary, 'منو'],
    ['table', vocabulary, 'میز'],
    ['item', vocabulary, 'آیتم'],
    ['ingredient', vocabulary, 'اقلام'],
    ['tip', vocabulary, 'انعام'],
    ['other', vocabulary, ''],
    ['constructor', vocabulary, ''],
    ['__proto__', vocabulary, ''],
    ['order', undefined, 'سفارش'],
    ['order', { order: '' }, 'سفارش'],
    ['order', ['فیش'], 'سفارش'],
  ];
  for (const [key, vocab, word] of cases) {
    assert.equal(panel({ vocabulary: vocab }).word(key), word, `${key} ${JSON.stringify(vocab)}`);
  }
});

test('accounting capabilities: any one permission of the capability grants it', () => {
  const table = {
    inventoryManage: ['inventory_manage'],
    inventoryStock: ['inventory_stock'],
    wasteRegister: ['waste_register'],
    invoiceManage: ['invoice_manage'],
    invoiceView: ['invoice_view', 'invoice_manage', 'payment_manage'],
    supplierManage: ['supplier_manage'],
    paymentManage: ['payment_manage'],
    pricingManage: ['pricing_manage'],
    recipeManage: ['recipe_manage'],
    payrollManage: ['payroll_manage'],
    payrollAdvance: ['payroll_advance'],
    drawerReport: ['drawer_report'],
  };
  const all = Object.values(table).flat();
  for (const [capability, permissions] of Object.entries(table)) {
    for (const permission of permissions) {
      assert.equal(panel({ permissions: [permission] }).accounting.can(capability), true, `${capability} ${permission}`);
    }
    const others = all.filter((permission) => !permissions.includes(permission));
    assert.equal(panel({ permissions: others }).accounting.can(capability), false, capability);
    assert.equal(panel({}).accounting.can(capability), false, `${capability} without permissions`);
  }
  for (const unknown of ['inventory_manage', 'constructor', 'toString', '']) {
    assert.equal(panel({ permissions: all }).accounting.can(unknown), false, unknown);
  }
  const subs = panel({ accounting_subs: ['summary', 'cash'] });
  assert.deepEqual(['summary', 'cash', 'report'].map((sub) => subs.accounting.visible(sub)), [true, true, false]);
  assert.equal(panel({ accounting_subs: 'summary' }).accounting.visible('summary'), false);
});

test('online: fetched now and the register not offline_blocked; accounting needs it too', () => {
  const accounting = [{ key: 'accounting', state: 'disabled' }];
  const cases = [
    [{ online: true, cached: false }, 'online_synced', true],
    [{ online: true, cached: false }, 'offline_pending', true],
    [{ online: true, cached: false }, 'offline_blocked', false],
    [{ online: false, cached: true }, 'online_synced', false],
    [{ online: 'true' }, 'online_synced', false],
    [{}, 'online_synced', false],
  ];
  for (const [flags, state, online] of cases) {
    const p = panel({ ...flags, controls: accounting }, { state });
    assert.equal(p.online, online, `${JSON.stringify(flags)} ${state}`);
    assert.equal(p.accounting.canView(), online, `${JSON.stringify(flags)} ${state}`);
  }
  assert.equal(panel({ online: true }, null).online, true);
  assert.equal(panel({ online: true, controls: [] }).accounting.canView(), false, 'accounting hidden');
});

test('menu list: the management list when it holds items, else the menu', () => {
  const p = panel({});
  p.menu.items = [{ name: 'a' }];
  assert.equal(p.menu.list(), p.menu.items);
  p.menu.manageItems = [{ name: 'b' }];
  assert.equal(p.menu.list(), p.menu.manageItems);
  p.menu.manageItems = [];
  assert.equal(p.menu.list(), p.menu.items);
});

test('a new controller is the page\'s current panel until it is disposed', () => {
  const first = panel({});
  assert.equal(currentPanel(), first);
  const second = panel({});
  first.dispose();
  assert.equal(currentPanel(), second, 'an older controller leaves the newer one in place');
  second.dispose();
  assert.equal(currentPanel(), null);
  assert.equal(second.view, 'order');
  assert.deepEqual([second.busy, second.modal, second.openCards.size], [false, null, 0]);
});

test('fail and errorText: the error\'s message, else the unknown-error text', () => {
  const cases = [
    [{ message: 'سرور پاسخ نداد', code: 'network' }, 'سرور پاسخ نداد'],
    [{ message: '' }, UNKNOWN],
    [{ code: 'x' }, UNKNOWN],
    [{ message: 12 }, UNKNOWN],
    [null, UNKNOWN],
    [undefined, UNKNOWN],
    ['text', UNKNOWN],
  ];
  for (const [error, text] of cases) {
    assert.equal(errorText(error), text, JSON.stringify(error));
    const p = panel({});
    p.fail(error);
    assert.deepEqual(p.toasts, [[text, 'error']], JSON.stringify(error));
  }
  const silent = new CashierPanel({}, { business: { id: 1 } }, null);
  silent.fail({ message: 'x' });
  silent.rerender();
});

test('formatPercent: two decimals at most, Persian digits, the point kept, then the sign', () => {
  const cases = [
    [12.345, '12.35'],
    [12.344, '12.34'],
    [1.005, '1.01'],
    [10, '10'],
    [10.5, '10.5'],
    [0.1, '0.1'],
    [0, '0'],
    [-2.5, '-2.5'],
    [-0.001, '0'],
    ['7.25', '7.25'],
    ['abc', '0'],
    [null, '0'],
    [undefined, '0'],
    [Infinity, '0'],
  ];
  for (const [value, digits] of cases) {
    assert.equal(formatPercent(value), fa(digits) + '٪', String(value));
  }
});

test('moneyText and escapeHtml', () => {
  assert.equal(moneyText(1234567), '۱,۲۳۴,۵۶۷ تومان');
  assert.equal(moneyText(undefined), '۰ تومان');
  assert.equal(moneyText('2500'), '۲,۵۰۰ تومان');
  assert.equal(escapeHtml(`<a href="x">'&'</a>`), '&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;');
  assert.equal(escapeHtml(undefined), '');
});
