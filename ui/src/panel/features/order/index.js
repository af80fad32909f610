// The order form (the panel's first tab): a new order, or an open order taken in for a change.
// The form's draft holds the cart, the customer fields, the custom item's fields and the order
// being edited; the feature reads and writes them as its own members (`order.cart`), and owns
// the custom item's refusal and the product picker's category. All of it outlives any dialog. The
// sales menu the picker lists is read through the panel's `salesMenu()`, and its search is the
// menu's own (`panel.menu.search`), which the menu tab shares. The controller creates the
// feature once and keeps it across renders.

import { text } from '../../../core/values.js';
import { declareDraft, resetDraft, sendDrafts, setSenderDraft } from '../../../app/drafts.js';
import { renderOrderView } from './view.js';
import { bindOrder } from './wiring.js';
import { orderRequests } from './requests.js';
import { readCustomItem, withCustomItem, withLineChange, withProduct } from './cart.js';
import { editOrder, submitLocalOrder, submitOrder } from './actions.js';

// The form's draft: its members with the values an empty form for a new order has.
// `editingLines` are the lines of the pending order being edited as it was opened, and
// `editingRevision` the version of the register's own copy of it (its ledger document) then, which
// a change made through the register carries, or null when the register held none.
// `sentCustomer` holds the customer fields a new order whose answer never came was sent with
// (see `keepSentCustomer`), else null.
const FORM = {
  cart: [],
  phone: '',
  table: '',
  customItemName: '',
  customItemPrice: '',
  takeaway: false,
  editingOrderId: null,
  editingUuid: null,
  editingStatus: null,
  editingRevision: null,
  editingLines: [],
  sentCustomer: null,
};
// The members that say whose order the form is.
const CUSTOMER = ['phone', 'table', 'takeaway'];
const form = declareDraft('panelOrder', FORM);

export class OrderFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'order';
    this.dialogs = [];
    this.requests = orderRequests;
    // The custom item's refusal text, shown under its fields until the next try.
    this.customItemError = '';
    // The picker's chosen category tile ('' for all).
    this.category = '';
    // Whether the form's submission runs (its own busy guard, see actions.js).
    this.submitting = false;
  }

  // An empty form for a new order.
  reset() {
    resetDraft(form);
  }

  // Sends the form as it stands at the press (drafts.js sendDrafts): the form is empty at once for
  // the next order, and `action(values, sent)` gives whether what was sent is done with; one
  // that is not comes back into the form, the lines added since after its cart.
  send(action) {
    return sendDrafts(form, Object.keys(FORM), action);
  }

  // A new order whose answer never came comes back into the form, as sent, for the question
  // before it goes again; the customer it was sent for is remembered, to leave the form with it.
  keepSentCustomer(sent) {
    const customer = Object.fromEntries(CUSTOMER.map((member) => [member, sent.values[member]]));
    setSenderDraft(sent, 'sentCustomer', customer);
  }

  // The cart changed after a new order whose answer never came: the form is no longer that
  // order but the next one, and the customer fields still as that order was sent with leave, so
  // the next order never goes with the previous customer's phone or table. What the cashier
  // typed there since stays.
  leaveSentCustomer() {
    const customer = this.sentCustomer;
    if (customer === null) return;
    this.sentCustomer = null;
    for (const member of CUSTOMER) {
      if (this[member] === customer[member]) this[member] = FORM[member];
    }
  }

  // Whether the form holds an open order rather than a new one.
  get editing() {
    return this.editingOrderId !== null || this.editingUuid !== null;
  }

  // The cart's changes: a menu product picked, the typed custom item, a quantity button.
  addMenuProduct(name, price) {
    this.cart = withProduct(this.cart, this.panel.salesMenu(), text(name), price);
    this.leaveSentCustomer();
  }

  // Adds the typed custom item; gives null, or the field ('name' or 'price') the refusal is
  // about, whose text then stays in `customItemError`.
  addCustomItem() {
    const read = readCustomItem(this.customItemName, this.customItemPrice);
    if (read.error) {
      this.customItemError = read.error;
      return read.field;
    }
    this.customItemError = '';
    this.cart = withCustomItem(this.cart, read.name, read.price);
    this.leaveSentCustomer();
    this.customItemName = '';
    this.customItemPrice = '';
    return null;
  }

  changeCartLine(index, change) {
    this.cart = withLineChange(this.cart, index, change);
    this.leaveSentCustomer();
  }

  // The actions: the form's submission (online or offline), the register's local recording on
  // its own, and an order taken into the form for a change.
  submit() {
    return submitOrder(this);
  }

  submitLocal() {
    return submitLocalOrder(this);
  }

  edit(order) {
    editOrder(this, order);
  }

  view() {
    return renderOrderView(this);
  }

  bind(root) {
    bindOrder(this, root);
  }
}

// The form's members read and written on the feature itself live in its draft.
for (const member of Object.keys(FORM)) {
  Object.defineProperty(OrderFeature.prototype, member, {
    get: () => form[member],
    set: (value) => {
      form[member] = value;
    },
  });
}
