// The accounting section's state and loading, as controller methods: which sub-section shows,
// which ones have been loaded, the last load failure of each, and one stored answer per
// sub-section. Every load goes to the server through the panel relay and only while the section
// may be viewed (online, control not hidden); an answer stays until the sub-section loads again.

import { errorText } from '../shared/format.js';
import { currentJalaliMonth, presetRange } from './calendar.js';
import { isRecord } from '../../core/values.js';

// Where each sub-section's answer is kept, and how it is fetched from the panel's state.
const SUB_LOADS = {
  summary: { field: 'accSummary', fetch: (p) => p.fetchAccSummary() },
  inventory: {
    field: 'accInventory',
    fetch: (p) =>
      p.fetchAccInventory({ search: p.accInventorySearch, category: p.accInventoryCategory }),
  },
  waste: {
    field: 'accWaste',
    fetch: (p) => p.fetchAccWaste(isRecord(p.accWasteFilter) ? p.accWasteFilter : {}),
  },
  purchases: { field: 'accInvoices', fetch: (p) => p.fetchAccInvoices(p.accInvoiceStatus) },
  suppliers: { field: 'accSuppliers', fetch: (p) => p.fetchAccSuppliers(p.accSupplierSearch) },
  pricing: { field: 'accPricing', fetch: (p) => p.fetchAccPricing() },
  payroll: {
    field: 'accPayroll',
    fetch: (p) => p.fetchAccPayroll(p.accPayrollPeriod || currentJalaliMonth(p.accNow())),
  },
  report: {
    field: 'accReport',
    fetch: (p) => {
      const range = presetRange(p.accReportPreset, p.accNow());
      return p.fetchAccReport(range.from, range.to);
    },
  },
  cash: {
    field: 'accDrawerOverview',
    fetch: (p) => p.fetchAccDrawerOverview(isRecord(p.accDrawerFilter) ? p.accDrawerFilter : {}),
  },
  activity: {
    field: 'accActivity',
    fetch: (p) => {
      const filters = isRecord(p.accActivityFilters) ? p.accActivityFilters : {};
      return p.fetchAccActivity({ ...filters, page: p.accActivityPage });
    },
  },
};

// The section's fields as a new controller starts them.
export function accSectionFields() {
  return {
    accSub: 'summary',
    accLoaded: new Set(),
    // The sub-sections whose load is under way: a render meanwhile starts no second one.
    accLoading: new Set(),
    accError: {},
    accSummary: null,
    accInventory: null,
    accWaste: null,
    accInvoices: null,
    accSuppliers: null,
    accPricing: null,
    accPayroll: null,
    accReport: null,
    accDrawerOverview: null,
    accActivity: null,
    accCalendar: null,
    accCalendarReturn: null,
    accPayrollPeriod: '',
    accReportPreset: 'today',
    accActivityPage: 1,
  };
}

const subsOf = (panel) => {
  const subs = panel.bootstrap?.accounting_subs;
  return Array.isArray(subs) ? subs : [];
};

export const accountingSectionMethods = {
  // The clock the section's dates (today, the presets, the current month) are read from.
  accNow() {
    return Date.now();
  },

  // Runs at each render of the accounting view: keeps the shown sub-section among the granted
  // ones and loads it the first time. Resolves true when it loaded something.
  async accEnter() {
    if (!this.accCanView()) return false;
    // The first sub-section the panel knows: an unknown key is neither drawn nor loadable.
    if (!this.accVisible(this.accSub) || !Object.hasOwn(SUB_LOADS, this.accSub)) {
      this.accSub = subsOf(this).find((sub) => Object.hasOwn(SUB_LOADS, sub)) ?? 'summary';
    }
    const key = this.accSub;
    if (!this.accVisible(key) || this.accLoaded.has(key) || this.accLoading.has(key)) return false;
    await this.accLoad(key);
    return true;
  },

  // A chip was chosen: show it at once (with any answer it already has), then load it afresh.
  async accSwitchSub(key) {
    this.accSub = key;
    this.accCalendar = null;
    this.accCalendarReturn = null;
    this.closeModal();
    this.rerender();
    await this.accLoad(key);
    this.rerender();
  },

  async accLoad(key) {
    if (!this.accCanView() || !Object.hasOwn(SUB_LOADS, key)) return;
    const load = SUB_LOADS[key];
    delete this.accError[key];
    this.accLoading.add(key);
    try {
      const answer = await load.fetch(this);
      this[load.field] = answer ?? null;
      if (key === 'payroll' && isRecord(answer) && typeof answer.period === 'string') {
        this.accPayrollPeriod = answer.period;
      }
      if (key === 'activity' && isRecord(answer) && isRecord(answer.pagination)) {
        const page = Number(answer.pagination.page);
        if (Number.isFinite(page) && page >= 1) this.accActivityPage = page;
      }
    } catch (error) {
      this.accError[key] = errorText(error);
      this.fail(error);
    } finally {
      this.accLoading.delete(key);
    }
    this.accLoaded.add(key);
  },

  // A sub-section's filters or data changed: forget it was loaded, load it, redraw.
  async accReload(key) {
    this.accLoaded.delete(key);
    await this.accLoad(key);
    this.rerender();
  },
};
