// The sub-sections not yet moved into folders of their own: their state and methods are still
// the controller's (panel/accounting/), so the section reaches them through these adapters: a
// sub-section object over the controller's fields, the date keys of their fields, and the
// controller methods those modules call, forwarded to the accounting feature.

import { isRecord } from '../../../core/values.js';
import { currentJalaliMonth } from './calendar.js';
import { ACC_BODIES } from '../../accounting/bodies.js';
import { confirmDeletion, submitDialog } from './saving.js';

// Where each sub-section's answer is kept on the controller, and how it is fetched.
const SUB_LOADS = {
  purchases: { field: 'accInvoices', fetch: (p) => p.fetchAccInvoices(p.accInvoiceStatus) },
  suppliers: { field: 'accSuppliers', fetch: (p) => p.fetchAccSuppliers(p.accSupplierSearch) },
  pricing: { field: 'accPricing', fetch: (p) => p.fetchAccPricing() },
  payroll: {
    field: 'accPayroll',
    fetch: (p) => p.fetchAccPayroll(p.accPayrollPeriod || currentJalaliMonth(p.accNow())),
    receive: (p, answer) => {
      if (isRecord(answer) && typeof answer.period === 'string') p.accPayrollPeriod = answer.period;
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
    receive: (p, answer) => {
      if (!isRecord(answer) || !isRecord(answer.pagination)) return;
      const page = Number(answer.pagination.page);
      if (Number.isFinite(page) && page >= 1) p.accActivityPage = page;
    },
  },
};

export function legacySections(accounting) {
  const panel = accounting.panel;
  const sections = {};
  for (const [key, load] of Object.entries(SUB_LOADS)) {
    sections[key] = {
      key,
      fetch: () => load.fetch(panel),
      receive: (answer) => {
        panel[load.field] = answer;
        load.receive?.(panel, answer);
      },
      body: () => ACC_BODIES[key](panel),
    };
  }
  return sections;
}

// Each date key of those sub-sections: the controller field and member it sets, and for a list
// filter the sub-section reloaded after a pick.
const DATE_TARGETS = Object.freeze({
  invoiceDate: ['accInvoiceDraft', 'date'],
  paymentDate: ['accPaymentDraft', 'date'],
  payrollDate: ['accPayrollDraft', 'date'],
  activityFrom: ['accActivityFilters', 'from', 'activity'],
  activityTo: ['accActivityFilters', 'to', 'activity'],
  drawerFrom: ['accDrawerFilter', 'from', 'cash'],
  drawerTo: ['accDrawerFilter', 'to', 'cash'],
});

export function legacyDateTarget(accounting, key) {
  if (!Object.hasOwn(DATE_TARGETS, key)) return null;
  const panel = accounting.panel;
  const [field, member, reload] = DATE_TARGETS[key];
  const holder = () => (isRecord(panel[field]) ? panel[field] : null);
  return {
    holder,
    filter: reload !== undefined,
    value: () => (typeof holder()?.[member] === 'string' ? holder()[member] : ''),
    write: (value) => {
      if (!isRecord(panel[field])) panel[field] = {};
      panel[field][member] = value;
    },
    changed: () => {
      if (reload === 'activity') panel.accActivityPage = 1;
      return accounting.reload(reload);
    },
  };
}

// The controller methods and fields the unmoved modules use, forwarded to the feature.
export function installLegacyForwarders(Panel) {
  const forward = {
    accNow() {
      return this.accounting.now();
    },
    accVisible(key) {
      return this.accounting.visible(key);
    },
    accCap(capability) {
      return this.accounting.can(capability);
    },
    accCanView() {
      return this.accounting.canView();
    },
    accLoad(key) {
      return this.accounting.load(key);
    },
    accReload(key) {
      return this.accounting.reload(key);
    },
    accOpenCalendar(key) {
      this.accounting.openCalendar(key);
    },
    accConfirm(title, message, label, danger, run) {
      this.openConfirm({ title, message, label, danger, run });
    },
    accSubmit(request, success, sub) {
      return submitDialog(this.accounting, request, success, sub);
    },
    accConfirmDelete(title, message, request, success, sub) {
      confirmDeletion(this.accounting, { title, message, send: request, success, key: sub });
    },
  };
  Object.assign(Panel.prototype, forward);
  for (const [name, member] of [
    ['accSub', 'sub'],
    ['accLoaded', 'loaded'],
    ['accError', 'errors'],
  ]) {
    Object.defineProperty(Panel.prototype, name, {
      get() {
        return this.accounting[member];
      },
      set(value) {
        this.accounting[member] = value;
      },
    });
  }
}
