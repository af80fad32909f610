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

// The cashier (user id) the page works for now: the unlocked one, or null while it is locked.
export function pageCashier() {
  return uiState.status?.unlocked === true ? (uiState.status.current_user?.user_id ?? null) : null;
}

// The toast to draw: a toast is said to the cashier it was shown for (the page's cashier at that
// moment) and to no one else, so another cashier who unlocks before it ends never finds it.
export function visibleToast() {
  const toast = uiState.toast;
  if (!toast || (Object.hasOwn(toast, 'cashier') && toast.cashier !== pageCashier())) return null;
  return toast;
}
