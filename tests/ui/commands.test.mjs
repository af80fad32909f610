// The command layer against a fake shell object that records every call: each method sends its
// own command with its own keys, failures come back as error values, and whole-number arguments
// are rounded or refused on the page (a refused call never reaches the shell).
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  commands,
  invokeCommand,
  toCommandError,
  appVersion,
  onCloseRequested,
  destroyWindow,
} from '../../ui/src/core/commands.js';

const UNKNOWN = "خطای نامشخص رخ داد.";

let calls;
let answer;
function installShell(overrides = {}) {
  calls = [];
  answer = (name) => ({ answered: name });
  globalThis.__ZELKOR__ = {
    invoke(name, args) {
      calls.push([name, JSON.parse(JSON.stringify(args))]);
      return Promise.resolve().then(() => answer(name, args));
    },
    version: () => Promise.resolve('1.0.10'),
    onCloseRequested: (listener) => {
      calls.push(['onCloseRequested', typeof listener]);
      return Promise.resolve();
    },
    destroyWindow: () => {
      calls.push(['destroyWindow']);
      return Promise.resolve();
    },
    ...overrides,
  };
}

beforeEach(() => installShell());

const line = { name: 'چای', qty: 1.5, unit_price: 20000, discount: 0 };
const image = { base64: 'AAAA', name: 'a.png', mime: 'image/png' };

// [method, parameters, command, argument object as the shell receives it (after JSON)]
const TABLE = [
  ['bootstrap', [], 'bootstrap', {}],
  ['panelBootstrap', [], 'panel_bootstrap', {}],
  ['panelStoredCopy', [], 'panel_stored_copy', {}],
  ['panelRequest', ['POST', '/orders', { a: 1 }], 'panel_request',
   { method: 'POST', path: '/orders', body: { a: 1 } }],
  ['panelRequest', ['POST', '/orders'], 'panel_request', { method: 'POST', path: '/orders', body: null }],
  ['panelFormRequest', ['/menu/save', { id: 2 }, image], 'panel_form_request',
   { path: '/menu/save', body: { id: 2 }, imageBase64: 'AAAA', imageName: 'a.png', imageMime: 'image/png' }],
  ['panelFormRequest', ['/menu/save', { id: 2 }], 'panel_form_request',
   { path: '/menu/save', body: { id: 2 }, imageBase64: null, imageName: null, imageMime: null }],
  ['backupExitPreference', [], 'backup_exit_preference', {}],
  ['setBackupExitPreference', ['always'], 'set_backup_exit_preference', { preference: 'always' }],
  ['backupDirectory', [], 'backup_directory', {}],
  ['setBackupDirectory', ['/tmp/b'], 'set_backup_directory', { directory: '/tmp/b' }],
  ['backupStatus', [], 'backup_status', {}],
  ['serverSnapshot', [], 'server_snapshot', {}],
  ['openBackupFolder', [], 'open_backup_folder', {}],
  ['refusedStore', [], 'refused_store', {}],
  ['copyStoreFiles', [], 'copy_store_files', {}],
  ['goOnWithoutLog', [], 'go_on_without_log', {}],
  ['login', [{ username: 'u', password: 'p', pin: '1234', businessId: 7, extra: 1 }], 'login',
   { username: 'u', password: 'p', pin: '1234', businessId: 7 }],
  ['login', [{ username: 'u', password: 'p', pin: '1234' }], 'login',
   { username: 'u', password: 'p', pin: '1234', businessId: null }],
  ['unlock', ['1234'], 'unlock', { pin: '1234' }],
  ['unlockUser', [5, '1234'], 'unlock_user', { userId: 5, pin: '1234' }],
  ['lock', [], 'lock', {}],
  ['logout', [], 'logout', {}],
  ['status', [], 'status', {}],
  ['tick', [], 'tick', {}],
  ['heartbeat', [], 'heartbeat', {}],
  ['syncNow', [], 'sync_now', {}],
  ['today', [], 'today', {}],
  ['menu', [], 'menu', {}],
  ['createInvoice', [[line], 'cash'], 'create_invoice', { items: [line], paymentMethod: 'cash' }],
  // The rows priced from the menu go along only when there are any.
  ['createInvoice', [[line], 'cash', []], 'create_invoice', { items: [line], paymentMethod: 'cash' }],
  ['createInvoice', [[line, line], 'card', [1]], 'create_invoice',
   { items: [line, line], paymentMethod: 'card', menuPriced: [1] }],
  ['createExpense', [150000, 'rent', ' note '], 'create_expense',
   { amount: 150000, category: 'rent', description: ' note ' }],
  ['createOrder', ['12', [line], ''], 'create_order', { table: '12', items: [line], note: '' }],
  ['updateOrder', ['u-1', [line]], 'update_order', { clientUuid: 'u-1', items: [line] }],
  ['updateOrder', ['u-1', [line], 'r.1'], 'update_order',
    { clientUuid: 'u-1', items: [line], openedRevision: 'r.1' }],
  ['setOrderStatus', ['u-1', 'ready'], 'set_order_status', { clientUuid: 'u-1', status: 'ready' }],
  ['settleOrder', ['u-1', 'card'], 'settle_order', { clientUuid: 'u-1', paymentMethod: 'card' }],
  ['keepServerOrder', ['u-1'], 'keep_server_order', { clientUuid: 'u-1' }],
  ['settleOrder', ['u-1', 'card', 45000.4], 'settle_order',
    { clientUuid: 'u-1', paymentMethod: 'card', shownTotal: 45000 }],
  ['syncIssues', [], 'sync_issues', {}],
  ['offlineReport', [], 'offline_report', {}],
  ['createBackup', [], 'create_backup', {}],
  ['retryIssue', ['u-2'], 'retry_issue', { clientUuid: 'u-2' }],
  ['updateMenuPrice', [3, 45000], 'update_menu_price', { itemId: 3, price: 45000 }],
  ['toggleMenuItem', [3, false], 'toggle_menu_item', { itemId: 3, isActive: false }],
  ['receipt', ['u-3'], 'receipt', { clientUuid: 'u-3' }],
  ['renderReceipt', ['u-3'], 'render_receipt', { clientUuid: 'u-3' }],
  ['printReceipt', ['u-3'], 'print_receipt', { clientUuid: 'u-3' }],
  ['setPrinterName', ['POS-58'], 'set_printer_name', { name: 'POS-58' }],
  ['printSettings', [], 'print_settings', {}],
  ['savePrintSettings', [{ paper: '58', copies: 2 }], 'save_print_settings',
   { settings: { paper: '58', copies: 2 } }],
  ['listPrinters', [], 'list_printers', {}],
  ['printRaster', [48, 2, [0, 255], 1], 'print_raster', { widthBytes: 48, height: 2, data: [0, 255], copies: 1 }],
];

test('each of the 47 methods sends its own command with its own keys and resolves with the answer', async () => {
  assert.equal(Object.keys(commands).length, 47);
  assert.deepEqual(new Set(TABLE.map(([method]) => method)), new Set(Object.keys(commands)));
  for (const [method, params, name, args] of TABLE) {
    calls = [];
    const result = await commands[method](...params);
    assert.deepEqual(calls, [[name, args]], method);
    assert.deepEqual(result, { answered: name }, method);
  }
  // The screens' own line objects are not changed on the way out.
  assert.deepEqual(line, { name: 'چای', qty: 1.5, unit_price: 20000, discount: 0 });
});

test('error values: records kept, structureless failures turned into {message, code}', () => {
  const server = { message: 'm', code: 'order_locked', order_id: 4 };
  const cases = [
    [server, server],
    ['unknown command no_such_command', { message: 'unknown command no_such_command', code: 'unknown' }],
    [{ message: 'no code' }, { message: 'no code', code: 'unknown' }],
    [{ message: 'numeric code', code: 5, extra: true }, { message: 'numeric code', code: 'unknown', extra: true }],
    [{ message: 5, code: 'network' }, { message: UNKNOWN, code: 'unknown' }],
    [{}, { message: UNKNOWN, code: 'unknown' }],
    [[1, 2], { message: UNKNOWN, code: 'unknown' }],
    [null, { message: 'null', code: 'unknown' }],
    [undefined, { message: 'undefined', code: 'unknown' }],
    [42, { message: '42', code: 'unknown' }],
  ];
  for (const [value, expected] of cases) {
    const error = toCommandError(value);
    assert.deepEqual(error, expected, JSON.stringify(value));
    assert.notEqual(error.message, '[object Object]');
  }
  assert.equal(toCommandError(server), server, 'the native record is passed on as it is');
  const thrown = toCommandError(new TypeError('boom'));
  assert.deepEqual([thrown.message, thrown.code], ['boom', 'unknown']);
});

test('every way a call can fail rejects with an error value', async () => {
  answer = () => Promise.reject({ message: 'سرور در دسترس نیست', code: 'network' });
  await assert.rejects(commands.status(), { message: 'سرور در دسترس نیست', code: 'network' });
  answer = () => Promise.reject('invalid args `pin` for command `unlock`');
  await assert.rejects(commands.unlock(12), { message: 'invalid args `pin` for command `unlock`', code: 'unknown' });
  answer = () => {
    throw new Error('thrown, not rejected');
  };
  await assert.rejects(invokeCommand('status'), { message: 'thrown, not rejected', code: 'unknown' });

  installShell({ invoke: () => { throw 'synchronous'; } });
  await assert.rejects(commands.status(), { message: 'synchronous', code: 'unknown' });

  // A page without the shell's object: nothing throws synchronously.
  delete globalThis.__ZELKOR__;
  const bridgeMissing = { message: "ارتباط صفحه با برنامه برقرار نیست.", code: 'unknown' };
  await assert.rejects(commands.status(), bridgeMissing);
  await assert.rejects(appVersion(), bridgeMissing);
  await assert.rejects(destroyWindow(), bridgeMissing);
});

test('version, close request and window destruction go through the shell', async () => {
  assert.equal(await appVersion(), '1.0.10');
  await onCloseRequested(() => {});
  await destroyWindow();
  assert.deepEqual(calls, [['onCloseRequested', 'function'], ['destroyWindow']]);
});

test('whole-number arguments are rounded halves upward before they are sent', async () => {
  const cases = [
    [() => commands.createExpense(1500.5, 'c', 'd'), { amount: 1501, category: 'c', description: 'd' }],
    [() => commands.createExpense(-2.5, 'c', 'd'), { amount: -2, category: 'c', description: 'd' }],
    [() => commands.createExpense(-0.4, 'c', 'd'), { amount: 0, category: 'c', description: 'd' }],
    [() => commands.updateMenuPrice(3.0, 45000.49), { itemId: 3, price: 45000 }],
    [() => commands.toggleMenuItem(2.5, true), { itemId: 3, isActive: true }],
    [() => commands.unlockUser(6.4, '1234'), { userId: 6, pin: '1234' }],
    [() => commands.login({ username: 'u', password: 'p', pin: '1', businessId: 2.5 }),
     { username: 'u', password: 'p', pin: '1', businessId: 3 }],
    [() => commands.printRaster(47.6, 10.5, [1], 1.2), { widthBytes: 48, height: 11, data: [1], copies: 1 }],
    [() => commands.printRaster(65535, 0, [], 255), { widthBytes: 65535, height: 0, data: [], copies: 255 }],
    [() => commands.createInvoice([{ name: 'a', qty: 0.5, unit_price: 999.5, discount: 0.5 }], 'cash'),
     { items: [{ name: 'a', qty: 0.5, unit_price: 1000, discount: 1 }], paymentMethod: 'cash' }],
    [() => commands.createOrder('', [['a', 2, 10.5, 0]], ''), { table: '', items: [['a', 2, 11, 0]], note: '' }],
    [() => commands.updateOrder('u', []), { clientUuid: 'u', items: [] }],
    [() => commands.createExpense(Number.MAX_SAFE_INTEGER, 'c', 'd'),
     { amount: Number.MAX_SAFE_INTEGER, category: 'c', description: 'd' }],
  ];
  for (const [send, args] of cases) {
    calls = [];
    await send();
    assert.deepEqual(calls.map(([, a]) => a), [args]);
  }
});

test('a value that is not a finite whole number in range is refused on the page', async () => {
  const refused = (field) => ({ message: `مقدار «${field}» عدد معتبری در بازهٔ مجاز نیست.`, code: 'validation' });
  const cases = [
    [() => commands.createExpense(NaN, 'c', 'd'), "مبلغ"],
    [() => commands.createExpense(Infinity, 'c', 'd'), "مبلغ"],
    [() => commands.createExpense('1500', 'c', 'd'), "مبلغ"],
    [() => commands.createExpense(undefined, 'c', 'd'), "مبلغ"],
    [() => commands.createExpense(2 ** 53, 'c', 'd'), "مبلغ"],
    [() => commands.createExpense(-(2 ** 53), 'c', 'd'), "مبلغ"],
    [() => commands.updateMenuPrice(3, 1e300), "قیمت"],
    [() => commands.updateMenuPrice(null, 10), "شناسهٔ آیتم"],
    [() => commands.toggleMenuItem('3', true), "شناسهٔ آیتم"],
    [() => commands.unlockUser(NaN, '1234'), "شناسهٔ کاربر"],
    [() => commands.login({ username: 'u', password: 'p', pin: '1', businessId: '7' }), "شناسهٔ کسب\u200cوکار"],
    [() => commands.printRaster(65536, 1, [], 1), "عرض تصویر چاپ"],
    [() => commands.printRaster(-1, 1, [], 1), "عرض تصویر چاپ"],
    [() => commands.printRaster(48, 70000, [], 1), "ارتفاع تصویر چاپ"],
    [() => commands.printRaster(48, -0.6, [], 1), "ارتفاع تصویر چاپ"],
    [() => commands.printRaster(48, 1, [], 256), "تعداد نسخه"],
    [() => commands.printRaster(48, 1, [], 255.5), "تعداد نسخه"],
    [() => commands.createInvoice([line, { ...line, unit_price: NaN }], 'cash'), "قیمت واحد"],
    [() => commands.createOrder('1', [{ name: 'a', qty: 1, unit_price: 10 }], ''), "تخفیف"],
    [() => commands.updateOrder('u', [['a', 1, 10, 1e20]]), "تخفیف"],
  ];
  for (const [send, field] of cases) {
    calls = [];
    await assert.rejects(send(), refused(field));
    assert.deepEqual(calls, [], `nothing sent for ${field}`);
  }
  // Not a list of lines: sent as given, for the native reader to refuse.
  calls = [];
  await commands.createInvoice('not a list', 'cash');
  assert.deepEqual(calls, [['create_invoice', { items: 'not a list', paymentMethod: 'cash' }]]);
});
