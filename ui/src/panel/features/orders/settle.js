// An order's settlement: the dialog's draft with the customer's credit, the payable amount, the
// mixed payment's checks, and the settlement itself. Online it is one server request, after
// which the open and settled lists and the ledger reload and, when this device prints
// automatically, the receipt prints; offline the register settles the order's ledger document
// in one payment method (a mixed payment needs the server). Each takes the orders feature first.

import { commands } from '../../../core/commands.js';
import * as T from '../../../core/texts/panel_actions.js';
import {
  LOCAL_DOCUMENT_MISSING,
  LOCAL_SETTLED,
  OFFLINE_MIXED_REFUSED,
  SERVER_ORDER_SETTLE_OFFLINE,
} from '../../../core/texts/panel.js';
import { wholeFrom, paymentAmounts, paymentRefusal } from '../../shared/amounts.js';
import * as W from '../../../core/texts/panel_writes.js';
import { refuse, whileBusy } from '../../shared/busy.js';
import { mayGo, sendWrite, tellSender } from '../../shared/writes.js';
import { isRecord, listOf, present } from '../../../core/values.js';
import { amountFieldText } from '../../../core/format.js';
import { printOrder } from './receipt.js';
import { settlementText } from './cards.js';
import { draftsOf, restartDraft, senderPresent } from '../../../app/drafts.js';

export function openSettle(orders, order) {
  // The parts of a mixed payment start at zero, drawn like every amount.
  const zero = amountFieldText(0);
  orders.settleDraft = restartDraft('settle', { order, cash: zero, card: zero, transfer: zero });
  orders.panel.modal = 'settle';
  loadCredit(orders, order);
}

// The customer's credit for the open settlement; an answer that arrives for a draft that was
// since closed or replaced is dropped.
export async function loadCredit(orders, order) {
  const draft = orders.settleDraft;
  const phone = order?.customer_phone;
  if (!draft || !present(phone)) return;
  // Until the credit is shown the settlement waits: what she presses on is what she saw.
  draft.creditLoading = true;
  const credit = await orders.requests.fetchCredit(phone);
  if (orders.settleDraft !== draft) return;
  draft.credit = credit;
  draft.creditLoading = false;
  orders.panel.rerender();
}

// What is left to pay of the open settlement's order after the customer's credit.
export function settlePayable(orders) {
  const draft = orders.settleDraft;
  if (!draft) return 0;
  return Math.max(0, wholeFrom(Number(draft.order?.total_price ?? 0)) - wholeFrom(draft.credit));
}

// The settlement dialog's submission: a mixed payment's parts must add up to the payable amount.
export async function submitSettle(orders) {
  const panel = orders.panel;
  const draft = orders.settleDraft;
  if (panel.busy || !draft) return false;
  const method = draft.method;
  if (!panel.online && method === 'mixed') return refuse(panel, OFFLINE_MIXED_REFUSED);
  const body = { order_id: draft.order?.id, method };
  if (method === 'mixed') {
    if (paymentRefusal(draft) !== '') return refuse(panel, paymentRefusal(draft));
    const amounts = paymentAmounts(draft);
    if (amounts.cash + amounts.card + amounts.transfer !== settlePayable(orders)) {
      return refuse(panel, T.MIXED_SUM_MISMATCH);
    }
    Object.assign(body, amounts);
  }
  return whileBusy(panel, async () => {
    const owner = draftsOf({}, []);
    const done = await settle(orders, draft.order, method, body, draft);
    if (done && senderPresent(owner)) panel.closeModal();
    return done;
  });
}

// The total an order's card and settlement dialog show.
function shownTotal(order) {
  const total = Number(order?.total_price);
  return Number.isFinite(total) ? total : undefined;
}

const serverOnly = (order) => Number.isSafeInteger(order?.id) && order.id > 0;

// Offline: one payment method on the order's ledger document; the page's state is refreshed at
// the end in every case.
async function settleLocally(orders, order, method) {
  const panel = orders.panel;
  if (method === 'mixed') return refuse(panel, OFFLINE_MIXED_REFUSED);
  let done = false;
  const doc = orders.localDocument(order);
  if (!doc) {
    // An order the server listed and the register never held (its dialog opened while online)
    // waits for the server: nothing local could settle it.
    refuse(panel, serverOnly(order) ? SERVER_ORDER_SETTLE_OFFLINE : LOCAL_DOCUMENT_MISSING);
  } else {
    try {
      // At the total the card or the dialog showed: one the order no longer has is refused.
      await commands.settleOrder(doc.client_uuid, method, shownTotal(order));
      panel.host?.toast?.(LOCAL_SETTLED);
      done = true;
    } catch (error) {
      panel.fail(error);
    }
  }
  if (done) {
    await panel.loadToday();
    orders.loadLocal();
  }
  await panel.host?.refreshStatus?.();
  return done;
}

// An order the server lists settled, told as settled elsewhere with how it was paid (as its
// card shows it), when it was paid.
function settledElsewhere(order) {
  const how = settlementText(order);
  const paid = how === '' ? '' : W.SETTLED_HOW + how;
  return W.SETTLED_ELSEWHERE + paid + W.SETTLED_ELSEWHERE_END;
}

// The settlement as a write that may go unanswered (shared/writes.js): known by its order, and
// judged on the lists read again: done only when the server lists the order settled (by another
// device's write when it was paid in another method than this one's, which she is told with how
// it was paid); still owed while it lists it open and unsettled; and told plainly, with nothing
// sent, when it lists it nowhere (removed on another device meanwhile).
function settleWrite(orders, order, method, sent) {
  const id = String(order?.id ?? '');
  const panel = orders.panel;
  const named = (list) => listOf(list).find((entry) => isRecord(entry) && String(entry.id) === id);
  const settledNow = () => {
    const settled = named(panel.settled?.list);
    if (settled && settled.settled !== false) return settled;
    const open = named(orders.pending);
    return open && open.settled === true ? open : null;
  };
  const paidOtherwise = (entry) => {
    const paid = isRecord(entry.settlement) ? entry.settlement.method : undefined;
    return typeof paid === 'string' && paid !== method;
  };
  return {
    key: JSON.stringify(['settle', id]),
    reload: () => Promise.all([orders.load(), panel.settled.load()]),
    judge: () => {
      const settled = settledNow();
      if (settled) {
        return paidOtherwise(settled)
          ? { state: 'done', elsewhere: settledElsewhere(settled) }
          : { state: 'done' };
      }
      if (named(orders.pending)) return { state: 'open' };
      return { state: 'refused', text: W.SETTLE_ORDER_GONE };
    },
    elsewhereText: () => {
      const settled = settledNow();
      return settled ? settledElsewhere(settled) : null;
    },
    alreadyText: W.SETTLED_ALREADY,
    back: panel.modal === 'settle' ? 'settle' : undefined,
    sent,
  };
}

// What a settlement is based on: the order's total as the card or the dialog showed it, and the
// customer's credit the dialog read (none read: not judged). Read again just before the send; a
// total or a credit that moved stops it, and the dialog shows the order as it now stands.
function settleBasis(orders, order, draft) {
  const panel = orders.panel;
  const id = String(order?.id ?? '');
  const named = (list) => listOf(list).find((entry) => isRecord(entry) && String(entry.id) === id);
  const credit = draft && present(order?.customer_phone) ? wholeFrom(draft.credit) : undefined;
  return {
    seen: { total: shownTotal(order) ?? 0, credit },
    read: async () => {
      const open = named(await orders.requests.fetchOrders());
      if (!open) {
        const settled = named(await panel.settled.requests.fetchSettled());
        return settled ? { settled: true } : null;
      }
      const now = { total: shownTotal(open) ?? 0, settled: open.settled === true };
      if (credit !== undefined) now.credit = await orders.requests.fetchCredit(open.customer_phone);
      return now;
    },
    moved: async () => {
      await orders.load();
      const fresh = named(orders.pending);
      if (fresh && orders.settleDraft === draft && draft) {
        draft.order = fresh;
        await loadCredit(orders, fresh);
      }
      panel.rerender();
    },
  };
}

export async function settle(orders, order, method, body = null, draft = null) {
  const panel = orders.panel;
  // The cashier who settles hears how it ended, when she is back if she locked meanwhile.
  const sent = draftsOf({}, []);
  const write = {
    ...settleWrite(orders, order, method, sent),
    basis: settleBasis(orders, order, draft),
  };
  if (!(await mayGo(panel, write))) return false;
  if (!panel.online) return settleLocally(orders, order, method);
  const send = (w) =>
    orders.requests.postSettle(
      order?.id,
      method,
      body ?? { order_id: order?.id, method },
      shownTotal(order),
      w,
    );
  const outcome = await sendWrite(panel, write, send);
  if (outcome.ended && senderPresent(sent) && panel.modal === 'settle') panel.closeModal();
  if (outcome.done && !outcome.already) tellSender(panel, sent, T.SETTLED);
  if (outcome.done) {
    await Promise.all([orders.load(), panel.settled.load(), panel.loadToday()]);
    if (panel.feature('print') && !outcome.already) {
      printAfterSettle(panel, order).catch((error) => panel.fail(error));
    }
  }
  await panel.host?.refreshStatus?.();
  return outcome.done;
}

// The settled order's receipt, when this device prints automatically. The settlement does not
// wait for it; its failure has its own toast and leaves the settlement as it is.
async function printAfterSettle(panel, order) {
  const settings = await panel.printer.ensure();
  if (settings?.auto_print === true) await printOrder(panel, order);
}
