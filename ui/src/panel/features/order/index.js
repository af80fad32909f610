// The order form (the panel's first tab): a new order, or an open order taken in for a change.
// The feature owns the cart, the customer fields, the custom item's fields and its refusal, the
// order being edited and the product picker's category; all of it outlives any dialog. The
// sales menu the picker lists is read through the panel's `salesMenu()`, and its search is the
// menu's own (`panel.menu.search`), which the menu tab shares. The controller creates the
// feature once and keeps it across renders.

import { text } from '../../../core/values.js';
import { renderOrderView } from './view.js';
import { bindOrder } from './wiring.js';
import { orderRequests } from './requests.js';
import { readCustomItem, withCustomItem, withLineChange, withProduct } from './cart.js';
import { editOrder, submitLocalOrder, submitOrder } from './actions.js';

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
    this.reset();
  }

  // An empty form for a new order.
  reset() {
    this.cart = [];
    this.phone = '';
    this.table = '';
    this.customItemName = '';
    this.customItemPrice = '';
    this.takeaway = false;
    this.editingOrderId = null;
    this.editingUuid = null;
    this.editingStatus = null;
    // The key of a new order sent without an answer: the same cart again asks first.
    this.unsureKey = null;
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
    editOrder(this, order);
  }

  view() {
    return renderOrderView(this);
  }

  bind(root) {
    bindOrder(this, root);
  }
}
