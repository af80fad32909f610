// The panel's quick invoice tab: free lines typed by the cashier, recorded as a local sales
// invoice whatever the connection and printed at once. The feature owns the lines, the line form
// as typed and the chosen payment method; the controller creates it once and keeps it across
// renders. The flow itself (reading, lines, recording) is the one the local tab uses too.

import { renderInvoiceView } from './view.js';
import { bindQuickInvoice } from './wiring.js';
import { emptyLineForm, invoicePayment } from '../../../invoice/lines.js';
import { addInvoiceLine, removeInvoiceLine, submitInvoice } from './actions.js';

export class QuickInvoiceFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'invoice';
    this.dialogs = [];
    this.lines = [];
    this.form = emptyLineForm();
    this.payment = invoicePayment(null);
  }

  addLine(values = this.form) {
    return addInvoiceLine(this, values);
  }

  removeLine(index) {
    removeInvoiceLine(this, index);
  }

  submit() {
    return submitInvoice(this);
  }

  view() {
    return renderInvoiceView(this);
  }

  bind(root) {
    bindQuickInvoice(this, root);
  }
}
