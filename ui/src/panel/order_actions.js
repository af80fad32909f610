// The panel's order actions: order and line discounts, settlement (with the customer's credit
// and mixed payment), removal of an order or of a line, sending an order to preparation,
// preparation statuses, direct completion, sending new items and pagers. Each action checks its
// input, sends one server request (requests.js) or, while the panel is offline, calls the
// register's own command (offline.js), shows its toast, closes its dialog and reloads the lists
// it changed. A failed request keeps the dialog and its draft, so the cashier may correct and
// retry. The dialogs' markup is drawn by the order views; the order form's own submission is the
// order feature's (features/order).

import * as T from '../core/texts/panel_actions.js';
import { OFFLINE_MIXED_REFUSED, OFFLINE_LINE_TRASH_REFUSED } from '../core/texts/panel.js';
import { decimalFrom, wholeFrom, paymentAmounts, paymentRefusal } from './shared/amounts.js';
import {
  present,
  typed,
  pagerNumberOf,
  discountDraftOf,
  discountRefusal,
  trashRefusal,
} from './order_checks.js';
import { isRecord, listOf } from '../core/values.js';
import { refuse, whileBusy } from './shared/busy.js';

export const orderActionMethods = {
  // Runs a server request of an order dialog: on success the dialog closes, the toast shows and
  // the given lists reload; a failure is shown and keeps the dialog with its draft.
  async dialogRequest(send, doneText, reloads) {
    try {
      await send();
    } catch (error) {
      this.fail(error);
      return false;
    }
    this.closeModal();
    this.host?.toast?.(doneText);
    await Promise.all(reloads.map((load) => load.call(this)));
    this.rerender();
    return true;
  },

  openDiscount(order, itemIndex = -1) {
    this.discountDraft = discountDraftOf(order, itemIndex);
    this.modal = 'discount';
  },

  async applyDiscountDraft() {
    const draft = this.discountDraft;
    if (this.busy || !draft) return false;
    const refusal = discountRefusal(draft.type, draft.value);
    if (refusal !== null) return refuse(this, refusal);
    return whileBusy(this, () =>
      this.dialogRequest(
        () => this.postDiscount(draft.order?.id, draft.itemIndex, draft.type, draft.value),
        T.DISCOUNT_APPLIED,
        [this.loadOrders],
      ),
    );
  },

  async removeDiscountDraft() {
    const draft = this.discountDraft;
    if (!draft) return false;
    return whileBusy(this, () =>
      this.dialogRequest(
        () => this.postDiscountRemove(draft.order?.id, draft.itemIndex),
        T.DISCOUNT_REMOVED,
        [this.loadOrders],
      ),
    );
  },

  openSettle(order) {
    this.settleDraft = { order, method: 'cash', cash: '0', card: '0', transfer: '0', credit: 0 };
    this.modal = 'settle';
    this.loadCredit(order);
  },

  // The customer's credit for the open settlement; an answer that arrives for a draft that was
  // since closed or replaced is dropped.
  async loadCredit(order) {
    const draft = this.settleDraft;
    const phone = order?.customer_phone;
    if (!draft || !present(phone)) return;
    const credit = await this.fetchCredit(phone);
    if (this.settleDraft !== draft) return;
    draft.credit = credit;
    this.rerender();
  },

  settlePayable() {
    const draft = this.settleDraft;
    if (!draft) return 0;
    return Math.max(0, wholeFrom(Number(draft.order?.total_price ?? 0)) - wholeFrom(draft.credit));
  },

  async submitSettle() {
    const draft = this.settleDraft;
    if (this.busy || !draft) return false;
    const method = draft.method;
    if (!this.online && method === 'mixed') return refuse(this, OFFLINE_MIXED_REFUSED);
    const body = { order_id: draft.order?.id, method };
    if (method === 'mixed') {
      if (paymentRefusal(draft) !== '') return refuse(this, paymentRefusal(draft));
      const amounts = paymentAmounts(draft);
      if (amounts.cash + amounts.card + amounts.transfer !== this.settlePayable()) {
        return refuse(this, T.MIXED_SUM_MISMATCH);
      }
      Object.assign(body, amounts);
    }
    return whileBusy(this, async () => {
      const done = await this.settle(draft.order, method, body);
      if (done) this.closeModal();
      return done;
    });
  },

  async settle(order, method, body = null) {
    if (!this.online) return this.localSettle(order, method);
    let done = false;
    try {
      await this.postSettle(order?.id, method, body ?? { order_id: order?.id, method });
      this.host?.toast?.(T.SETTLED);
      done = true;
    } catch (error) {
      this.fail(error);
    }
    if (done) {
      await Promise.all([this.loadOrders(), this.loadSettled(), this.loadToday()]);
      if (this.feature('print')) this.printAfterSettle(order).catch((error) => this.fail(error));
    }
    await this.host?.refreshStatus?.();
    return done;
  },

  // The settled order's receipt, when this device prints automatically. The settlement does not
  // wait for it; its failure has its own toast and leaves the settlement as it is.
  async printAfterSettle(order) {
    const settings = await this.printer.ensure();
    if (settings?.auto_print === true) await this.printPanelOrder(order);
  },

  openTrash(order, itemIndex = -1) {
    const line = itemIndex >= 0 ? listOf(order?.items)[itemIndex] : null;
    const qty = decimalFrom(line?.qty);
    this.trashDraft = {
      order,
      itemIndex,
      qty: qty > 0 ? qty : 1,
      reason: '',
      cardNumber: '',
      cardFirst: '',
      cardLast: '',
    };
    this.modal = 'trash';
  },

  async submitTrash() {
    const draft = this.trashDraft;
    if (this.busy || !draft) return false;
    // Removing needs the server; the register has no local counterpart.
    if (!this.online) return refuse(this, OFFLINE_LINE_TRASH_REFUSED);
    const order = draft.order;
    const line = draft.itemIndex >= 0 ? listOf(order?.items)[draft.itemIndex] : null;
    const settled = order?.settled === true;
    const refusal = trashRefusal(draft, settled, line?.prepared === true);
    if (refusal !== null) return refuse(this, refusal);
    const reloads = [this.loadOrders, this.loadSettled];
    return whileBusy(this, () =>
      draft.itemIndex >= 0
        ? this.dialogRequest(
            () => this.postLineDelete(order?.id, draft, settled, line),
            T.LINE_REMOVED,
            reloads,
          )
        : this.dialogRequest(
            () => this.postTrash(order?.id, draft, settled),
            T.ORDER_REMOVED,
            reloads,
          ),
    );
  },

  // Sends the order to preparation: by the business's routing when it has one (a failure of it
  // falls back silently), else by a staff member chosen in the dialog.
  async openAssign(order) {
    let settings = this.bootstrap?.cashier_settings;
    if (!isRecord(settings)) settings = await this.fetchCashierSettings();
    const routing = settings?.order_routing;
    if (isRecord(routing) && Object.keys(routing).length > 0) {
      let routed = false;
      try {
        await this.postAutoAssign(order?.id);
        routed = true;
      } catch {
        // chosen by hand below
      }
      if (routed) {
        this.host?.toast?.(T.AUTO_ASSIGNED);
        await this.loadOrders();
        this.rerender();
        return;
      }
    }
    const draft = { order, staff: [], selected: null, loading: true };
    this.assignDraft = draft;
    this.modal = 'assign';
    this.rerender();
    const stillOpen = () => this.assignDraft === draft && this.modal === 'assign';
    try {
      const staff = await this.fetchActiveStaff(order?.id);
      if (stillOpen()) {
        draft.staff = staff;
        draft.selected = staff.length > 0 ? staff[0].id : null;
      }
    } catch (error) {
      this.fail(error);
    }
    if (stillOpen()) draft.loading = false;
    this.rerender();
  },

  async submitAssign() {
    const draft = this.assignDraft;
    if (this.busy || !draft) return false;
    if (!present(draft.selected)) return refuse(this, T.STAFF_REQUIRED);
    return whileBusy(this, () =>
      this.dialogRequest(() => this.postAssign(draft.order?.id, draft.selected), T.ASSIGNED, [
        this.loadOrders,
      ]),
    );
  },

  async setOrderStatus(order, status) {
    return whileBusy(this, async () => {
      if (!this.online) return this.localSetOrderStatus(order, status);
      try {
        await this.postOrderStatus(order?.id, status);
      } catch (error) {
        this.fail(error);
        return false;
      }
      this.host?.toast?.(T.STATUS_UPDATED);
      await Promise.all([this.loadOrders(), this.loadSettled()]);
      this.rerender();
      return true;
    });
  },

  completeOrderDirect(order) {
    this.openConfirm({
      title: T.COMPLETE_TITLE,
      message: T.COMPLETE_MESSAGE,
      label: T.COMPLETE_LABEL,
      danger: false,
      run: async () => {
        if (await this.setOrderStatus(order, 'completed')) this.closeModal();
      },
    });
  },

  async sendNewItems(order) {
    try {
      await this.postSendNewItems(order?.id);
    } catch (error) {
      this.fail(error);
      return false;
    }
    this.host?.toast?.(T.NEW_ITEMS_SENT);
    await this.loadOrders();
    this.rerender();
    return true;
  },

  openPager(order) {
    this.pagerDraft = { order, value: typed(order?.pager_number) };
    this.modal = 'pager';
  },

  async submitPager() {
    const draft = this.pagerDraft;
    if (this.busy || !draft) return false;
    const number = pagerNumberOf(draft.value);
    if (number === undefined) return refuse(this, T.PAGER_RANGE);
    return whileBusy(this, () =>
      this.dialogRequest(
        () => this.postPager(draft.order?.id, number),
        number === null ? T.PAGER_REMOVED : T.PAGER_SET,
        [this.loadOrders],
      ),
    );
  },
};
