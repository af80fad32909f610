// The page's one application state object. Every screen reads it and `renderApp` redraws the
// whole page from it after each change; nothing else keeps screen data.

export const uiState = {
  boot: null,
  status: null,
  today: null,
  menu: [],
  lines: [],
  paymentMethod: 'cash',
  orderLines: [],
  orderTable: '',
  orderNote: '',
  editingOrder: null,
  // What the cashier typed or chose on the lock screen and the local tabs and has not sent yet,
  // by field key (drafts.js).
  drafts: {},
  issues: [],
  report: null,
  panel: null,
  selectedCashier: null,
  loginOpen: false,
  queueOpen: false,
  view: 'cashier',
  busy: false,
  toast: null,
  notifOpen: false,
  notifItems: [],
  notifUnread: 0,
  notifPrefs: null,
  notifPrefsOpen: false,
  backupExit: 'ask',
  backupDir: null,
  // The last receipt went to the print service's default destination: {unknown, used} printer
  // names, shown as a warning until a print goes to the saved printer again.
  printerNotice: null,
  version: '',
};
