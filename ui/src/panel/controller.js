// The management panel's controller, one per business, kept by the page across renders. The
// page draws `renderContent()` into its main area and `renderBanner()` into its banner strip, and
// calls `bindEvents(root)` after each render.
// The controller reads the panel description (`bootstrap`): the controls the native side computed
// for every operation, the business's own words and feature switches. It holds what every part of
// the panel shares (the one open dialog and its confirmation, the busy flag, the outage, today's
// ledger) and creates the features (features/<name>/), each owning its state, view, dialogs and
// wiring. The frame and the wiring of each render live in `layout.js`, `modal.js` and
// `binder.js`.

import { renderPanelShell, storedCopyBanner } from './layout.js';
import { bindPanelEvents } from './binder.js';
import { AttendanceFeature } from './features/attendance/index.js';
import { commands } from '../core/commands.js';
import { connectionLost } from './outage.js';
import { alreadyTold, guardPanelWrites, releasePanelWrites } from './shared/writes.js';
import { clearDialogDrafts, dialogBack } from './modal.js';
import { QuickInvoiceFeature } from './features/quick_invoice/index.js';
import { PrinterSettingsFeature } from './features/printer_settings/index.js';
import { ExpensesFeature } from './features/expenses/index.js';
import { OrdersFeature } from './features/orders/index.js';
import { SettledFeature } from './features/settled/index.js';
import { MenuFeature } from './features/menu/index.js';
import { DrawerFeature } from './features/drawer/index.js';
import { OrderFeature } from './features/order/index.js';
import { AccountingFeature } from './features/accounting/index.js';
import { errorText } from './shared/format.js';
import { ListPages, drawOnKeys } from './shared/list_pages.js';
import { installActivityListeners, setCurrentPanel, clearCurrentPanel } from '../core/activity.js';
import * as T from '../core/texts/panel.js';
import { isRecord, listOf } from '../core/values.js';

// The drafts that belong to a dialog and go with it; the menu, expense, drawer and accounting
// drafts outlive their dialogs.
const DIALOG_DRAFTS = ['confirmDraft'];

const CONTROL_STATES = ['active', 'disabled', 'hidden'];

// The business's words where its vocabulary says nothing.
const DEFAULT_WORDS = Object.freeze({
  order: T.WORD_ORDER,
  menu: T.WORD_MENU,
  item: T.WORD_ITEM,
  table: T.WORD_TABLE,
  ingredient: T.WORD_INGREDIENT,
});

export class CashierPanel {
  constructor(host, bootstrap, status) {
    this.host = host;
    this.bootstrap = bootstrap;
    this.status = status;
    // How much of each long list is drawn; every list starts at its first page in a new view.
    this.pages = new ListPages();
    this.shownView = 'order';
    this.busy = false;
    this.modal = null;
    this.openCards = new Set();
    // The tabs this panel showed online: one the stored copy hides offline keeps its place in the
    // bar, so the tabs around it stay put.
    this.tabPlaces = new Set();
    this.disposed = false;
    // A lost connection met by a load, until the server answers again (outage.js).
    this.outage = false;
    // Lists.
    this.today = null;
    this.confirmDraft = null;
    // The features, each with its own state, view, dialogs and wiring, in the order their
    // wiring runs after the shell's.
    this.order = new OrderFeature(this);
    this.expenses = new ExpensesFeature(this);
    this.drawer = new DrawerFeature(this);
    this.printer = new PrinterSettingsFeature(this);
    this.attendance = new AttendanceFeature(this);
    this.quickInvoice = new QuickInvoiceFeature(this);
    this.orders = new OrdersFeature(this);
    this.settled = new SettledFeature(this);
    this.menu = new MenuFeature(this);
    this.accounting = new AccountingFeature(this);
    this.features = [
      this.attendance,
      this.order,
      this.quickInvoice,
      this.expenses,
      this.orders,
      this.settled,
      this.drawer,
      this.menu,
      this.printer,
      this.accounting,
    ];

    setCurrentPanel(this);
    guardPanelWrites(this);
    installActivityListeners();
    this.stopFind = typeof document === 'object' ? drawOnKeys(this, document) : () => {};
    Promise.resolve()
      .then(() => this.printer.load())
      .catch(() => {});
  }

  // The tab shown. Another tab starts at its top, its lists at their first page.
  get view() {
    return this.shownView;
  }

  set view(next) {
    if (next !== this.shownView) this.pages.reset();
    this.shownView = next;
  }

  // Online: the description was fetched now and the register's sync state lets it be used.
  get online() {
    return this.bootstrap?.online === true && this.status?.state !== 'offline_blocked';
  }

  control(key) {
    const controls = listOf(this.bootstrap?.controls);
    return controls.find((entry) => isRecord(entry) && entry.key === key) ?? null;
  }

  // A missing control, or one in a state the panel does not know, is hidden.
  stateOf(key) {
    const state = this.control(key)?.state;
    return CONTROL_STATES.includes(state) ? state : 'hidden';
  }

  can(key) {
    return this.stateOf(key) === 'active';
  }

  feature(name) {
    const features = this.bootstrap?.features;
    const switches = isRecord(features) ? features.features : null;
    return isRecord(switches) && Object.hasOwn(switches, name) && switches[name] === true;
  }

  word(key) {
    const vocabulary = this.bootstrap?.vocabulary;
    if (isRecord(vocabulary) && Object.hasOwn(vocabulary, key)) {
      const entry = vocabulary[key];
      if (typeof entry === 'string' && entry !== '') return entry;
    }
    return Object.hasOwn(DEFAULT_WORDS, key) ? DEFAULT_WORDS[key] : '';
  }

  // The sales menu: what the order screen and the quick invoice offer.
  salesMenu() {
    return listOf(this.menu.items);
  }

  // A failure shown. A write the manager was told about already (it may have arrived, it waits
  // for the server, she was asked) shows nothing more; one found done already is told as done,
  // and its dialog has nothing left to do.
  fail(error) {
    if (alreadyTold(error)) return;
    if (error?.already === true) {
      this.host?.toast?.(errorText(error));
      if (this.modal !== null) this.closeModal();
      return;
    }
    this.host?.toast?.(errorText(error), 'error');
  }

  rerender() {
    if (typeof this.host?.rerender === 'function') this.host.rerender();
  }

  // Loads today's ledger first (the offline lists are built from it), then every list the
  // controls allow together, then restarts the refresh timers. A controller disposed while its
  // loads ran starts no timer.
  async reload() {
    await this.loadToday();
    const loads = [];
    if (this.stateOf('work_session') !== 'hidden') loads.push(this.attendance.load());
    if (this.can('menu.view')) loads.push(this.menu.load());
    if (this.can('order.view')) loads.push(this.orders.load());
    if (this.can('expense.view')) loads.push(this.expenses.load());
    if (this.can('settled.view')) loads.push(this.settled.load());
    if (this.can('drawer.view')) loads.push(this.drawer.load());
    await Promise.allSettled(loads);
    if (this.disposed) return;
    this.orders.startAutoRefresh();
    this.menu.startRefresh();
  }

  // The lists of the shown tab read again, after a write whose answer never came: the list
  // the write belongs to is among them, so the manager sees what the server now holds.
  async reloadShown() {
    const loads = [this.reload()];
    if (this.view === 'accounting') loads.push(this.accounting.reloadShown?.());
    if (this.view === 'settings') loads.push(this.printer.load?.());
    await Promise.allSettled(loads);
    this.rerender();
  }

  // Stops every timer and listener of this controller and lets go of the page.
  dispose() {
    this.disposed = true;
    releasePanelWrites(this);
    this.stopFind();
    this.orders.dispose();
    this.menu.dispose();
    this.attendance.dispose();
    clearCurrentPanel(this);
  }

  // The one open dialog: destructive actions ask first through `openConfirm`, and the
  // confirmation's button runs the action it was given. The action itself closes the dialog on
  // success, or shows its failure and leaves the dialog open for a retry.
  // draft: {title, message, label, danger, run, back}. `back`, when given, is the dialog the
  // question was asked from: closing the confirmation returns to it, with its draft as it was.
  openConfirm(draft) {
    // A question that gives way to another is answered "no".
    if (this.confirmDraft && this.confirmDraft !== draft) this.confirmDraft.dropped?.();
    this.confirmDraft = draft;
    this.modal = 'confirm';
  }

  closeModal() {
    // A dialog opened over another (a confirmation, the date picker) gives way to it, with its
    // draft as it was.
    const back = dialogBack(this);
    if (back) {
      this.modal = back;
      return;
    }
    this.modal = null;
    for (const key of DIALOG_DRAFTS) this[key] = null;
    clearDialogDrafts(this);
  }

  // The confirmation's button: runs the action once at a time (a press while it runs is
  // dropped) and redraws when it has finished, whichever way it ended.
  async runConfirm() {
    const draft = this.confirmDraft;
    if (!draft || typeof draft.run !== 'function' || draft.running === true) return;
    draft.running = true;
    try {
      await draft.run();
    } catch (error) {
      // A run whose answer never came was told so and its list read again: the confirmation
      // does not stay over a list its record may have left; pressed again from the list, the
      // same write is judged and asked about first.
      if (error?.maybeArrived === true && this.confirmDraft === draft) this.closeModal();
      this.fail(error);
    } finally {
      draft.running = false;
      this.rerender();
    }
  }

  // The failure of a list's load from the server: a lost connection begins an outage, once
  // (outage.js); any other failure is shown.
  loadFailed(error) {
    if (!connectionLost(error)) {
      this.fail(error);
      return;
    }
    if (this.outage) return;
    this.outage = true;
    this.host?.toast?.(`${errorText(error)}\n${T.OUTAGE_STORED_COPY}`, 'error');
    Promise.resolve()
      .then(() => this.host?.useStoredPanel?.())
      .catch(() => {});
  }

  // A load the server answered. One that comes back after the panel went over to its stored
  // copy leaves the outage to the online description that ends it.
  serverAnswered() {
    if (this.online) this.outage = false;
  }

  // Today's ledger from the register; the offline lists are built from it.
  async loadToday() {
    try {
      this.today = await commands.today();
    } catch {
      this.today = null;
    }
  }

  // The page's ledger, status and offline report under the panel after a local document or
  // change, so its counts agree with what was just recorded; a failure leaves them to the poll.
  async refreshPageLedger() {
    try {
      await this.host?.refreshLedger?.();
    } catch {
      // the next poll reloads them
    }
  }

  renderContent() {
    return renderPanelShell(this);
  }

  // The panel's banner for the page's banner strip, or null.
  renderBanner() {
    return storedCopyBanner(this);
  }

  bindEvents(root) {
    bindPanelEvents(this, root);
  }
}
