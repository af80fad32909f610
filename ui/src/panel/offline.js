// The panel without its server: while `online` is false the lists come from the register's own
// data (today's ledger, the local menu) and each action that has a local counterpart calls the
// register's command, which writes a local document and queues it for the server. The actions
// call these branches when they find the panel offline; server-only actions have none, since
// their controls arrive disabled.

import { commands } from '../core/commands.js';
import { asciiDigits, codeText } from '../core/digits.js';
import { menuItemsFromLocal } from '../core/panel_data.js';
import * as T from '../core/texts/panel.js';
import { wholeFrom, decimalFrom } from './shared/amounts.js';
import { listOf } from '../core/values.js';
import { refuse } from './shared/busy.js';

const present = (value) => value !== undefined && value !== null && value !== '';

// The cart's lines as sales lines of the local order commands.
export function cartSalesLines(cart) {
  return listOf(cart).map((line) => ({
    name: String(line?.name ?? ''),
    qty: decimalFrom(line?.qty),
    unit_price: wholeFrom(line?.price),
    discount: 0,
  }));
}

export const offlineMethods = {
  // The local menu in the panel's item form; a failure gives an empty menu, without a toast.
  async loadMenuLocal() {
    try {
      this.menu = menuItemsFromLocal(await commands.menu());
    } catch {
      this.menu = [];
    }
  },

  // The order form as a local order: a change of the local order being edited, or a new one.
  async localSubmitOrder() {
    const items = cartSalesLines(this.cart);
    try {
      if (present(this.editingUuid)) {
        await commands.updateOrder(this.editingUuid, items);
        this.host?.toast?.(this.word('order') + T.LOCAL_ORDER_EDITED);
      } else {
        const doc = await commands.createOrder(asciiDigits(this.table ?? ''), items, '');
        this.host?.toast?.(
          `${this.word('order')} ${codeText(doc?.local_number ?? '')}${T.LOCAL_ORDER_CREATED}`,
        );
      }
    } catch (error) {
      this.fail(error);
      return false;
    }
    this.resetOrder();
    await this.loadToday();
    this.orders.loadLocal();
    await this.host?.refreshStatus?.();
    return true;
  },

  async localToggleMenuItem(item) {
    if (!present(item?.id)) return false;
    return this.localMenuChange(
      () => commands.toggleMenuItem(item.id, item.is_active === false),
      T.LOCAL_ITEM_TOGGLED,
    );
  },

  async localUpdateMenuPrice(item, price) {
    if (!present(item?.id)) return false;
    return this.localMenuChange(
      () => commands.updateMenuPrice(item.id, wholeFrom(price)),
      T.LOCAL_PRICE_UPDATED,
    );
  },

  // A change of the local menu, then the menu reloaded from it and the page redrawn.
  async localMenuChange(change, doneText) {
    try {
      await change();
    } catch (error) {
      this.fail(error);
      return false;
    }
    this.host?.toast?.(doneText);
    await this.loadMenu();
    await this.refreshPageLedger();
    this.rerender();
    return true;
  },

  // The menu editor's save and the menu item deletion need the server.
  localSaveMenuItem() {
    return refuse(this, T.OFFLINE_MENU_SAVE_REFUSED);
  },

  localDeleteMenuItem() {
    return refuse(this, T.OFFLINE_MENU_DELETE_REFUSED);
  },
};
