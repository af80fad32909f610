// The order form's actions: recording a new order or changing an open one. The submission checks
// the form, sends one server request (requests.js) or, while the panel is offline, calls the
// register's own command (offline.js), shows its toast and reloads the open orders. A failed
// request keeps the form, so the cashier may correct and retry. The open orders' own actions
// are the orders feature's.

import { commands } from '../core/commands.js';
import { asciiDigits } from '../core/digits.js';
import * as T from '../core/texts/panel_actions.js';
import {
  LOCAL_DOCUMENT_MISSING,
  LOCAL_ORDER_EDITED,
  OFFLINE_CUSTOM_PREFIX,
  OFFLINE_CUSTOM_SUFFIX,
} from '../core/texts/panel.js';
import { cartSalesLines } from './offline.js';
import { present, typed, normalizedPhone, validMobile } from './order_checks.js';
import { listOf } from '../core/values.js';
import { refuse, whileBusy, withWarnings } from './shared/busy.js';

export const orderActionMethods = {
  // The order form's checks; the refusal text, or null.
  orderFormRefusal() {
    if (this.online && !validMobile(this.phone)) return T.PHONE_INVALID;
    if (this.bootstrap?.flags?.tables_enabled === true && typed(this.table) === '') {
      return T.REQUIRED_HEAD + this.word('table') + T.REQUIRED_TAIL;
    }
    return null;
  },

  async submitOrder() {
    if (this.busy || listOf(this.cart).length === 0) return false;
    const refusal = this.orderFormRefusal();
    if (refusal !== null) return refuse(this, refusal);
    if (!this.online) {
      // The register records a local order from its menu only (a custom line loaded with an
      // order being changed would be refused when it is recorded).
      const custom = listOf(this.cart).find((line) => line?.custom === true);
      if (custom) {
        return refuse(
          this,
          OFFLINE_CUSTOM_PREFIX + String(custom.name ?? '') + OFFLINE_CUSTOM_SUFFIX,
        );
      }
      // A server order being changed is changed through its local document; without one the
      // change would record a second, new order.
      if (present(this.editingOrderId) && !present(this.editingUuid)) {
        const doc = this.orders.localDocument({ id: this.editingOrderId });
        if (!doc) return refuse(this, LOCAL_DOCUMENT_MISSING);
        this.editingUuid = doc.client_uuid;
      }
      return whileBusy(this, async () => {
        const done = await this.localSubmitOrder();
        if (!done) await this.host?.refreshStatus?.();
        return done;
      });
    }
    let done = false;
    await whileBusy(this, async () => {
      try {
        this.host?.toast?.(await this.sendOrderForm());
        done = true;
      } catch (error) {
        this.fail(error);
      }
      if (done) {
        this.resetOrder();
        await Promise.all([this.orders.load(), this.loadToday()]);
      }
    });
    await this.host?.refreshStatus?.();
    return done;
  },

  // Sends the order form online; gives the success toast.
  async sendOrderForm() {
    if (present(this.editingOrderId)) {
      const answer = await this.postOrderItems(this.editingOrderId, this.cart, this.takeaway);
      const sent = present(this.editingStatus) && this.editingStatus !== 'pending';
      return withWarnings(sent ? T.NEW_ITEMS_ADDED : this.word('order') + T.EDITED_SUFFIX, answer);
    }
    if (present(this.editingUuid)) {
      // A local order the server does not know yet is changed on the register.
      await commands.updateOrder(this.editingUuid, cartSalesLines(this.cart));
      return this.word('order') + LOCAL_ORDER_EDITED;
    }
    const answer = await this.postStaffOrder({
      phone: normalizedPhone(this.phone),
      table: asciiDigits(typed(this.table)),
      cart: this.cart,
      takeaway: this.takeaway,
    });
    return withWarnings(this.word('order') + T.CREATED_SUFFIX, answer);
  },
};
