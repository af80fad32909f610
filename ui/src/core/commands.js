// The page's one road to the native side: `invokeCommand` calls a named command through the
// script interface the shell installs (window.__ZELKOR__, see ui/README.md), and `commands`
// has one thin method per native command. Every failure rejects with {message, code, ...}:
// the native error record unchanged, anything else as {message: text, code: "unknown"}.

function bridge() {
  const shell = globalThis.__ZELKOR__;
  if (!shell || typeof shell.invoke !== 'function') {
    throw new Error('command bridge unavailable');
  }
  return shell;
}

// Turns any failure value into the page's error value.
export function toCommandError(value) {
  if (value !== null && typeof value === 'object' && typeof value.message === 'string' &&
      typeof value.code === 'string') {
    return value;
  }
  return { message: String(value), code: 'unknown' };
}

export async function invokeCommand(name, args = {}) {
  try {
    return await bridge().invoke(name, args ?? {});
  } catch (failure) {
    throw toCommandError(failure);
  }
}

const call = invokeCommand;

export const commands = {
  bootstrap: () => call('bootstrap'),
  panelBootstrap: () => call('panel_bootstrap'),
  panelRequest: (method, path, body) =>
    call('panel_request', { method, path, body: body === undefined ? null : body }),
  panelFormRequest: (path, body, image) =>
    call('panel_form_request', {
      path,
      body,
      imageBase64: image ? image.base64 : null,
      imageName: image ? image.name : null,
      imageMime: image ? image.mime : null,
    }),
  backupExitPreference: () => call('backup_exit_preference'),
  setBackupExitPreference: (preference) => call('set_backup_exit_preference', { preference }),
  backupDirectory: () => call('backup_directory'),
  setBackupDirectory: (directory) => call('set_backup_directory', { directory }),
  backupStatus: () => call('backup_status'),
  serverSnapshot: () => call('server_snapshot'),
  openBackupFolder: () => call('open_backup_folder'),
  login: (credentials) =>
    call('login', {
      username: credentials?.username,
      password: credentials?.password,
      pin: credentials?.pin,
      businessId: credentials?.businessId,
    }),
  unlock: (pin) => call('unlock', { pin }),
  unlockUser: (userId, pin) => call('unlock_user', { userId, pin }),
  lock: () => call('lock'),
  logout: () => call('logout'),
  status: () => call('status'),
  tick: () => call('tick'),
  heartbeat: () => call('heartbeat'),
  syncNow: () => call('sync_now'),
  today: () => call('today'),
  menu: () => call('menu'),
  createInvoice: (items, paymentMethod) => call('create_invoice', { items, paymentMethod }),
  createExpense: (amount, category, description) =>
    call('create_expense', { amount, category, description }),
  createOrder: (table, items, note) => call('create_order', { table, items, note }),
  updateOrder: (clientUuid, items) => call('update_order', { clientUuid, items }),
  setOrderStatus: (clientUuid, status) => call('set_order_status', { clientUuid, status }),
  settleOrder: (clientUuid, paymentMethod) => call('settle_order', { clientUuid, paymentMethod }),
  syncIssues: () => call('sync_issues'),
  offlineReport: () => call('offline_report'),
  createBackup: () => call('create_backup'),
  retryIssue: (clientUuid) => call('retry_issue', { clientUuid }),
  updateMenuPrice: (itemId, price) => call('update_menu_price', { itemId, price }),
  toggleMenuItem: (itemId, isActive) => call('toggle_menu_item', { itemId, isActive }),
  receipt: (clientUuid) => call('receipt', { clientUuid }),
  renderReceipt: (clientUuid) => call('render_receipt', { clientUuid }),
  printReceipt: (clientUuid) => call('print_receipt', { clientUuid }),
  setPrinterName: (name) => call('set_printer_name', { name }),
  printSettings: () => call('print_settings'),
  savePrintSettings: (settings) => call('save_print_settings', { settings }),
  listPrinters: () => call('list_printers'),
  printRaster: (widthBytes, height, data, copies) =>
    call('print_raster', { widthBytes, height, data, copies }),
};

// The application version from the shell ("1.0.10").
export function appVersion() {
  return bridge().version();
}

// Registers the page's close-request listener (see ui/README.md for the shell's half).
export function onCloseRequested(listener) {
  return bridge().onCloseRequested(listener);
}

export function destroyWindow() {
  return bridge().destroyWindow();
}
