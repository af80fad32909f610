// The page's one road to the native side: `invokeCommand` calls a named command through the
// shell's script object (core/bridge.js) and `commands` has one thin method per command.
// Every failure rejects with an error value {message, code, ...}: the native error record as it
// is, anything else turned into one by `toCommandError`. Values go out as the screens give
// them, except that whole-number arguments are rounded and range-checked first
// (core/command_args.js): a refused one rejects with code "validation" and nothing is sent.

import { invokeNative, shellVersion, shellOnCloseRequested, shellDestroyWindow } from './bridge.js';
import { checkedArgs, checkedLines } from './command_args.js';
import { UNKNOWN_ERROR } from './texts/frame.js';

// Turns any failure value into the page's error value. An object with a text `message` is
// kept (given code "unknown" when it has no text `code`); any other object must not show as
// "[object Object]", so it reads as the unknown-error text; a plain value becomes its text.
export function toCommandError(value) {
  if (value !== null && typeof value === 'object') {
    if (typeof value.message === 'string') {
      return typeof value.code === 'string'
        ? value
        : { ...value, message: value.message, code: 'unknown' };
    }
    return { message: UNKNOWN_ERROR, code: 'unknown' };
  }
  return { message: String(value), code: 'unknown' };
}

async function settled(promise) {
  try {
    return await promise;
  } catch (failure) {
    throw toCommandError(failure);
  }
}

export function invokeCommand(name, args = {}) {
  return settled(invokeNative(name, args ?? {}));
}

// Runs `build` for the argument object first, so a refused value rejects like a failed call.
function call(name, build) {
  let args;
  try {
    args = build ? build() : {};
  } catch (failure) {
    return Promise.reject(toCommandError(failure));
  }
  return invokeCommand(name, args);
}

const orNull = (value) => (value === undefined ? null : value);

export const commands = {
  bootstrap: () => call('bootstrap'),
  panelBootstrap: () => call('panel_bootstrap'),
  panelStoredCopy: () => call('panel_stored_copy'),
  panelRequest: (method, path, body) =>
    call('panel_request', () => ({ method, path, body: orNull(body) })),
  panelFormRequest: (path, body, image) =>
    call('panel_form_request', () => ({
      path,
      body: orNull(body),
      imageBase64: image ? orNull(image.base64) : null,
      imageName: image ? orNull(image.name) : null,
      imageMime: image ? orNull(image.mime) : null,
    })),
  backupExitPreference: () => call('backup_exit_preference'),
  setBackupExitPreference: (preference) =>
    call('set_backup_exit_preference', () => ({ preference })),
  backupDirectory: () => call('backup_directory'),
  setBackupDirectory: (directory) => call('set_backup_directory', () => ({ directory })),
  backupStatus: () => call('backup_status'),
  serverSnapshot: () => call('server_snapshot'),
  openBackupFolder: () => call('open_backup_folder'),
  refusedStore: () => call('refused_store'),
  copyStoreFiles: () => call('copy_store_files'),
  goOnWithoutLog: () => call('go_on_without_log'),
  login: (credentials) =>
    call('login', () =>
      checkedArgs(
        {
          username: credentials?.username,
          password: credentials?.password,
          pin: credentials?.pin,
          businessId: orNull(credentials?.businessId),
        },
        ['businessId'],
        ['businessId'],
      ),
    ),
  unlock: (pin) => call('unlock', () => ({ pin })),
  unlockUser: (userId, pin) => call('unlock_user', () => checkedArgs({ userId, pin }, ['userId'])),
  lock: () => call('lock'),
  logout: () => call('logout'),
  status: () => call('status'),
  tick: () => call('tick'),
  heartbeat: () => call('heartbeat'),
  syncNow: () => call('sync_now'),
  today: () => call('today'),
  menu: () => call('menu'),
  // `menuPriced`: the rows (from 0) whose unit price was taken from the menu; the register
  // refuses the invoice when the menu sells one of them at another price by now.
  createInvoice: (items, paymentMethod, menuPriced = []) =>
    call('create_invoice', () => ({
      items: checkedLines(items),
      paymentMethod,
      ...(Array.isArray(menuPriced) && menuPriced.length > 0 ? { menuPriced } : {}),
    })),
  createExpense: (amount, category, description) =>
    call('create_expense', () => checkedArgs({ amount, category, description }, ['amount'])),
  createOrder: (table, items, note) =>
    call('create_order', () => ({ table, items: checkedLines(items), note })),
  // `openedRevision`: the order's `revision` as its editor opened it, so that a save over a newer
  // order is refused (one without it is refused too).
  updateOrder: (clientUuid, items, openedRevision = null) =>
    call('update_order', () => ({
      clientUuid,
      items: checkedLines(items),
      ...(openedRevision === null ? {} : { openedRevision }),
    })),
  setOrderStatus: (clientUuid, status) => call('set_order_status', () => ({ clientUuid, status })),
  // `shownTotal`: the order's total as the cashier saw it; the register refuses the settlement
  // when the order's total is another by now.
  settleOrder: (clientUuid, paymentMethod, shownTotal) =>
    call('settle_order', () =>
      checkedArgs({ clientUuid, paymentMethod, shownTotal }, ['shownTotal'], ['shownTotal']),
    ),
  // Ends an order's edit the server keeps answering "failed", keeping the server's order.
  keepServerOrder: (clientUuid) => call('keep_server_order', () => ({ clientUuid })),
  syncIssues: () => call('sync_issues'),
  offlineReport: () => call('offline_report'),
  createBackup: () => call('create_backup'),
  retryIssue: (clientUuid) => call('retry_issue', () => ({ clientUuid })),
  updateMenuPrice: (itemId, price) =>
    call('update_menu_price', () => checkedArgs({ itemId, price }, ['itemId', 'price'])),
  toggleMenuItem: (itemId, isActive) =>
    call('toggle_menu_item', () => checkedArgs({ itemId, isActive }, ['itemId'])),
  receipt: (clientUuid) => call('receipt', () => ({ clientUuid })),
  renderReceipt: (clientUuid) => call('render_receipt', () => ({ clientUuid })),
  printReceipt: (clientUuid) => call('print_receipt', () => ({ clientUuid })),
  setPrinterName: (name) => call('set_printer_name', () => ({ name })),
  printSettings: () => call('print_settings'),
  savePrintSettings: (settings) => call('save_print_settings', () => ({ settings })),
  listPrinters: () => call('list_printers'),
  printRaster: (widthBytes, height, data, copies) =>
    call('print_raster', () =>
      checkedArgs({ widthBytes, height, data, copies }, ['widthBytes', 'height', 'copies']),
    ),
};

// The application version as the shell reports it (the project's version, e.g. "1.2.3").
export function appVersion() {
  return settled(shellVersion());
}

// Registers the page's close-request listener (the shell's half is in ui/README.md).
export function onCloseRequested(listener) {
  return settled(shellOnCloseRequested(listener));
}

export function destroyWindow() {
  return settled(shellDestroyWindow());
}
