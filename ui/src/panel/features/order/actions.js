// What the order form's presses do: sending the form, as a new order or as the change of the
// open order it holds, and taking an order into the form for that change. Online the form goes
// to the server and the open orders reload; offline the register records it as a local order
// (or changes the local order being edited), which it queues for the server. A refused or
// failed submission keeps the form as it was, so the cashier may correct and retry.

import { commands } from '../../../core/commands.js';
import { asciiDigits, codeText, persianTypedDigits } from '../../../core/digits.js';
import * as T from '../../../core/texts/panel_actions.js';
import {
  LOCAL_DOCUMENT_MISSING,
  LOCAL_ORDER_CREATED,
  LOCAL_ORDER_EDITED,
  OFFLINE_CUSTOM_PREFIX,
  OFFLINE_CUSTOM_SUFFIX,
} from '../../../core/texts/panel.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import { TYPED_TEXT, typedTextRefusal } from '../../../core/typed_text.js';
import * as W from '../../../core/texts/panel_writes.js';
import { refuse, withWarnings } from '../../shared/busy.js';
import { alreadyTold, describedWrite, mayGo, sendWrite, tellSender } from '../../shared/writes.js';
import { cartLessLines, cartSalesLines } from './cart.js';
import { numberText } from '../orders/cards.js';
import { itemDiscountOf } from '../orders/card_parts.js';
import { SEND_WAITS } from '../../../core/texts/sends.js';
import {
  EDIT_UNSAVED_PREFIX,
  EDIT_UNSAVED_SUFFIX,
  NEW_ORDER_HELD,
} from '../../../core/texts/local_orders.js';
import { entryFigures, linesFigure } from '../../../app/kept_apart_view.js';
import { normalizedPhone, orderFormRefusal } from './checks.js';

const present = (value) => value !== undefined && value !== null && value !== '';

// The order form's own busy guard: a press while the form's last submission runs is dropped, and
// only the form's submit draws disabled; the panel's other actions (the quick invoice, the open
// orders' buttons) go on while an order waits for a slow server.
async function whileSubmitting(form, action) {
  if (form.submitting) return false;
  form.submitting = true;
  form.panel.rerender();
  try {
    return await action();
  } finally {
    form.submitting = false;
    form.panel.rerender();
  }
}

// What a new order sends, as one text: the same cart, table and customer give the same key.
function newOrderKey(form) {
  return JSON.stringify([form.cart, text(form.table), text(form.phone), form.takeaway === true]);
}

// The form's own checks, with what the panel description says about tables.
function formRefusal(form) {
  const panel = form.panel;
  return orderFormRefusal({
    online: panel.online,
    tablesEnabled: panel.bootstrap?.flags?.tables_enabled === true,
    phone: form.phone,
    table: form.table,
    tableWord: panel.word('table'),
  });
}

// The open order being edited as the server lists it now, or null when it is no longer open.
async function editedOrderNow(form, id) {
  const list = await form.panel.orders.requests.fetchOrders();
  return list.find((order) => present(order?.id) && String(order.id) === String(id));
}

// What the form sends, once it is known where it goes: {send, text} or {refusal}. `sent` is the
// form as it was pressed. An order the server knows gets its lines again while it is pending, or
// its added items once it has left "pending": an order opened as pending is asked for first,
// since another device may have sent it on meanwhile and the whole cart would then be added to
// its lines; only the lines added since it was opened go then, and the toast says so. A local
// order the server does not know yet is changed on the register; otherwise a new staff order is
// recorded.
async function orderPlan(form, sent, write = {}) {
  const panel = form.panel;
  const requests = form.requests;
  const cart = sent.cart;
  if (present(sent.editingOrderId)) {
    const id = sent.editingOrderId;
    if (sent.editingStatus !== 'pending') {
      return {
        send: (w) => requests.postOrderItems(id, cart, sent.takeaway, null, w),
        text: T.NEW_ITEMS_ADDED,
      };
    }
    const now = await editedOrderNow(form, id);
    if (!now) return { refusal: W.EDITED_ORDER_GONE };
    const movedOn = movedOnPlan(form, sent, id);
    if (now.status !== 'pending') return movedOn;
    // The cart goes as the whole of a pending order, naming the status it was made against: one
    // the kitchen takes while it is on its way is refused by the server, and then only the lines
    // added go, as for an order found moved on before.
    const plan = { text: panel.word('order') + T.EDITED_SUFFIX };
    plan.send = async (edit) => {
      try {
        return await requests.postOrderItems(id, cart, sent.takeaway, 'pending', edit);
      } catch (error) {
        if (error?.code !== 'conflict') throw error;
        if (movedOn.refusal) throw { message: movedOn.refusal, code: 'moved_on' };
        plan.text = movedOn.text;
        // The lines added go as a write of their own, described like the edit they come from.
        const { basis: _based, ...added } = write;
        return describedWrite({ ...added, key: `${write.key} added` }, (w) => movedOn.send(w));
      }
    };
    return plan;
  }
  if (present(sent.editingUuid)) {
    const items = cartSalesLines(cart);
    return {
      send: () => updateLocal(form, sent, items),
      text: panel.word('order') + LOCAL_ORDER_EDITED,
    };
  }
  const order = {
    phone: normalizedPhone(sent.phone),
    table: asciiDigits(text(sent.table)),
    cart,
    takeaway: sent.takeaway,
  };
  return {
    send: (w) => requests.postStaffOrder(order, w),
    text: panel.word('order') + T.CREATED_SUFFIX,
  };
}

// The reason of the refusal of a change whose order changed since the form took it in.
const ORDER_CHANGED = 'order_changed';

// A change of the register's own order, checked against the version the form took it in on
// (`sent`, the form's members as pressed): one the order has left since (another cashier, a sync
// that brought the server's) is refused, the cart stays, and the form moves on to the newer order
// (the version it gets back with what was sent), so that its next send is the cashier's knowing
// choice. Any other refusal leaves the form on the version it opened.
async function updateLocal(form, sent, items) {
  const uuid = sent.editingUuid;
  try {
    return await commands.updateOrder(uuid, items, sent.editingRevision);
  } catch (error) {
    if (error?.reason === ORDER_CHANGED) {
      await form.panel.loadToday();
      const doc = form.panel.orders.localDocument({ client_uuid: uuid });
      if (typeof doc?.revision === 'string') sent.editingRevision = doc.revision;
    }
    throw error;
  }
}

// What the form sends for an order that left "pending" while it was edited: only the lines
// added since it was opened; the lines lowered or removed stay as the kitchen has them, and the
// manager is told which.
function movedOnPlan(form, sent, id) {
  const added = cartLessLines(sent.cart, sent.editingLines);
  const kept = cartLessLines(sent.editingLines, sent.cart);
  const names = kept.map((line) => text(line.name)).join(W.NAME_JOINER);
  const unchanged = kept.length > 0 ? `\n${W.MOVED_ON_UNCHANGED}${names}` : '';
  if (added.length === 0) return { refusal: W.MOVED_ON_NOTHING_NEW + unchanged };
  return {
    send: (w) => form.requests.postOrderItems(id, added, sent.takeaway, null, w),
    text: W.MOVED_ON_NEW_ONLY + unchanged,
  };
}

// The line discounts the order held before an edit (`before`, as read just before it) that the
// edited order (`after`, as the server answered) no longer holds on the same line, where a line
// moved to another position: each is given again on the line where it now stands. A discount
// that cannot be given again is said; the edit itself stands.
async function keepDiscounts(panel, before, after) {
  if (!isRecord(after)) return;
  const key = (line) => JSON.stringify([text(line?.name), Number(line?.price ?? 0)]);
  const heldAt = (order) =>
    new Map(
      listOf(order?.item_discounts)
        .filter((entry) => isRecord(entry))
        .map((entry) => [Number(entry.item_index), entry]),
    );
  const held = heldAt(after);
  const taken = new Set();
  for (const [index, discount] of heldAt(before)) {
    const line = listOf(before.items)[index];
    if (!isRecord(line) || !present(discount.type) || !present(discount.value)) continue;
    const target = listOf(after.items).findIndex(
      (entry, at) => !taken.has(at) && key(entry) === key(line),
    );
    if (target < 0) continue;
    taken.add(target);
    if (held.has(target)) continue;
    try {
      await describedWrite({ basis: answeredLineBasis(panel, after, target) }, (w) =>
        panel.orders.requests.postDiscount(
          after.id ?? before.id,
          target,
          discount.type,
          discount.value,
          w,
        ),
      );
    } catch (error) {
      if (!alreadyTold(error)) panel.fail(error);
    }
  }
}

// A discount given again is based on its line as the edit's answer showed it, read again just
// before it goes: a line another device moved or changed meanwhile keeps it from going, and the
// refusal names the line.
function answeredLineBasis(panel, order, index) {
  const lineOf = (entry) => ({
    name: text(entry?.name),
    qty: Number(entry?.qty ?? 0),
    lineId: entry?.line_id ?? null,
  });
  const id = String(order?.id ?? '');
  return {
    seen: { index, ...lineOf(listOf(order?.items)[index]) },
    read: async () => {
      const now = listOf(await panel.orders.requests.fetchOrders()).find(
        (entry) => isRecord(entry) && String(entry.id) === id,
      );
      return now ? { lines: listOf(now.items).map(lineOf) } : null;
    },
  };
}

// The same lines, names, prices and quantities.
const sameLines = (a, b) => cartLessLines(a, b).length === 0 && cartLessLines(b, a).length === 0;

// What names an order of the form (its `values` the form's members) kept apart or sent without
// an answer: the order changed, its lines, its customer.
export function orderFigures(panel, values) {
  const changed = values.editingNumber ? `${panel.word('order')} ${values.editingNumber}` : '';
  return entryFigures(changed, linesFigure(values.cart), values.phone, values.table);
}

// The form's send as a write that may go unanswered (shared/writes.js): a new order is known by
// its cart, table and customer; an order's change by the order and its cart. A pending order's
// new lines are found done when the reloaded order holds them; the rest can only be asked about.
function orderWrite(form) {
  const panel = form.panel;
  const reload = () => panel.orders.load();
  const label = orderFigures(panel, form);
  if (!form.editing) {
    return {
      key: newOrderKey(form),
      label,
      reload,
      texts: { title: T.RESEND_TITLE, message: T.RESEND_MESSAGE, maybe: T.ORDER_MAYBE_ARRIVED },
    };
  }
  const id = String(form.editingOrderId ?? form.editingUuid);
  const cart = form.cart;
  const write = {
    key: JSON.stringify(['edit', id, cart, form.takeaway === true]),
    label,
    reload,
    alreadyText: W.EDIT_ALREADY,
  };
  // A pending order's change is found done when the order holds the cart as its lines, whether
  // or not the kitchen has taken it since.
  if (form.editingStatus === 'pending') {
    write.already = () => {
      const order = listOf(panel.orders.pending).find((entry) => String(entry?.id) === id);
      return order !== undefined && sameLines(listOf(order.items), cart);
    };
  }
  // A server order's new lines are based on its lines as the form opened them: read again just
  // before the send, only her change goes over the lines the server holds now.
  if (present(form.editingOrderId) && form.editingStatus === 'pending') {
    const opened = form.editingLines;
    const orderId = form.editingOrderId;
    write.basis = {
      seen: { status: 'pending', lines: opened },
      read: async () => {
        const now = await editedOrderNow(form, orderId);
        write.basis.order = now ?? null;
        return now ? { status: now.status, lines: listOf(now.items) } : null;
      },
    };
  }
  return write;
}

// The form as a local order, as it was pressed (`sent`, its `values` the form's members): a change
// of the local order being edited, or a new one. The open orders are rebuilt from the register's
// ledger once it is recorded.
async function recordLocalOrder(form, sent) {
  const panel = form.panel;
  const { values } = sent;
  const items = cartSalesLines(values.cart);
  try {
    if (present(values.editingUuid)) {
      await updateLocal(form, values, items);
      tellSender(panel, sent, panel.word('order') + LOCAL_ORDER_EDITED);
    } else {
      const doc = await commands.createOrder(asciiDigits(values.table ?? ''), items, '');
      const number = codeText(doc?.local_number ?? '');
      tellSender(panel, sent, `${panel.word('order')} ${number}${LOCAL_ORDER_CREATED}`);
    }
  } catch (error) {
    panel.fail(error);
    return false;
  }
  await panel.loadToday();
  panel.orders.loadLocal();
  await panel.host?.refreshStatus?.();
  return true;
}

// The register's local recording of the form on its own. Gives whether it was recorded.
export async function submitLocalOrder(form) {
  const done = await form.send((_values, sent) => recordLocalOrder(form, sent));
  if (!done) form.panel.rerender();
  return done;
}

// Offline the register records a local order from its menu only: a custom line (one loaded with
// an order being changed) would be refused when it is recorded. A server order being changed is
// changed through its local document; without one the change would record a second, new order.
// Gives whether the form may be recorded; a refusal is said.
function offlineAllowed(form) {
  const panel = form.panel;
  const custom = listOf(form.cart).find((line) => line?.custom === true);
  if (custom) {
    return refuse(panel, OFFLINE_CUSTOM_PREFIX + String(custom.name ?? '') + OFFLINE_CUSTOM_SUFFIX);
  }
  // A new local order carries the typed table: what the register would refuse is said here.
  const table = form.editing
    ? ''
    : typedTextRefusal(asciiDigits(text(form.table)), TYPED_TEXT.orderTable);
  if (table !== '') return refuse(panel, table);
  if (present(form.editingOrderId) && !present(form.editingUuid)) {
    const doc = panel.orders.localDocument({ id: form.editingOrderId });
    if (!doc) return refuse(panel, LOCAL_DOCUMENT_MISSING);
    form.editingUuid = doc.client_uuid;
  }
  return true;
}

// The form sent to the server, as it was pressed. Gives {done, unsure}.
async function sendOnline(form, write, sent) {
  const panel = form.panel;
  let plan;
  try {
    plan = await orderPlan(form, sent.values, { ...write, sent });
  } catch (error) {
    panel.fail(error);
    return { done: false };
  }
  if (plan.refusal) {
    refuse(panel, plan.refusal);
    return { done: false };
  }
  const outcome = await sendWrite(panel, { ...write, sent }, plan.send);
  if (!outcome.done) return outcome;
  if (!outcome.already && write.basis?.order) {
    await keepDiscounts(panel, write.basis.order, outcome.answer?.order);
  }
  const said = outcome.already ? W.EDIT_ALREADY : withWarnings(plan.text, outcome.answer);
  // A send that ends after its cashier locked speaks to her, not to whoever unlocked.
  tellSender(panel, sent, said);
  await Promise.all([panel.orders.load(), panel.loadToday()]);
  return outcome;
}

// The submit button: the form's checks, then the order sent (online) or recorded on the
// register (offline). The form is empty at once for the next order; one that did not go comes
// back to its own entry only (app/sends.js). Gives whether it was recorded.
//
// A send whose request got no answer may have reached the server (which may carry it out
// later): the cashier is told so, naming the order by its figures, nothing of it comes back into
// the form, and the open orders are reloaded. The same order is sent again only after the
// cashier confirms it, and only while the server answers: offline it is never recorded as a
// local order in its place (shared/writes.js). A press while the form's last order is on its way
// takes nothing from the form and says it waits.
export async function submitOrder(form) {
  const panel = form.panel;
  if (form.submitting) return refuse(panel, SEND_WAITS);
  if (listOf(form.cart).length === 0) return false;
  const refusal = formRefusal(form);
  if (refusal !== null) return refuse(panel, refusal);
  const write = orderWrite(form);
  if (!panel.online && !offlineAllowed(form)) return false;
  const done = await form.send((_values, sent) => {
    return whileSubmitting(form, async () => {
      if (!(await mayGo(panel, { ...write, sent }))) return false;
      if (!panel.online) {
        const recorded = await recordLocalOrder(form, sent);
        if (!recorded) await panel.host?.refreshStatus?.();
        return recorded;
      }
      const outcome = await sendOnline(form, write, sent);
      return outcome.done;
    });
  });
  // A form given back is drawn at once.
  if (done !== true) panel.rerender();
  if (panel.online) await panel.host?.refreshStatus?.();
  return done === true;
}

// A discount the server holds ({type, value}; with `permanent`, the customer's permanent one
// {type, percent} too), as the form shows and keeps it; an entry that names only its amount is
// that amount; null without one.
function heldDiscount(discount, permanent = false) {
  if (!isRecord(discount)) return null;
  if (permanent && discount.type === 'permanent' && present(discount.percent)) {
    return { type: 'permanent', percent: Number(discount.percent) };
  }
  if ((discount.type === 'percent' || discount.type === 'amount') && present(discount.value)) {
    return { type: discount.type, value: Number(discount.value) };
  }
  if (present(discount.amount) && Number(discount.amount) > 0) {
    return { type: 'amount', value: Number(discount.amount) };
  }
  return null;
}

// Takes an order into the form and shows the form. A pending order's lines become the cart, a
// custom line still marked custom (it is sent back as one); a sent order starts with an empty
// cart, and what is added goes to the order as new items. The form never drops what it holds for
// it: an order being changed with lines not yet saved is kept and the press refused, naming it;
// a new order being entered is set aside, said, and comes back once the change ends (index.js).
// Gives whether the order was taken in.
export function editOrder(form, order) {
  const panel = form.panel;
  const sameOrder =
    form.editing &&
    ((present(order.id) && String(order.id) === String(form.editingOrderId)) ||
      (present(order.client_uuid) && order.client_uuid === form.editingUuid));
  if (sameOrder) {
    panel.view = 'order';
    return true;
  }
  if (form.editing && !sameLines(listOf(form.cart), listOf(form.editingLines))) {
    return refuse(panel, EDIT_UNSAVED_PREFIX + form.editingNumber + EDIT_UNSAVED_SUFFIX);
  }
  if (form.holdNewOrder()) panel.host?.toast?.(NEW_ORDER_HELD);
  const id = Number(order.id);
  form.editingOrderId = Number.isFinite(id) && id > 0 ? order.id : null;
  const uuid = order.client_uuid;
  form.editingUuid = uuid === undefined || uuid === null || uuid === '' ? null : uuid;
  form.editingStatus = order.status ?? null;
  // The register's own copy as the form takes the order in: a change made through it later is
  // saved only over this version.
  const doc = form.panel.orders?.localDocument(order);
  form.editingRevision = typeof doc?.revision === 'string' ? doc.revision : null;
  form.editingNumber = numberText(order);
  // Shown as if the cashier had typed them: in Persian digits, read back as ASCII when sent.
  form.phone = persianTypedDigits(text(order.customer_phone));
  form.table = persianTypedDigits(text(order.table_number));
  form.takeaway = order.is_takeaway === true;
  const lines = Array.isArray(order.items) ? order.items : [];
  const pending = order.status === 'pending';
  form.editingLines = pending
    ? lines
        .map((line, index) => ({ line, discount: heldDiscount(itemDiscountOf(order, index)) }))
        .filter(({ line }) => line && typeof line === 'object')
        .map(({ line, discount }) => ({
          name: line.name,
          price: line.price,
          qty: line.qty,
          unit: line.unit ?? '',
          ...(line.custom === true ? { custom: true } : {}),
          ...(discount ? { discount } : {}),
        }))
    : [];
  // Items added to an order the kitchen has are no change of its lines: its discounts stay out
  // of what the form shows for them.
  form.editingDiscount = pending ? heldDiscount(order.discount, true) : null;
  form.cart = form.editingLines;
  form.customItemName = '';
  form.customItemPrice = '';
  panel.view = 'order';
  return true;
}
