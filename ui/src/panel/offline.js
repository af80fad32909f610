// The panel without its server: while `online` is false the lists come from the register's own
// data (today's ledger, the local menu) and each action that has a local counterpart calls the
// register's command, which writes a local document and queues it for the server. The actions
// call these branches when they find the panel offline; server-only actions have none, since
// their controls arrive disabled.

import { commands } from '../core/commands.js';
import { menuItemsFromLocal } from '../core/panel_data.js';
import * as T from '../core/texts/panel.js';
import { wholeFrom } from './shared/amounts.js';
import { refuse } from './shared/busy.js';

const present = (value) => value !== undefined && value !== null && value !== '';

export const offlineMethods = {
  // The local menu in the panel's item form; a failure gives an empty menu, without a toast.
  async loadMenuLocal() {
    try {
      this.menu = menuItemsFromLocal(await commands.menu());
    } catch {
      this.menu = [];
    }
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
