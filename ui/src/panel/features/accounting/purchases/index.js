// The accounting section's purchase invoices: the invoice list by status (its answer also names
// the warehouses), the new invoice's draft with its lines matched to stock items by name, the
// detail of the invoice shown and the payment draft over it. Every change goes to the server,
// and a refusal keeps the dialog with its draft. The drafts outlive their dialogs; each opening
// makes a fresh one.

import { AccountingSection } from '../section.js';
import { purchaseRequests } from './requests.js';
import { renderPurchasesBody } from './view.js';
import { invoiceDialog } from './invoice_dialog.js';
import { detailDialog, paymentDialog } from './detail_dialogs.js';
import { bindPurchases } from './wiring.js';
import { declareDraft } from '../../../../app/drafts.js';
import { deleteInvoice, loadInvoiceItems, openInvoice, saveInvoice } from './actions.js';
import {
  backToDetail,
  deletePayment,
  fetchDetail,
  openDetail,
  openPayment,
  savePayment,
} from './payments.js';

declareDraft('accInvoice', {
  supplierId: '0',
  invoiceNo: '',
  warehouseId: '0',
  date: '',
  discount: '',
  note: '',
  lines: [],
});
declareDraft('accPayment', { invoiceId: 0, amount: '', method: '', date: '', note: '' });

export class PurchasesSection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'purchases');
    this.requests = purchaseRequests;
    // The status chip chosen: '' lists every invoice.
    this.status = '';
    // The stock items the invoice lines are matched to by name (and the waste dialog offers
    // while the inventory has no answer).
    this.items = [];
    // The new invoice's draft and the payment's, once their dialogs opened: each opening begins
    // the declared draft anew.
    this.draft = null;

    // The detail of the invoice shown, and the id whose detail dialog is open.
    this.detail = null;
    this.detailFor = null;
    this.paymentDraft = null;
    this.dialogs = [
      { key: 'acc-invoice', draft: (section) => section.draft, draw: invoiceDialog },
      { key: 'acc-invoice-detail', draft: (section) => section.detailFor, draw: detailDialog },
      { key: 'acc-payment', draft: (section) => section.paymentDraft, draw: paymentDialog },
    ];
  }

  fetch() {
    return this.requests.fetchInvoices(this.status);
  }

  // A status chip chosen: the invoices of that status.
  chooseStatus(status) {
    this.status = status ?? '';
    return this.accounting.reload(this.key);
  }

  openInvoice() {
    return openInvoice(this);
  }

  loadItems() {
    return loadInvoiceItems(this);
  }

  saveInvoice() {
    return saveInvoice(this);
  }

  // Deletes the invoice whose detail is shown, behind its confirmation.
  deleteInvoice() {
    deleteInvoice(this);
  }

  fetchDetail(id) {
    return fetchDetail(this, id);
  }

  openDetail(id) {
    return openDetail(this, id);
  }

  openPayment(id) {
    return openPayment(this, id);
  }

  backToDetail(invoiceId) {
    return backToDetail(this, invoiceId);
  }

  savePayment() {
    return savePayment(this);
  }

  deletePayment(paymentId) {
    deletePayment(this, paymentId);
  }

  body() {
    return renderPurchasesBody(this);
  }

  bind(root) {
    bindPurchases(this, root);
  }
}
