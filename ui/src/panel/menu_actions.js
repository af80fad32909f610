// The menu tab's actions: an item's price and availability, the item editor's opening and save
// (with or without a picture), and the deletion behind its confirmation. Online each request
// addresses the item by its position in the list the tab shows, the server's own contract; that
// list may have changed on another device since it was drawn, so just before a request is sent
// the list is read again and the entry at that position must still be the same item (same id
// and name). When it is not, nothing is sent: the cashier is told the menu changed and sees the
// list as it now stands. Offline, price and availability change the register's own items by id
// (offline.js) and everything else is refused.

import { amountFieldText } from '../core/format.js';
import * as T from '../core/texts/panel_menu.js';
import { pictureArgument } from './requests.js';
import { wholeFrom, wholeRefusal } from './shared/amounts.js';
import { isRecord, listOf, text } from '../core/values.js';
import { refuse, whileBusy } from './shared/busy.js';

const trimmed = (value) => text(value).trim();

// The editor with nothing typed: a new item. `identity` ({id, name}) names the item an existing
// draft was opened from, for the check before its save.
export function emptyMenuDraft() {
  return {
    index: -1,
    name: '',
    price: '',
    category: '',
    subcategory: '',
    description: '',
    unit: '',
    packQuantity: '',
    cartonPacks: '',
    imageBase64: '',
    imageName: '',
    imageMime: '',
    removeImage: false,
    currentImageUrl: '',
    identity: null,
  };
}

// The editor's draft for an existing item: its texts, no picture chosen, removal off.
export function menuDraftOf(item, index) {
  return {
    ...emptyMenuDraft(),
    index,
    name: text(item.name),
    price: amountFieldText(item.price),
    category: text(item.category),
    subcategory: text(item.subcategory),
    description: text(item.description),
    unit: text(item.unit),
    packQuantity: text(item.pack_quantity),
    cartonPacks: text(item.carton_packs),
    currentImageUrl: text(item.image_url),
    identity: identityOf(item),
  };
}

export function identityOf(item) {
  return { id: item?.id ?? null, name: text(item?.name) };
}

// Whether a list entry is still the item an action was aimed at.
export function sameItem(entry, identity) {
  return (
    isRecord(entry) &&
    identity !== null &&
    (entry.id ?? null) === identity.id &&
    text(entry.name) === identity.name
  );
}

// The position of the item in a list, or -1.
export function indexOfItem(list, identity) {
  return listOf(list).findIndex((entry) => sameItem(entry, identity));
}

// The key of an item's typed price: the item itself (id and name), not its position, which
// may change under the typed text when the list is reloaded.
const priceKey = (item) => JSON.stringify([item?.id ?? null, text(item?.name)]);

export const menuActionMethods = {
  // The price typed for an item and not yet saved, or null.
  menuPriceDraft(item) {
    const drafts = this.menuPriceDrafts ?? {};
    const key = priceKey(item);
    return Object.hasOwn(drafts, key) ? drafts[key] : null;
  },

  typeMenuPrice(index, typed) {
    const item = this.menuItemAt(index);
    if (item) this.menuPriceDrafts = { ...this.menuPriceDrafts, [priceKey(item)]: text(typed) };
  },

  // The list the menu tab shows and its actions address. Offline it is the register's own
  // menu: the management list is not read again while offline, so a local change would never
  // show in it.
  shownMenu() {
    return this.online ? this.menuList() : listOf(this.menu);
  },

  menuItemAt(index) {
    const item = Number.isInteger(index) && index >= 0 ? this.shownMenu()[index] : undefined;
    return isRecord(item) ? item : null;
  },

  // Reads again the list whose positions the menu requests address. Gives whether the entry at
  // `index` is still the item named by `identity`; when it is not (or the list could not be
  // read), nothing may be sent: the cashier is told and the menu is shown as it now stands.
  async menuEntryHolds(index, identity) {
    const managed = listOf(this.manageMenu).length > 0;
    let list;
    try {
      list = managed ? await this.fetchManageMenu() : await this.fetchMenu();
    } catch (error) {
      this.fail(error);
      return false;
    }
    if (managed) this.manageMenu = list;
    else this.menu = list;
    if (sameItem(list[index], identity)) return true;
    this.host?.toast?.(T.MENU_CHANGED, 'error');
    await this.loadMenu();
    this.rerender();
    return false;
  },

  async toggleMenuItem(index) {
    if (this.busy) return false;
    const item = this.menuItemAt(index);
    if (!item) return false;
    if (!this.online) return whileBusy(this, () => this.localToggleMenuItem(item));
    return whileBusy(this, async () => {
      if (!(await this.menuEntryHolds(index, identityOf(item)))) return false;
      try {
        const answer = await this.postMenuToggle(index);
        const message = isRecord(answer) ? answer.message : null;
        this.host?.toast?.(
          typeof message === 'string' && message !== '' ? message : T.ITEM_TOGGLED,
        );
      } catch (error) {
        this.fail(error);
        return false;
      }
      await this.loadMenu();
      this.rerender();
      return true;
    });
  },

  // A new price for an item; online the item is saved whole with only its price changed. The
  // typed price ends once it is saved; a refused one stays typed.
  async updateMenuPrice(index, price) {
    if (this.busy) return false;
    const item = this.menuItemAt(index);
    if (!item) return false;
    if (wholeRefusal(price) !== '') return refuse(this, wholeRefusal(price));
    if (wholeFrom(price) <= 0) return refuse(this, T.PRICE_NOT_POSITIVE);
    const saved = !this.online
      ? await whileBusy(this, () => this.localUpdateMenuPrice(item, price))
      : await this.saveMenuItem(index, {
          name: text(item.name),
          price: String(wholeFrom(price)),
          category: text(item.category),
          subcategory: text(item.subcategory),
          description: text(item.description),
        });
    if (saved === true) {
      const others = { ...this.menuPriceDrafts };
      delete others[priceKey(item)];
      this.menuPriceDrafts = others;
      this.rerender();
    }
    return saved;
  },

  // Opens the editor on the item at `index`, or on a new item.
  openMenuItem(index = -1) {
    const item = this.menuItemAt(index);
    this.menuDraft = item ? menuDraftOf(item, index) : emptyMenuDraft();
    this.modal = 'menu-item';
  },

  // The picture the editor's picker has read (already checked), as a data URL.
  setMenuPicture(dataUrl, name, mime) {
    Object.assign(this.menuDraft, {
      imageBase64: dataUrl,
      imageName: text(name),
      imageMime: text(mime),
      removeImage: false,
    });
  },

  setMenuPictureRemoval(remove) {
    this.menuDraft.removeImage = remove === true;
    if (remove === true) {
      Object.assign(this.menuDraft, { imageBase64: '', imageName: '', imageMime: '' });
    }
  },

  // Saves the item at `index` (an existing one when 0 or more, else a new one) from `values`,
  // or from the editor's draft when none are given.
  async saveMenuItem(index, values = null) {
    const editor = !isRecord(values);
    const draft = this.menuDraft ?? emptyMenuDraft();
    const source = editor ? draft : values;
    if (trimmed(source.name) === '') return refuse(this, T.NAME_REQUIRED);
    if (wholeRefusal(source.price) !== '') return refuse(this, wholeRefusal(source.price));
    if (wholeFrom(source.price) <= 0) return refuse(this, T.PRICE_NOT_POSITIVE);
    if (!this.online) return this.localSaveMenuItem();
    if (this.busy) return false;
    const existing = Number.isInteger(index) && index >= 0;
    const item = existing ? this.menuItemAt(index) : null;
    if (!editor && existing && !item) return false;
    // The editor saves its own unit and counts; a price change keeps the item's.
    let kept;
    if (editor) {
      kept = { unit: draft.unit, packQuantity: draft.packQuantity, cartonPacks: draft.cartonPacks };
    } else if (item) {
      kept = {
        unit: text(item.unit),
        packQuantity: text(item.pack_quantity),
        cartonPacks: text(item.carton_packs),
      };
    } else {
      kept = {
        unit: values.unit,
        packQuantity: values.packQuantity,
        cartonPacks: values.cartonPacks,
      };
    }
    const identity = editor ? draft.identity : identityOf(item);
    return whileBusy(this, async () => {
      if (existing && !(await this.menuEntryHolds(index, identity))) {
        if (editor) this.retargetMenuDraft(draft);
        return false;
      }
      const picture =
        editor && trimmed(draft.imageBase64) !== ''
          ? pictureArgument(draft.imageBase64, draft.imageName, draft.imageMime)
          : null;
      const body = {
        name: source.name,
        price: source.price,
        category: source.category,
        subcategory: source.subcategory,
        description: source.description,
        ...kept,
        removeImage: editor && existing && draft.removeImage === true,
      };
      try {
        await this.postMenuItem(existing ? index : -1, body, picture);
      } catch (error) {
        this.fail(error);
        return false;
      }
      this.host?.toast?.(existing ? T.ITEM_EDITED : T.ITEM_ADDED);
      this.closeModal();
      await this.loadMenu();
      this.rerender();
      return true;
    });
  },

  // After the list changed under an open editor: the draft follows its item to the item's new
  // position, so a second press saves the right item; when the item is gone the editor closes.
  retargetMenuDraft(draft) {
    const moved = indexOfItem(this.menuList(), draft.identity);
    if (moved >= 0) {
      draft.index = moved;
    } else if (this.modal === 'menu-item') {
      this.closeModal();
    }
    this.rerender();
  },

  openDeleteMenuItem(index) {
    const item = this.menuItemAt(index);
    if (!item) return false;
    if (!this.online) return this.localDeleteMenuItem();
    const identity = identityOf(item);
    this.openConfirm({
      title: T.DELETE_TITLE,
      message: T.DELETE_MESSAGE_HEAD + text(item.name) + T.DELETE_MESSAGE_TAIL,
      label: T.DELETE_LABEL,
      danger: true,
      // A failure is thrown to the confirmation, which shows it and stays open for a retry.
      run: () =>
        whileBusy(this, async () => {
          if (!(await this.menuEntryHolds(index, identity))) {
            this.closeModal();
            return false;
          }
          await this.postMenuDelete(index);
          this.host?.toast?.(T.ITEM_DELETED);
          this.closeModal();
          await this.loadMenu();
          return true;
        }),
    });
    return true;
  },
};
