// The panel's quick invoice tab: free lines typed by the cashier, recorded as a local sales
// invoice whatever the connection and printed at once. The tab's draft holds the lines, the line
// form as typed and the chosen payment method, which the feature reads and writes as its own
// members; the controller creates it once and keeps it across renders. The flow itself (reading, lines, recording) is the one the local tab uses too.

import { renderInvoiceView } from './view.js';
import { bindQuickInvoice } from './wiring.js';
import { emptyLineForm, invoicePayment } from '../../../invoice/lines.js';
import { addInvoiceLine, removeInvoiceLine, submitInvoice } from './actions.js';
import { declareDraft } from '../../../app/drafts.js';

const LINE_FIELDS = Object.keys(emptyLineForm());
const draft = declareDraft('panelInvoice', {
  ...emptyLineForm(),
  payment: invoicePayment(null),
  lines: [],
});

export class QuickInvoiceFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'invoice';
    this.dialogs = [];
    this.draft = draft;
  }

  get lines() {
    return draft.lines;
  }

  set lines(lines) {
    draft.lines = lines;
  }

  get payment() {
    return draft.payment;
  }

  set payment(payment) {
    draft.payment = payment;
  }

  // The line form as typed.
  get form() {
    return Object.fromEntries(LINE_FIELDS.map((name) => [name, draft[name]]));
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
