// The page's one application state object. Every screen reads it and `renderApp` redraws the
// whole page from it after each change; what the cashier typed and has not sent lives in the
// drafts each screen declares (drafts.js), never here.

export const uiState = {
  boot: null,
  status: null,
  today: null,
  menu: [],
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
  // The store refused to open at start (the native side's error): the page shows it in place of
  // the register.
  startRefusal: null,
};
