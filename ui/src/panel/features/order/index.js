// The order form (the panel's first tab): a new order, or an open order taken in for a change.
// The form's draft holds the cart, the customer fields, the custom item's fields and the order
// being edited; the feature reads and writes them as its own members (`order.cart`), and owns
// the custom item's refusal and the product picker's category. All of it outlives any dialog. The
// sales menu the picker lists is read through the panel's `salesMenu()`, and its search is the
// menu's own (`panel.menu.search`), which the menu tab shares. The controller creates the
// feature once and keeps it across renders.

import { text } from '../../../core/values.js';
import { declareDraft, resetDraft } from '../../../app/drafts.js';
import { keepApart, sendDrafts } from '../../../app/sends.js';
import { renderOrderView } from './view.js';
import { bindOrder } from './wiring.js';
import { orderRequests } from './requests.js';
import { readCustomItem, withCustomItem, withLineChange, withProduct } from './cart.js';
import { editOrder, orderFigures, submitLocalOrder, submitOrder } from './actions.js';

// The form's draft: its members with the values an empty form for a new order has.
// `editingLines` are the lines of the pending order being edited as it was opened, and
// `editingRevision` the version of the register's own copy of it (its ledger document) then, which
// a change made through the register carries, or null when the register held none;
// `editingNumber` names that order. Its lines carry the discount the server holds on each
// (`discount`, {type, value}) and `editingDiscount` is the order's own, both shown and kept by a
// change. `held` is the new order the form held when an order was taken
// in for a change ({cart, phone, table, takeaway, customItemName, customItemPrice}), set aside
// until the change ends, or null; it is no part of what the form sends.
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
  editingNumber: '',
  editingLines: [],
  editingDiscount: null,
  held: null,
};
// What the form sends: all but the order set aside.
const SENT = Object.keys(FORM).filter((member) => member !== 'held');
// What a new order set aside takes with it.
const NEW_ORDER = ['cart', 'phone', 'table', 'takeaway', 'customItemName', 'customItemPrice'];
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

  // An empty form for a new order; an order set aside while another was changed comes back.
  reset() {
    const held = form.held;
    resetDraft(form);
    if (held !== null) this.bringBackHeld(held);
  }

  // Sends the form as it stands at the press (app/sends.js sendDrafts): the form is empty at once
  // for the next order, and `action(values, sent)` gives whether what was sent is done with; one
  // that is not comes back to its own entry only. Once a change has gone, the new order set aside
  // for it comes back.
  async send(action) {
    const done = await sendDrafts(form, SENT, action, {
      label: (values) => orderFigures(this.panel, values),
    });
    if (!this.editing && form.held !== null) {
      const held = form.held;
      form.held = null;
      this.bringBackHeld(held);
    }
    return done;
  }

  // The new order set aside comes back into the form when it is empty; else it is kept apart,
  // named under the form, never joined to what the form holds.
  bringBackHeld(held) {
    const empty = SENT.every(
      (member) => JSON.stringify(form[member]) === JSON.stringify(FORM[member]),
    );
    if (empty) {
      for (const member of NEW_ORDER) form[member] = held[member];
      return;
    }
    keepApart(form, held, orderFigures(this.panel, held));
  }

  // Sets aside the new order the form holds, if any, for an order taken in for a change; gives
  // whether it did. An order already set aside stays.
  holdNewOrder() {
    if (this.editing) return false;
    const typed = NEW_ORDER.some(
      (member) => JSON.stringify(form[member]) !== JSON.stringify(FORM[member]),
    );
    if (!typed) return false;
    const held = Object.fromEntries(NEW_ORDER.map((member) => [member, form[member]]));
    if (form.held !== null) keepApart(form, held, orderFigures(this.panel, held));
    else form.held = held;
    resetDraft(form, ...NEW_ORDER);
    return true;
  }

  // Whether the form holds an open order rather than a new one.
  get editing() {
    return this.editingOrderId !== null || this.editingUuid !== null;
  }

  // The cart's changes: a menu product picked, the typed custom item, a quantity button.
  addMenuProduct(name, price) {
    this.cart = withProduct(this.cart, this.panel.salesMenu(), text(name), price);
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
    this.customItemName = '';
    this.customItemPrice = '';
    return null;
  }

  changeCartLine(index, change) {
    this.cart = withLineChange(this.cart, index, change);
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
    return editOrder(this, order);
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
