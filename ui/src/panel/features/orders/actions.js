// What the open orders' buttons and dialogs do, apart from the settlement (settle.js): order and
// line discounts, removal of an order or of a line, sending an order to preparation,
// preparation statuses, direct completion, sending new items and pagers. Each action checks its
// input and sends one server request or, while the panel is offline and the action has a local
// counterpart, calls the register's own command; then it shows its toast, closes its dialog and
// reloads the lists it changed. A failed request keeps the dialog and its draft, so the cashier
// may correct and retry. Each takes the orders feature first.

import { commands } from '../../../core/commands.js';
import { persianDigits } from '../../../core/digits.js';
import * as T from '../../../core/texts/panel_actions.js';
import {
  LOCAL_DOCUMENT_MISSING,
  LOCAL_STATUS_SET,
  OFFLINE_LINE_TRASH_REFUSED,
} from '../../../core/texts/panel.js';
import { decimalFrom } from '../../shared/amounts.js';
import { refuse, whileBusy } from '../../shared/busy.js';
import { isRecord, listOf, present, text } from '../../../core/values.js';
import { discountDraftOf, discountRefusal, pagerNumberOf, trashRefusal } from './checks.js';
import { statusLabel } from '../../shared/order_labels.js';
import { alreadyTold, describedWrite, failToSender, tellSender } from '../../shared/writes.js';
import * as W from '../../../core/texts/panel_writes.js';
import { draftsOf, restartDraft, senderPresent } from '../../../app/drafts.js';

// Runs a server request of an order dialog: on success the dialog closes, the toast shows and
// the given lists reload; a failure is shown and keeps the dialog with its draft.
// With `write` the request goes as that write (shared/writes.js): found done when sent again
// after an answer that never came, and the lists it reloads are its own.
// A failure, too, is told to the cashier who pressed.
// The word goes to the cashier who pressed, when she is back if she locked meanwhile; the dialog
// closes only while she is on the page.
export async function dialogRequest(orders, send, doneText, reloads, write = null) {
  const panel = orders.panel;
  const sent = write?.sent ?? draftsOf({}, []);
  try {
    await describedWrite({ ...(write ?? {}), sent }, send);
  } catch (error) {
    if (error?.already === true) {
      tellSender(panel, sent, error.message);
      if (senderPresent(sent)) panel.closeModal();
      await Promise.all(reloads.map((load) => load()));
      panel.rerender();
      return true;
    }
    // A write the guard ended for good (its record gone, or done elsewhere) leaves its dialog
    // with nothing to send; any other failure keeps it for a retry.
    if (error?.ended === true && senderPresent(sent)) panel.closeModal();
    failToSender(panel, sent, error);
    return false;
  }
  if (senderPresent(sent)) panel.closeModal();
  tellSender(panel, sent, doneText);
  await Promise.all(reloads.map((load) => load()));
  panel.rerender();
  return true;
}

// The open orders, and the settled ones too when a change may move an order between them.
const reloadOrders = (orders) => [() => orders.load()];
const reloadBoth = (orders) => [() => orders.load(), () => orders.panel.settled.load()];

export function openDiscount(orders, order, itemIndex = -1) {
  orders.discountDraft = restartDraft('discount', discountDraftOf(order, itemIndex));
  orders.panel.modal = 'discount';
}

// A line's discount addresses the line by its position, the server's own contract: just before
// it is sent the open orders are read again, and the position must still hold the item the
// manager chose (its name and unit price). When another device's edit moved it, nothing is sent:
// she is told and sees the order as it now stands.
async function lineStillThere(orders, draft) {
  if (!(draft.itemIndex >= 0)) return true;
  const panel = orders.panel;
  const chosen = listOf(draft.order?.items)[draft.itemIndex];
  await orders.load();
  const now = listOf(orderNow(orders, draft.order?.id)?.items)[draft.itemIndex];
  const same =
    isRecord(now) &&
    text(now.name) === text(chosen?.name) &&
    Number(now.price ?? 0) === Number(chosen?.price ?? 0);
  if (same) return true;
  panel.closeModal();
  refuse(panel, W.LINE_MOVED);
  panel.rerender();
  return false;
}

export async function applyDiscount(orders) {
  const panel = orders.panel;
  const draft = orders.discountDraft;
  if (panel.busy || !draft) return false;
  const refusal = discountRefusal(draft.type, draft.value);
  if (refusal !== null) return refuse(panel, refusal);
  return whileBusy(panel, async () => {
    if (!(await lineStillThere(orders, draft))) return false;
    return dialogRequest(
      orders,
      (w) =>
        orders.requests.postDiscount(draft.order?.id, draft.itemIndex, draft.type, draft.value, w),
      T.DISCOUNT_APPLIED,
      reloadOrders(orders),
      { basis: discountBasis(orders, draft) },
    );
  });
}

export async function removeDiscount(orders) {
  const draft = orders.discountDraft;
  if (!draft) return false;
  return whileBusy(orders.panel, async () => {
    if (!(await lineStillThere(orders, draft))) return false;
    return dialogRequest(
      orders,
      (w) => orders.requests.postDiscountRemove(draft.order?.id, draft.itemIndex, w),
      T.DISCOUNT_REMOVED,
      reloadOrders(orders),
      { basis: discountBasis(orders, draft) },
    );
  });
}

export function openTrash(orders, order, itemIndex = -1) {
  const line = itemIndex >= 0 ? listOf(order?.items)[itemIndex] : null;
  const qty = decimalFrom(line?.qty);
  orders.trashDraft = restartDraft('trash', { order, itemIndex, qty: qty > 0 ? qty : 1 });
  orders.panel.modal = 'trash';
}

export async function submitTrash(orders) {
  const panel = orders.panel;
  const draft = orders.trashDraft;
  if (panel.busy || !draft) return false;
  // Removing needs the server; the register has no local counterpart.
  if (!panel.online) return refuse(panel, OFFLINE_LINE_TRASH_REFUSED);
  const order = draft.order;
  const line = draft.itemIndex >= 0 ? listOf(order?.items)[draft.itemIndex] : null;
  const settled = order?.settled === true;
  const refusal = trashRefusal(draft, settled, line?.prepared === true);
  if (refusal !== null) return refuse(panel, refusal);
  const requests = orders.requests;
  const write = {
    ...trashWrite(orders, order, line, draft),
    basis: line ? lineBasis(orders, draft) : orderBasis(orders, draft, removalFields),
  };
  return whileBusy(panel, () =>
    draft.itemIndex >= 0
      ? dialogRequest(
          orders,
          (w) => requests.postLineDelete(order?.id, draft, settled, line, w),
          T.LINE_REMOVED,
          reloadBoth(orders),
          write,
        )
      : dialogRequest(
          orders,
          (w) => requests.postTrash(order?.id, draft, settled, w),
          T.ORDER_REMOVED,
          reloadBoth(orders),
          write,
        ),
  );
}

// The order as the server now lists it (open or settled), or null once it is gone.
function orderNow(orders, id) {
  const all = [...listOf(orders.pending), ...listOf(orders.panel.settled?.list)];
  return all.find((entry) => isRecord(entry) && String(entry.id) === String(id)) ?? null;
}

// The lines of `order` that hold the item `line` holds (its name and unit price), with their
// positions: a line is known by what it holds, never by its position or its id, which another
// device's edit renumbers.
function linesHolding(order, line) {
  const found = [];
  listOf(order?.items).forEach((entry, index) => {
    if (!isRecord(entry) || text(entry.name) !== text(line?.name)) return;
    if (present(line?.price) && present(entry.price) && Number(entry.price) !== Number(line.price))
      return;
    found.push({ entry, index });
  });
  return found;
}

// A removal as a write. An order's is done once the server lists the order no more: by this
// removal or by another device's, which the lists cannot tell apart after a lost answer (she is
// told either may be), while a first send the server refused was another device's. A line's is
// judged on the reloaded order by the item the manager removed and how many of it there were:
// as many as she saw less what she removed is done; as many as she saw, in one line, is not
// (asked, then sent again to that line where it now stands); anything else cannot tell, and she
// is told what the server holds before the question.
function trashWrite(orders, order, line, draft) {
  const reload = () => Promise.all(reloadBoth(orders).map((load) => load()));
  const id = order?.id;
  if (!line) {
    return {
      key: JSON.stringify(['order-trash', id]),
      reload,
      already: () => !orderNow(orders, id),
      alreadyText: W.ORDER_REMOVED_ALREADY,
      elsewhereText: () => W.ORDER_REMOVED_ELSEWHERE,
    };
  }
  const seen = decimalFrom(line.qty);
  const removed = decimalFrom(draft.qty);
  const holding = () => linesHolding(orderNow(orders, id), line);
  const heldNow = () => holding().reduce((sum, { entry }) => sum + decimalFrom(entry.qty), 0);
  return {
    key: JSON.stringify(['line-trash', id, text(line.name), line.price ?? null, seen, removed]),
    reload,
    judge: () => {
      if (!orderNow(orders, id)) return { state: 'refused', text: W.LINE_ORDER_GONE };
      const held = heldNow();
      if (held === Math.max(0, seen - removed)) return { state: 'done' };
      if (held === 0) return { state: 'refused', text: W.LINE_GONE };
      if (held === seen && holding().length === 1) return { state: 'open' };
      const said =
        W.LINE_HELD_HEAD +
        text(line.name) +
        W.LINE_HELD_TIMES +
        persianDigits(String(held)) +
        W.LINE_HELD_BEFORE +
        persianDigits(String(seen)) +
        W.LINE_HELD_TAIL;
      return { state: 'unclear', text: said };
    },
    // Sent again to the line that holds the item now, where it now stands.
    rebase: (body) => {
      const target =
        holding().find(({ entry }) => decimalFrom(entry.qty) >= removed) ?? holding()[0];
      if (!target) return null;
      const rebased = { ...body, item_index: target.index };
      if (present(target.entry.line_id)) rebased.line_id = target.entry.line_id;
      else delete rebased.line_id;
      return rebased;
    },
    goneText: W.LINE_GONE,
  };
}

// The cashier settings, from the description or else from the server; what the server gives is
// kept in the description.
async function cashierSettings(orders) {
  const bootstrap = orders.panel.bootstrap;
  if (isRecord(bootstrap?.cashier_settings)) return bootstrap.cashier_settings;
  const answer = await orders.requests.fetchCashierSettings();
  if (isRecord(answer) && isRecord(bootstrap)) bootstrap.cashier_settings = answer;
  return answer;
}

// Sends the order to preparation: by the business's routing when it has one (a failure of it
// falls back silently), else by a staff member chosen in the dialog.
export async function openAssign(orders, order) {
  const panel = orders.panel;
  const routing = (await cashierSettings(orders))?.order_routing;
  if (isRecord(routing) && Object.keys(routing).length > 0) {
    let routed = false;
    try {
      const write = assignWrite(orders, { order });
      await describedWrite(write, (w) => orders.requests.postAutoAssign(order?.id, w));
      routed = true;
    } catch (error) {
      // A routing whose answer was lost (it may have gone), that the guard held back or found
      // done elsewhere was told so (the last here): the order is not offered to the staff by
      // hand as well. Any other failure is chosen by hand below.
      if (alreadyTold(error) || error?.ended === true) {
        panel.fail(error);
        await orders.load();
        panel.rerender();
        return;
      }
    }
    if (routed) {
      panel.host?.toast?.(T.AUTO_ASSIGNED);
      await orders.load();
      panel.rerender();
      return;
    }
  }
  const draft = restartDraft('assign', { order, loading: true });
  orders.assignDraft = draft;
  panel.modal = 'assign';
  panel.rerender();
  const stillOpen = () => orders.assignDraft === draft && panel.modal === 'assign';
  try {
    const staff = await orders.requests.fetchActiveStaff(order?.id);
    if (stillOpen()) {
      draft.staff = staff;
      draft.selected = staff.length > 0 ? staff[0].id : null;
    }
  } catch (error) {
    panel.fail(error);
  }
  if (stillOpen()) draft.loading = false;
  panel.rerender();
}

export async function submitAssign(orders) {
  const panel = orders.panel;
  const draft = orders.assignDraft;
  if (panel.busy || !draft) return false;
  if (!present(draft.selected)) return refuse(panel, T.STAFF_REQUIRED);
  return whileBusy(panel, () =>
    dialogRequest(
      orders,
      (w) => orders.requests.postAssign(draft.order?.id, draft.selected, w),
      T.ASSIGNED,
      reloadOrders(orders),
      assignWrite(orders, draft),
    ),
  );
}

// Offline: the status through the order's ledger document, then the list rebuilt from the
// ledger and the page's ledger refreshed.
async function setLocalStatus(orders, order, status) {
  const panel = orders.panel;
  const doc = orders.localDocument(order);
  if (!doc) {
    panel.fail({ message: LOCAL_DOCUMENT_MISSING });
    return false;
  }
  try {
    await commands.setOrderStatus(doc.client_uuid, status);
  } catch (error) {
    panel.fail(error);
    return false;
  }
  panel.host?.toast?.(LOCAL_STATUS_SET);
  await panel.loadToday();
  orders.loadLocal();
  await panel.refreshPageLedger();
  panel.rerender();
  return true;
}

export async function setOrderStatus(orders, order, status) {
  const panel = orders.panel;
  return whileBusy(panel, async () => {
    if (!panel.online) return setLocalStatus(orders, order, status);
    try {
      const basis = orderBasis(orders, { order }, statusFields);
      await describedWrite({ basis }, (w) => orders.requests.postOrderStatus(order?.id, status, w));
    } catch (error) {
      panel.fail(error);
      return false;
    }
    panel.host?.toast?.(T.STATUS_UPDATED);
    await Promise.all([orders.load(), panel.settled.load()]);
    panel.rerender();
    return true;
  });
}

// Asks first; the confirmation's run completes the order and closes.
export function completeOrderDirect(orders, order) {
  const panel = orders.panel;
  panel.openConfirm({
    title: T.COMPLETE_TITLE,
    message: T.COMPLETE_MESSAGE,
    label: T.COMPLETE_LABEL,
    danger: false,
    run: async () => {
      if (await setOrderStatus(orders, order, 'completed')) panel.closeModal();
    },
  });
}

export async function sendNewItems(orders, order) {
  const panel = orders.panel;
  try {
    const basis = orderBasis(orders, { order }, sendingFields);
    await describedWrite({ basis }, (w) => orders.requests.postSendNewItems(order?.id, w));
  } catch (error) {
    panel.fail(error);
    return false;
  }
  panel.host?.toast?.(T.NEW_ITEMS_SENT);
  await orders.load();
  panel.rerender();
  return true;
}

export function openPager(orders, order) {
  orders.pagerDraft = restartDraft('pager', {
    order,
    value: persianDigits(text(order?.pager_number)),
  });
  orders.panel.modal = 'pager';
}

// What a write of an open order is based on: `fieldsOf(order)` of the order as its dialog showed
// it, read again from the open list just before the send (null once it is no longer open). A
// moved order puts its newer copy into the dialog's draft.
function orderBasis(orders, draft, fieldsOf, seen = fieldsOf(draft.order)) {
  const id = String(draft.order?.id ?? '');
  const named = (list) => listOf(list).find((entry) => isRecord(entry) && String(entry.id) === id);
  return {
    seen,
    read: async () => {
      // A settled order is read from the settled list.
      const now =
        named(await orders.requests.fetchOrders()) ??
        named(await orders.panel.settled.requests.fetchSettled());
      return now ? fieldsOf(now) : null;
    },
    moved: async () => {
      await orders.load();
      const fresh = named(orders.pending);
      if (fresh) draft.order = fresh;
      orders.panel.rerender();
    },
  };
}

// An order's lines as a line's change judges them: by item, quantity and line id.
const linesFields = (order) => ({
  lines: listOf(order?.items).map((entry) => ({
    name: text(entry?.name),
    qty: decimalFrom(entry?.qty),
    lineId: present(entry?.line_id) ? entry.line_id : null,
  })),
});

// A line's change is based on the line where she saw it: its item and its quantity. A line that
// another device's edit moved or took away leaves nothing for the dialog to name: it closes
// over the order as it now stands, and she chooses the line again.
function lineBasis(orders, draft) {
  const index = Number(draft.itemIndex);
  const line = linesFields(draft.order).lines[index];
  const basis = orderBasis(orders, draft, linesFields, { index, ...line });
  const shown = basis.moved;
  basis.moved = async (now, verdict) => {
    if (verdict?.stop === W.LINE_MOVED || verdict?.stop === W.LINE_GONE) orders.panel.closeModal();
    await shown();
  };
  return basis;
}

const removalFields = (order) => ({
  status: order?.status ?? null,
  settled: order?.settled === true,
  total: Number(order?.total_price ?? 0),
});

// A discount's change is based on the line where she saw it, or on the order's discount.
function discountBasis(orders, draft) {
  if (Number(draft.itemIndex) >= 0) return lineBasis(orders, draft);
  const basis = orderBasis(orders, draft, (order) => ({ discount: order?.discount ?? null }));
  // Seen and read in the same terms: a discount given, removed and given again is three writes.
  basis.of = `order ${String(draft.order?.id ?? '')} discount`;
  return basis;
}

const statusFields = (order) => ({ status: order?.status ?? null });

// Sending an order to preparation is based on its status and who it is assigned to, as its
// card or dialog showed them; assigned meanwhile, it was sent elsewhere.
const assignFields = (order) => ({
  status: order?.status ?? null,
  staff: present(order?.assigned_staff_id) ? order.assigned_staff_id : null,
  labels: { status: isRecord(order) ? statusLabel(order) : '' },
});

function assignWrite(orders, draft) {
  const id = draft.order?.id;
  return {
    basis: orderBasis(orders, draft, assignFields),
    reload: () => orders.load(),
    elsewhereText: () =>
      present(orderNow(orders, id)?.assigned_staff_id) ? W.SENT_ON_ELSEWHERE : null,
  };
}

// Sending the new lines is based on the order's status and which of its lines were sent: once
// they were, a later send of the same order is a send of its own.
const sendingFields = (order) => ({
  status: order?.status ?? null,
  lines: listOf(order?.items).map((entry) => [text(entry?.name), entry?.sent === true]),
});

const pagerFields = (order) => ({
  order_id: Number(order?.id),
  pager_number: order?.pager_number ?? null,
});

export async function submitPager(orders) {
  const panel = orders.panel;
  const draft = orders.pagerDraft;
  if (panel.busy || !draft) return false;
  const number = pagerNumberOf(draft.value);
  if (number === undefined) return refuse(panel, T.PAGER_RANGE);
  return whileBusy(panel, () =>
    dialogRequest(
      orders,
      (w) => orders.requests.postPager(draft.order?.id, number, w),
      number === null ? T.PAGER_REMOVED : T.PAGER_SET,
      reloadOrders(orders),
      { basis: orderBasis(orders, draft, pagerFields) },
    ),
  );
}
