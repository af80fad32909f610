// What the menu tab's presses do: an item's availability and price, the item editor's save (with
// or without a picture), and the deletion behind its confirmation, online and offline together.
// Online each request addresses the item by its position in the list the tab shows, the
// server's own contract; that list may have changed on another device since it was drawn, so
// just before a request is sent the list is read again and the entry at that position must still
// be the same item (same id and name). When it is not, nothing is sent: the cashier is told the
// menu changed and sees the list as it now stands. A reorder between that read and the request
// is caught by the server, since the request names its item's id beside the position; its
// refusal is told the same way. Offline, price and availability change the register's own items
// by id, which queues them for the server, and everything else is refused.

import { commands } from '../../../core/commands.js';
import * as T from '../../../core/texts/panel_menu.js';
import { moneyText } from '../../shared/format.js';
import * as P from '../../../core/texts/panel.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import { wholeFrom, wholeRefusal } from '../../shared/amounts.js';
import { refuse, whileBusy } from '../../shared/busy.js';
import {
  emptyMenuDraft,
  identityOf,
  indexOfItem,
  mergedTexts,
  priceKey,
  sameItem,
  serverTexts,
  textsOf,
} from './drafts.js';
import { pictureArgument } from './requests.js';
import { connectionLost } from '../../outage.js';
import { draftsOf, resetDraft, senderPresent } from '../../../app/drafts.js';
import * as W from '../../../core/texts/panel_writes.js';
import { alreadyTold, mayHaveArrived, sendWrite, tellSender } from '../../shared/writes.js';

const trimmed = (value) => text(value).trim();
const present = (value) => value !== undefined && value !== null && value !== '';

// Reads again the list whose positions the menu requests address. Gives whether the entry at
// `index` is still the item named by `identity`; when it is not (or the list could not be
// read), nothing may be sent: the cashier is told (by `goneText` when the list no longer holds
// the item at all) and the menu is shown as it now stands.
async function entryHolds(menu, index, identity, goneText = T.MENU_CHANGED) {
  const panel = menu.panel;
  const managed = listOf(menu.manageItems).length > 0;
  let list;
  try {
    list = managed ? await menu.requests.fetchManageMenu() : await menu.requests.fetchMenu();
  } catch (error) {
    panel.fail(error);
    return false;
  }
  if (managed) menu.manageItems = list;
  else menu.items = list;
  if (sameItem(list[index], identity)) return true;
  const gone = indexOfItem(list, identity) < 0;
  panel.host?.toast?.(gone ? goneText : T.MENU_CHANGED, 'error');
  await menu.load();
  panel.rerender();
  return false;
}

// A change the server refused. The list is read again: when its position no longer holds the
// item the change named, the menu changed on another device in the meantime and the cashier is
// told so, as when the check before the request finds it; any other refusal is shown as it is.
// A lost connection is shown alone (the panel's outage follows its own way).
async function changeRefused(menu, index, identity, error) {
  const panel = menu.panel;
  if (connectionLost(error)) {
    panel.fail(error);
    return;
  }
  await menu.load();
  if (sameItem(menu.list()[index], identity)) panel.fail(error);
  else panel.host?.toast?.(T.MENU_CHANGED, 'error');
  panel.rerender();
}

// What a change of the item at `index` is based on: the members `seen` of the item as its row
// showed it (`fields` gives them of an entry), read again from the list `entryHolds` has just read
// before the send; a moved item shows the menu as it now stands.
function entryBasis(menu, index, identity, seen, fields) {
  return {
    seen,
    read: () => {
      const entry = menu.list()[index];
      return sameItem(entry, identity) ? fields(entry) : null;
    },
    moved: async () => {
      if (menu.panel.modal === 'confirm') menu.panel.closeModal();
      await menu.load();
      menu.panel.rerender();
    },
  };
}

// A change sent through the panel's guard (`send(write)`): {done, answer?, already?, unsure?,
// ended?, refused}. A refusal of the server is told the menu's way (`changeRefused`), as
// `refused`; everything else the guard tells.
async function menuWrite(menu, write, index, identity, send) {
  let refused = null;
  const outcome = await sendWrite(menu.panel, write, (w) =>
    send(w).catch((error) => {
      if (alreadyTold(error) || error?.already === true || error?.ended === true) throw error;
      refused = error;
      throw { ...error, told: true };
    }),
  );
  if (refused !== null) await changeRefused(menu, index, identity, refused);
  return { ...outcome, refused };
}

// A change of the register's own item, by its id (an item without one cannot be changed), then
// the menu reloaded from the register and the page's ledger and the page redrawn.
async function localChange(menu, item, change, doneText) {
  const panel = menu.panel;
  if (!present(item.id)) return false;
  try {
    await change();
  } catch (error) {
    panel.fail(error);
    return false;
  }
  panel.host?.toast?.(doneText);
  await menu.load();
  await panel.refreshPageLedger();
  panel.rerender();
  return true;
}

// Whether the item is on in the list as the server last gave it (found by its id, else at its
// position); a missing flag counts as on.
function activeNow(menu, item, index) {
  const list = menu.list();
  const now = present(item.id) ? list.find((entry) => entry?.id === item.id) : list[index];
  return now ? now.is_active !== false : null;
}

// Turns the item at `index` on or off: offline the register's own item, by id (the negation of
// its own flag; a missing flag counts as on); online the item at its position, the server's
// message or the default shown.
export async function toggleItem(menu, index) {
  const panel = menu.panel;
  if (panel.busy) return false;
  const item = menu.itemAt(index);
  if (!item) return false;
  if (!panel.online) {
    return whileBusy(panel, () =>
      localChange(
        menu,
        item,
        () => commands.toggleMenuItem(item.id, item.is_active === false),
        P.LOCAL_ITEM_TOGGLED,
      ),
    );
  }
  const sent = draftsOf({}, []);
  return whileBusy(panel, async () => {
    const identity = identityOf(item);
    if (!(await entryHolds(menu, index, identity))) return false;
    // The server's switch flips the item: it goes only while the item stands where the manager
    // saw it, so it ends where she chose, and never flips back an item already there — one
    // another device switched meanwhile is told so and nothing is sent.
    const wanted = item.is_active === false;
    const write = {
      key: JSON.stringify(['menu-toggle', item.id ?? index, wanted]),
      reload: () => menu.load(),
      already: () => activeNow(menu, item, index) === wanted,
      sent,
      basis: entryBasis(menu, index, identity, { is_active: !wanted }, (entry) => ({
        is_active: entry.is_active !== false,
      })),
    };
    const outcome = await menuWrite(menu, write, index, identity, (w) =>
      menu.requests.postMenuToggle(index, item.id, w),
    );
    if (!outcome.done) return false;
    if (outcome.already) {
      await menu.load();
      panel.rerender();
      return true;
    }
    const answer = outcome.answer;
    // The item's state read back: one she did not ask for is told plainly, never as a success.
    await menu.load();
    const now = activeNow(menu, item, index);
    if (now === wanted) {
      const message = isRecord(answer) ? answer.message : null;
      tellSender(
        panel,
        sent,
        typeof message === 'string' && message !== '' ? message : T.ITEM_TOGGLED,
      );
    } else if (now === null) {
      tellSender(panel, sent, T.TOGGLE_UNKNOWN, 'error');
    } else {
      const state = now ? T.ACTIVE : T.INACTIVE;
      const said =
        T.TOGGLE_NOT_AS_CHOSEN_HEAD +
        text(item.name) +
        T.TOGGLE_NOT_AS_CHOSEN_MIDDLE +
        `«${state}»` +
        T.TOGGLE_NOT_AS_CHOSEN_TAIL;
      tellSender(panel, sent, said, 'error');
    }
    panel.rerender();
    return now === wanted;
  });
}

// A new price for an item: offline the register's own item by id; online the item saved whole
// with only its price changed. The typed price ends once it is saved; a refused one stays typed.
export async function updateItemPrice(menu, index, price) {
  const panel = menu.panel;
  if (panel.busy) return false;
  const item = menu.itemAt(index);
  if (!item) return false;
  if (wholeRefusal(price) !== '') return refuse(panel, wholeRefusal(price));
  if (wholeFrom(price) <= 0) return refuse(panel, T.PRICE_NOT_POSITIVE);
  const saved = !panel.online
    ? await whileBusy(panel, () =>
        localChange(
          menu,
          item,
          () => commands.updateMenuPrice(item.id, wholeFrom(price)),
          P.LOCAL_PRICE_UPDATED,
        ),
      )
    : await saveItem(menu, index, {
        price: String(wholeFrom(price)),
        priceOnly: true,
        shownPrice: serverTexts(item, index).price,
      });
  if (saved === true) {
    resetDraft(menu.priceDrafts, priceKey(item));
    panel.rerender();
  }
  return saved;
}

// After the list changed under an open editor: the draft follows its item to the item's new
// position, so a second press saves the right item; when the item is gone the editor closes.
function retargetDraft(menu, draft) {
  const panel = menu.panel;
  const moved = indexOfItem(menu.list(), draft.identity);
  if (moved >= 0) {
    draft.index = moved;
  } else if (panel.modal === 'menu-item') {
    panel.closeModal();
  }
  panel.rerender();
}

// The texts a save of an existing item sends, built over the server's copy `now` (read just
// before): a price change sends that copy with its new price; the editor sends what the manager
// changed since she opened it over that copy. Null when the copy changed a text she changed too:
// nothing is sent, and the editor shows the newer copy under what she typed.
function textsToSave(menu, draft, values, now, index) {
  const server = serverTexts(now, index);
  // A row's price is based on the price the row showed: one another device set since stops it,
  // and the row shows the newer price beside what she typed.
  if (values?.priceOnly === true) {
    return server.price === values.shownPrice ? { ...server, price: values.price } : null;
  }
  const opened = isRecord(draft.opened) ? draft.opened : server;
  const merged = mergedTexts(draft, opened, server);
  if (merged.clash) {
    for (const member of Object.keys(server)) {
      if (draft[member] === opened[member]) draft[member] = server[member];
    }
    draft.opened = server;
    return null;
  }
  // What she did not change follows the server's copy on the screen too.
  for (const member of Object.keys(server)) draft[member] = merged.texts[member];
  draft.opened = server;
  return merged.texts;
}

// Saves the item at `index` (an existing one when 0 or more, else a new one) from `values`, or
// from the editor's draft when none are given. Offline only the server could save it: refused.
export async function saveItem(menu, index, values = null) {
  const panel = menu.panel;
  const editor = !isRecord(values);
  const priceOnly = values?.priceOnly === true;
  const draft = menu.draft ?? emptyMenuDraft();
  const source = editor ? draft : values;
  if (!priceOnly && trimmed(source.name) === '') return refuse(panel, T.NAME_REQUIRED);
  if (wholeRefusal(source.price) !== '') return refuse(panel, wholeRefusal(source.price));
  if (wholeFrom(source.price) <= 0) return refuse(panel, T.PRICE_NOT_POSITIVE);
  if (!panel.online) return refuse(panel, P.OFFLINE_MENU_SAVE_REFUSED);
  if (panel.busy) return false;
  const existing = Number.isInteger(index) && index >= 0;
  const item = existing ? menu.itemAt(index) : null;
  if (!editor && existing && !item) return false;
  const identity = editor ? draft.identity : identityOf(item);
  // The cashier who saves hears how it ended, when she is back if she locked meanwhile.
  const sent = draftsOf({}, []);
  return whileBusy(panel, async () => {
    if (existing && !(await entryHolds(menu, index, identity))) {
      if (editor) retargetDraft(menu, draft);
      return false;
    }
    const texts = existing
      ? textsToSave(menu, draft, values, menu.list()[index], index)
      : { ...(editor ? textsOf(draft) : values) };
    if (texts === null) {
      const now = menu.list()[index];
      const said = priceOnly
        ? T.PRICE_NOW_HEAD + moneyText(now?.price) + T.PRICE_NOW_TAIL
        : T.ITEM_CHANGED_ELSEWHERE;
      panel.host?.toast?.(said, 'error');
      panel.rerender();
      return false;
    }
    const picture =
      editor && trimmed(draft.imageBase64) !== ''
        ? pictureArgument(draft.imageBase64, draft.imageName, draft.imageMime)
        : null;
    const body = { ...texts, removeImage: editor && existing && draft.removeImage === true };
    const send = (w) =>
      menu.requests.postMenuItem(existing ? index : -1, body, picture, identity?.id ?? null, w);
    const outcome = existing
      ? await menuWrite(menu, { sent }, index, identity, send)
      : await sendWrite(panel, { sent }, send);
    if (!outcome.done) {
      if (existing && editor && panel.modal === 'menu-item') retargetDraft(menu, draft);
      return false;
    }
    tellSender(panel, sent, existing ? T.ITEM_EDITED : T.ITEM_ADDED);
    if (editor && senderPresent(sent)) panel.closeModal();
    await menu.load();
    panel.rerender();
    return true;
  });
}

// Asks first; the confirmation's run checks the item is still at its position, deletes it and
// reloads the menu. Offline only the server could delete it: refused.
export function deleteItem(menu, index) {
  const panel = menu.panel;
  const item = menu.itemAt(index);
  if (!item) return false;
  if (!panel.online) return refuse(panel, P.OFFLINE_MENU_DELETE_REFUSED);
  const identity = identityOf(item);
  panel.openConfirm({
    title: T.DELETE_TITLE,
    message: T.DELETE_MESSAGE_HEAD + text(item.name) + T.DELETE_MESSAGE_TAIL,
    label: T.DELETE_LABEL,
    danger: true,
    // A failure is thrown to the confirmation, which shows it and stays open for a retry.
    run: () =>
      whileBusy(panel, async () => {
        // A deletion whose answer never came is found done once the item is gone.
        const write = {
          key: JSON.stringify(['menu-delete', identity.id ?? index]),
          reload: () => menu.load(),
          already: () => !menu.list().some((entry) => sameItem(entry, identity)),
        };
        if (mayHaveArrived(write.key)) {
          await menu.load();
          if (write.already()) {
            panel.host?.toast?.(W.ALREADY_DONE);
            panel.closeModal();
            return false;
          }
        }
        // Removed on another device meanwhile, it is told so.
        if (!(await entryHolds(menu, index, identity, W.REMOVED_ELSEWHERE))) {
          panel.closeModal();
          return false;
        }
        // Based on the item as the confirmation named it: renamed meanwhile, nothing is sent.
        write.basis = entryBasis(menu, index, identity, { name: identity.name }, (entry) => ({
          name: text(entry.name),
        }));
        const outcome = await menuWrite(menu, write, index, identity, (w) =>
          menu.requests.postMenuDelete(index, identity.id, w),
        );
        if (!outcome.done) {
          // Told already (it may have arrived, the manager was asked, the item moved): the menu
          // as it now stands shows whether the item went. A refusal leaves the confirmation
          // open for a retry, unless its item moved away meanwhile.
          const stays = !outcome.unsure && !outcome.ended && outcome.refused !== null;
          const away = !stays || !sameItem(menu.list()[index], identity);
          if (away && panel.modal === 'confirm') panel.closeModal();
          return false;
        }
        if (outcome.already) {
          panel.closeModal();
          await menu.load();
          return false;
        }
        panel.host?.toast?.(T.ITEM_DELETED);
        panel.closeModal();
        await menu.load();
        return true;
      }),
  });
  return true;
}
