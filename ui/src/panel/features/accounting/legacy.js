// The sub-sections not yet moved into folders of their own: their state and methods are still
// the controller's (panel/accounting/), so the section reaches them through these adapters: a
// sub-section object over the controller's fields, the date keys of their fields, and the
// controller methods those modules call, forwarded to the accounting feature.

import { isRecord } from '../../../core/values.js';
import { ACC_BODIES } from '../../accounting/bodies.js';

// Where each sub-section's answer is kept on the controller, and how it is fetched.
const SUB_LOADS = {
  inventory: {
    field: 'accInventory',
    fetch: (p) =>
      p.fetchAccInventory({ search: p.accInventorySearch, category: p.accInventoryCategory }),
  },
  waste: {
    field: 'accWaste',
    fetch: (p) => p.fetchAccWaste(isRecord(p.accWasteFilter) ? p.accWasteFilter : {}),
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
  wasteFrom: ['accWasteFilter', 'from', 'waste'],
  wasteTo: ['accWasteFilter', 'to', 'waste'],
  wasteDate: ['accWasteDraft', 'date'],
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
    changed: () => accounting.reload(reload),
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
  };
  Object.assign(Panel.prototype, forward);
  // The purchase invoice's stock items, which the inventory and the waste dialog fall back on.
  Object.defineProperty(Panel.prototype, 'accInvoiceItems', {
    get() {
      return this.accounting.purchases.items;
    },
  });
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
