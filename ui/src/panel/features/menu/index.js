// The menu: the sales menu the order screen offers, the management list the menu tab shows
// when the business manages its menu here, the search it is looked at by (the order screen's
// picker shares it), the item editor's draft and the prices typed into the rows and not yet
// saved. Online the lists come from the server; offline the sales menu is
// the register's own. The feature also keeps the menu's refresh timer. The controller creates
// it once and keeps it across renders; everything runs on the page's main thread.

import { commands } from '../../../core/commands.js';
import { menuItemsFromLocal } from '../../../core/panel_data.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import { keepUnchanged } from '../../shared/kept_list.js';
import { renderMenuView } from './view.js';
import { bindMenu } from './wiring.js';
import { MENU_DIALOGS } from './dialogs.js';
import { menuRequests } from './requests.js';
import { emptyMenuDraft, openedDraftOf, priceKey } from './drafts.js';
import { deleteItem, saveItem, toggleItem, updateItemPrice } from './actions.js';
import { declareDraft, keyedMember, restartDraft } from '../../../app/drafts.js';
import { refreshMenuTick, startMenuRefresh, stopMenuRefresh } from './refresh.js';

export class MenuFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'menu';
    this.dialogs = MENU_DIALOGS;
    this.requests = menuRequests(panel);
    // The sales menu: what the order screen offers.
    this.items = [];
    // The management list (inactive items and shortages too), read only when the business
    // manages its menu in the panel; empty otherwise.
    this.manageItems = [];
    // The search typed on the menu tab or over the order screen's picker: one search for both,
    // so what the cashier looked for on one tab is still looked for on the other.
    this.search = '';
    // The item editor's draft; it outlives the dialog and is begun anew as the editor opens.
    this.draft = declareDraft('menuItem', emptyMenuDraft());
    // Prices typed in the rows and not yet saved, by item (drafts.js's priceKey).
    this.priceDrafts = declareDraft('menuRowPrice', {}, { keyed: true });
    // The refresh's interval and its focus and visibility listener (refresh.js).
    this.refreshTimer = null;
    this.refreshHandler = null;
  }

  // Online the sales menu, then the management list when the business manages its menu here;
  // offline the register's own menu, or an empty one when it cannot be read (without a toast).
  // A failed load keeps the list it held.
  async load() {
    const panel = this.panel;
    if (!panel.online) {
      try {
        this.items = keepUnchanged(this.items, menuItemsFromLocal(await commands.menu()));
      } catch {
        this.items = [];
      }
      return;
    }
    try {
      this.items = keepUnchanged(this.items, await this.requests.fetchMenu());
      panel.serverAnswered();
    } catch (error) {
      panel.loadFailed(error);
    }
    if (panel.bootstrap?.flags?.show_menu_management !== true) return;
    try {
      this.manageItems = keepUnchanged(this.manageItems, await this.requests.fetchManageMenu());
      panel.serverAnswered();
    } catch (error) {
      panel.loadFailed(error);
    }
  }

  // The list whose positions the menu requests address.
  list() {
    return listOf(this.manageItems).length > 0 ? this.manageItems : listOf(this.items);
  }

  // The list the menu tab shows and its actions address. Offline it is the register's own
  // menu: the management list is not read again while offline, so a local change would never
  // show in it.
  shown() {
    return this.panel.online ? this.list() : listOf(this.items);
  }

  itemAt(index) {
    const item = Number.isInteger(index) && index >= 0 ? this.shown()[index] : undefined;
    return isRecord(item) ? item : null;
  }

  // The price typed for an item and not yet saved, or null.
  priceDraft(item) {
    return keyedMember(this.priceDrafts, priceKey(item), null);
  }

  // The actions, for the wiring and for whoever drives the tab; each addresses its item by its
  // position in the shown list.
  toggle(index) {
    return toggleItem(this, index);
  }

  updatePrice(index, price) {
    return updateItemPrice(this, index, price);
  }

  // Saves the item at `index` (-1: a new one) from `values`, or from the editor's draft.
  save(index, values = null) {
    return saveItem(this, index, values);
  }

  // The deletion behind its confirmation.
  remove(index) {
    return deleteItem(this, index);
  }

  // Opens the editor on the item at `index`, or on a new item.
  open(index = -1) {
    const item = this.itemAt(index);
    this.draft = restartDraft('menuItem', item ? openedDraftOf(item, index) : {});
    this.panel.modal = 'menu-item';
  }

  // The picture the editor's picker has read (already checked), as a data URL.
  setPicture(dataUrl, name, mime) {
    Object.assign(this.draft, {
      imageBase64: dataUrl,
      imageName: text(name),
      imageMime: text(mime),
      removeImage: false,
    });
  }

  setPictureRemoval(remove) {
    this.draft.removeImage = remove === true;
    if (remove === true) {
      Object.assign(this.draft, { imageBase64: '', imageName: '', imageMime: '' });
    }
  }

  startRefresh() {
    startMenuRefresh(this);
  }

  stopRefresh() {
    stopMenuRefresh(this);
  }

  refreshTick() {
    return refreshMenuTick(this);
  }

  dispose() {
    stopMenuRefresh(this);
  }

  view() {
    return renderMenuView(this);
  }

  bind(root) {
    bindMenu(this, root);
  }
}
