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
import { listOf, text } from '../../../core/values.js';
import { refuse, withWarnings } from '../../shared/busy.js';
import { connectionLost } from '../../outage.js';
import { errorText } from '../../shared/format.js';
import { cartSalesLines } from './cart.js';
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

// Sends the form to the server; gives the success toast. An order the server knows gets its
// lines again, or its added items once it has left "pending"; a local order the server does not
// know yet is changed on the register; otherwise a new staff order is recorded.
async function sendOrderForm(form) {
  const panel = form.panel;
  if (present(form.editingOrderId)) {
    const answer = await form.requests.postOrderItems(
      form.editingOrderId,
      form.cart,
      form.takeaway,
    );
    const sent = present(form.editingStatus) && form.editingStatus !== 'pending';
    return withWarnings(sent ? T.NEW_ITEMS_ADDED : panel.word('order') + T.EDITED_SUFFIX, answer);
  }
  if (present(form.editingUuid)) {
    await commands.updateOrder(form.editingUuid, cartSalesLines(form.cart));
    return panel.word('order') + LOCAL_ORDER_EDITED;
  }
  const answer = await form.requests.postStaffOrder({
    phone: normalizedPhone(form.phone),
    table: asciiDigits(text(form.table)),
    cart: form.cart,
    takeaway: form.takeaway,
  });
  return withWarnings(panel.word('order') + T.CREATED_SUFFIX, answer);
}

// The form as a local order: a change of the local order being edited, or a new one. What was
// recorded leaves the form and the open orders are rebuilt from the register's ledger.
export async function submitLocalOrder(form) {
  const panel = form.panel;
  const sent = form.sending();
  const items = cartSalesLines(form.cart);
  try {
    if (present(form.editingUuid)) {
      await commands.updateOrder(form.editingUuid, items);
      panel.host?.toast?.(panel.word('order') + LOCAL_ORDER_EDITED);
    } else {
      const doc = await commands.createOrder(asciiDigits(form.table ?? ''), items, '');
      panel.host?.toast?.(
        `${panel.word('order')} ${codeText(doc?.local_number ?? '')}${LOCAL_ORDER_CREATED}`,
      );
    }
  } catch (error) {
    panel.fail(error);
    return false;
  }
  form.endSent(sent);
  await panel.loadToday();
  panel.orders.loadLocal();
  await panel.host?.refreshStatus?.();
  return true;
}

// Offline the register records a local order from its menu only: a custom line (one loaded with
// an order being changed) would be refused when it is recorded. A server order being changed is
// changed through its local document; without one the change would record a second, new order.
function submitOffline(form) {
  const panel = form.panel;
  const custom = listOf(form.cart).find((line) => line?.custom === true);
  if (custom) {
    return refuse(panel, OFFLINE_CUSTOM_PREFIX + String(custom.name ?? '') + OFFLINE_CUSTOM_SUFFIX);
  }
  if (present(form.editingOrderId) && !present(form.editingUuid)) {
    const doc = panel.orders.localDocument({ id: form.editingOrderId });
    if (!doc) return refuse(panel, LOCAL_DOCUMENT_MISSING);
    form.editingUuid = doc.client_uuid;
  }
  return whileSubmitting(form, async () => {
    const done = await submitLocalOrder(form);
    if (!done) await panel.host?.refreshStatus?.();
    return done;
  });
}

// The submit button: the form's checks, then the order sent (online) or recorded on the
// register (offline). Gives whether it was recorded.
//
// A new order whose request got no answer may have reached the server (which may carry it out
// later): the cashier is told so, the form keeps the cart, and the open orders are reloaded before
// the submit is offered again (on a server still gone the reload takes the panel to its stored
// copy). The same cart is then sent again, online or as a local order, only after the cashier
// confirms it; a changed cart is a new order.
export async function submitOrder(form, { resend = false } = {}) {
  const panel = form.panel;
  if (form.submitting || listOf(form.cart).length === 0) return false;
  const refusal = formRefusal(form);
  if (refusal !== null) return refuse(panel, refusal);
  const isNew = !form.editing;
  if (isNew && !resend && form.unsureKey !== null && form.unsureKey === newOrderKey(form)) {
    panel.openConfirm({
      title: T.RESEND_TITLE,
      message: T.RESEND_MESSAGE,
      label: T.RESEND_LABEL,
      danger: false,
      run: async () => {
        panel.closeModal();
        await submitOrder(form, { resend: true });
      },
    });
    panel.rerender();
    return false;
  }
  if (!panel.online) return submitOffline(form);
  let done = false;
  await whileSubmitting(form, async () => {
    const key = newOrderKey(form);
    const sent = form.sending();
    try {
      panel.host?.toast?.(await sendOrderForm(form));
      done = true;
    } catch (error) {
      if (!isNew || !connectionLost(error)) {
        panel.fail(error);
        return;
      }
      form.unsureKey = key;
      const said = `${errorText(error)}\n${T.ORDER_MAYBE_ARRIVED}`;
      panel.host?.toast?.(said, 'error');
      await panel.orders.load();
      return;
    }
    // What was sent leaves the form; what the cashier typed while it was sent stays.
    form.endSent(sent);
    await Promise.all([panel.orders.load(), panel.loadToday()]);
  });
  await panel.host?.refreshStatus?.();
  return done;
}

// Takes an order into the form and shows the form. A pending order's lines become the cart, a
// custom line still marked custom (it is sent back as one); a sent order starts with an empty
// cart, and what is added goes to the order as new items.
export function editOrder(form, order) {
  const id = Number(order.id);
  form.editingOrderId = Number.isFinite(id) && id > 0 ? order.id : null;
  const uuid = order.client_uuid;
  form.editingUuid = uuid === undefined || uuid === null || uuid === '' ? null : uuid;
  form.editingStatus = order.status ?? null;
  // Shown as if the cashier had typed them: in Persian digits, read back as ASCII when sent.
  form.phone = persianTypedDigits(text(order.customer_phone));
  form.table = persianTypedDigits(text(order.table_number));
  form.takeaway = order.is_takeaway === true;
  const lines = Array.isArray(order.items) ? order.items : [];
  form.cart =
    order.status === 'pending'
      ? lines
          .filter((line) => line && typeof line === 'object')
          .map((line) => ({
            name: line.name,
            price: line.price,
            qty: line.qty,
            unit: line.unit ?? '',
            ...(line.custom === true ? { custom: true } : {}),
          }))
      : [];
  form.panel.view = 'order';
}
