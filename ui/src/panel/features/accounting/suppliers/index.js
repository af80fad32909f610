// The accounting section's suppliers: the list by a search, with what the business owes each
// supplier, and the supplier form's draft (a new supplier, or the one being edited), which
// outlives its dialog: a refused save keeps it, and each opening makes a fresh one. A supplier
// is added, changed and deleted on the server; the list loads again after each change.

import * as T from '../../../../core/texts/accounting_stock.js';
import { refuse } from '../../../shared/busy.js';
import { AccountingSection } from '../section.js';
import { number } from '../shared.js';
import { confirmDeletion, submitDialog } from '../saving.js';
import { supplierBody, supplierRequests } from './requests.js';
import { renderSuppliersBody, supplierDialog } from './view.js';
import { bindSuppliers } from './wiring.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { declareDraft, restartDraft } from '../../../../app/drafts.js';
import { takeNewerCopy, valuesCopy } from '../../../shared/newer_copy.js';

export const emptySupplierDraft = () => ({
  id: 0,
  name: '',
  company: '',
  phone: '',
  description: '',
});

declareDraft('accSupplier', emptySupplierDraft());

// What a supplier's removal is based on: its name and what the business owes it.
const removalFields = (supplier) => ({
  name: text(supplier.name),
  payable: number(supplier.payable),
});

// A supplier as the form's members.
const supplierValues = (supplier) => ({
  id: number(supplier.id),
  name: text(supplier.name),
  company: text(supplier.company),
  phone: text(supplier.phone),
  description: text(supplier.description),
});

export class SuppliersSection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'suppliers');
    this.requests = supplierRequests;
    // The search text as typed; the list is loaded by it when it is sent.
    this.search = '';
    // The form's draft once opened: each opening begins the declared draft anew.
    this.draft = null;
    this.dialogs = [
      { key: 'acc-supplier', draft: (section) => section.draft, draw: supplierDialog },
    ];
  }

  fetch() {
    return this.requests.fetchSuppliers(this.search);
  }

  // The suppliers of the answer.
  list() {
    return isRecord(this.answer) ? listOf(this.answer.suppliers).filter(isRecord) : [];
  }

  find(id) {
    return this.list().find((supplier) => number(supplier.id) === number(id)) ?? null;
  }

  // The supplier form: for the supplier `id`, or a new one for 0.
  open(id) {
    if (!this.accounting.can('supplierManage')) return;
    const supplier = number(id) === 0 ? null : this.find(id);
    // The supplier as the form took it in: its save is based on it.
    this.seen = supplier ? supplierBody(supplier) : null;
    this.draft = restartDraft('accSupplier', supplier ? supplierValues(supplier) : {});
    this.opened = valuesCopy(this.draft);
    this.panel.modal = 'acc-supplier';
    this.panel.rerender();
  }

  async save() {
    const draft = this.draft;
    if (!this.accounting.can('supplierManage') || !isRecord(draft)) return false;
    if (text(draft.name).trim() === '') return refuse(this.panel, T.SUP_REQUIRED);
    return submitDialog(
      this.accounting,
      (write) => this.requests.postSupplierSave(draft, write),
      T.SUP_SAVED,
      this.key,
      { draft, basis: this.basis(number(draft.id)) },
    );
  }

  // An edit's basis: the supplier as the form took it in, read again from the whole list.
  // Stopped by a change of a field she changed too, the form takes the newer copy beside what
  // she typed (shared/newer_copy.js).
  basis(id) {
    if (id === 0 || number(this.seen?.id) !== id) return undefined;
    let fresh = null;
    return {
      seen: this.seen,
      read: async () => {
        fresh = await this.supplierNow(id);
        return fresh ? supplierBody(fresh) : null;
      },
      moved: () => {
        if (fresh && isRecord(this.draft) && number(this.draft.id) === id) {
          this.opened = takeNewerCopy(this.draft, this.opened, supplierValues(fresh));
          this.seen = supplierBody(fresh);
        }
        return this.accounting.reload(this.key);
      },
    };
  }

  // The supplier `id` as the whole list holds it now, or null.
  async supplierNow(id) {
    const answer = await this.requests.fetchSuppliers('');
    const now = listOf(answer?.suppliers).find((entry) => number(entry?.id) === id);
    return isRecord(now) ? now : null;
  }

  // Asks first; the confirmation's button deletes, and on success the list loads again.
  remove(id) {
    if (!this.accounting.can('supplierManage')) return;
    const supplier = this.find(id);
    const supplierId = number(id);
    confirmDeletion(this.accounting, {
      title: T.SUP_DELETE_TITLE,
      message: T.SUP_DELETE_PREFIX + text(supplier?.name) + T.SUP_DELETE_SUFFIX,
      send: (write) => this.requests.postSupplierDelete(supplierId, write),
      success: T.SUP_DELETED,
      key: this.key,
      // Based on the supplier as its row showed it, with what it is owed: renamed, or owed
      // otherwise meanwhile, nothing is sent; removed elsewhere, it is told so.
      write: {
        basis: supplier && {
          seen: removalFields(supplier),
          read: async () => {
            const now = await this.supplierNow(supplierId);
            return now && removalFields(now);
          },
        },
      },
    });
  }

  body() {
    return renderSuppliersBody(this);
  }

  bind(root) {
    bindSuppliers(this, root);
  }
}
