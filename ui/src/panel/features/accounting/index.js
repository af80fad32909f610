// The accounting tab: a section of sub-sections (summary, stock, waste, purchases, suppliers,
// pricing, payroll, report, cash drawers, activity), each an object of its own folder holding its
// state (its answer, filters and drafts), its body, its dialogs and its wiring. The feature owns
// what they share: which sub-section shows, which ones have been loaded or are loading, the last
// load failure of each, the section's clock and the date picker. Every load goes to the server
// and only while the section may be viewed (online, control not hidden); an answer stays until
// its sub-section loads again. The controller creates the feature once and keeps it.

import { errorText } from '../../shared/format.js';
import { listOf } from '../../../core/values.js';
import { renderAccountingView } from './view.js';
import { bindAccounting } from './wiring.js';
import { DatePicker } from './date_picker.js';
import { SummarySection } from './summary/index.js';
import { ReportSection } from './report/index.js';
import { PayrollSection } from './payroll/index.js';
import { CashSection } from './cash/index.js';
import { ActivitySection } from './activity/index.js';
import { PurchasesSection } from './purchases/index.js';
import { SuppliersSection } from './suppliers/index.js';
import { PricingSection } from './pricing/index.js';
import { InventorySection } from './inventory/index.js';
import { WasteSection } from './waste/index.js';

// The accounting capabilities, each granted by any one of its permissions.
export const ACCOUNTING_CAPABILITIES = Object.freeze({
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
});

export class AccountingFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'accounting';
    this.sub = 'summary';
    this.loaded = new Set();
    // The sub-sections whose load is under way: a render meanwhile starts no second one.
    this.loading = new Set();
    // The last load failure of each sub-section, as the text shown in its body.
    this.errors = {};
    this.picker = new DatePicker(this);
    this.summary = new SummarySection(this);
    this.report = new ReportSection(this);
    this.payroll = new PayrollSection(this);
    this.cash = new CashSection(this);
    this.activity = new ActivitySection(this);
    this.purchases = new PurchasesSection(this);
    this.suppliers = new SuppliersSection(this);
    this.pricing = new PricingSection(this);
    this.inventory = new InventorySection(this);
    this.waste = new WasteSection(this);
    // Every sub-section by its key.
    this.subs = {
      summary: this.summary,
      report: this.report,
      payroll: this.payroll,
      cash: this.cash,
      activity: this.activity,
      purchases: this.purchases,
      suppliers: this.suppliers,
      pricing: this.pricing,
      inventory: this.inventory,
      waste: this.waste,
    };
  }

  // The clock the section's dates (today, the presets, the current month) are read from.
  now() {
    return Date.now();
  }

  // The sub-sections the description grants, by key.
  visible(key) {
    return listOf(this.panel.bootstrap?.accounting_subs).includes(key);
  }

  can(capability) {
    if (!Object.hasOwn(ACCOUNTING_CAPABILITIES, capability)) return false;
    const held = listOf(this.panel.bootstrap?.permissions);
    return ACCOUNTING_CAPABILITIES[capability].some((permission) => held.includes(permission));
  }

  canView() {
    return this.panel.online && this.panel.stateOf('accounting') !== 'hidden';
  }

  // The dialogs of the date picker and of every sub-section, each drawn from the object that
  // owns it.
  get dialogs() {
    const entries = this.picker.dialogs.map((dialog) => ownedBy(this.picker, dialog));
    for (const section of Object.values(this.subs)) {
      for (const dialog of listOf(section.dialogs)) entries.push(ownedBy(section, dialog));
    }
    return entries;
  }

  // Runs at each render of the accounting view: keeps the shown sub-section among the granted
  // ones and loads it the first time. Resolves true when it loaded something.
  async enter() {
    if (!this.canView()) return false;
    // The first sub-section the panel knows: an unknown key is neither drawn nor loadable.
    if (!this.visible(this.sub) || !Object.hasOwn(this.subs, this.sub)) {
      const granted = listOf(this.panel.bootstrap?.accounting_subs);
      this.sub = granted.find((key) => Object.hasOwn(this.subs, key)) ?? 'summary';
    }
    const key = this.sub;
    if (!this.visible(key) || this.loaded.has(key) || this.loading.has(key)) return false;
    await this.load(key);
    return true;
  }

  // A chip was chosen: show it at once (with any answer it already has), then load it afresh.
  async switchTo(key) {
    const panel = this.panel;
    this.sub = key;
    panel.pages.reset();
    this.picker.reset();
    panel.closeModal();
    panel.rerender();
    await this.load(key);
    panel.rerender();
  }

  // Fetches the sub-section's answer and keeps it; a failure is kept as its body's text and
  // shown. The sub-section counts as loaded either way.
  async load(key) {
    if (!this.canView() || !Object.hasOwn(this.subs, key)) return;
    const section = this.subs[key];
    delete this.errors[key];
    this.loading.add(key);
    try {
      section.receive((await section.fetch()) ?? null);
    } catch (error) {
      this.errors[key] = errorText(error);
      this.panel.fail(error);
    } finally {
      this.loading.delete(key);
    }
    this.loaded.add(key);
  }

  // A sub-section's filters or data changed: forget it was loaded, load it, redraw.
  async reload(key) {
    this.loaded.delete(key);
    await this.load(key);
    this.panel.rerender();
  }

  // The shown sub-section read again (a write whose answer never came belongs to it).
  reloadShown() {
    return this.reload(this.sub);
  }

  openCalendar(target) {
    this.picker.open(target);
  }

  view() {
    return renderAccountingView(this);
  }

  bind(root) {
    bindAccounting(this, root);
    for (const section of Object.values(this.subs)) section.bind?.(root);
  }
}

// A sub-section's dialog entry as the panel's modal layer takes it: drawn from and cleared on the
// sub-section that lists it.
function ownedBy(section, dialog) {
  return {
    ...dialog,
    draft: () => dialog.draft(section),
    draw: (_owner, draft) => dialog.draw(section, draft),
    clear: typeof dialog.clear === 'function' ? () => dialog.clear(section) : undefined,
    back: typeof dialog.back === 'function' ? () => dialog.back(section) : undefined,
  };
}
