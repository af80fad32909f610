// An invoice's detail and its payments: the detail fetched and shown, the payment dialog
// opened (with what the invoice still owes as its amount), a payment checked and recorded,
// and one deleted behind its confirmation. After a payment changes, the detail and the invoice
// list load afresh and the detail dialog shows again. A refusal keeps the dialog with its
// draft.

import { amountFieldText } from '../../../../core/format.js';
import * as T from '../../../../core/texts/accounting_purchases.js';
import { wholeFrom, wholeRefusal } from '../../../shared/amounts.js';
import { refuse, whileBusy } from '../../../shared/busy.js';
import { number, accMoney } from '../shared.js';
import { jalaliToday } from '../calendar.js';
import { paymentMethodChoices } from './detail_dialogs.js';
import { isRecord, listOf } from '../../../../core/values.js';
import { draftsOf, restartDraft, senderPresent } from '../../../../app/drafts.js';
import { sendWrite, tellSender } from '../../../shared/writes.js';
import * as W from '../../../../core/texts/panel_writes.js';

// Fetches an invoice's detail; true when it came. A failure shows its message.
export async function fetchDetail(purchases, id) {
  try {
    purchases.detail = await purchases.requests.fetchInvoice(number(id));
    purchases.detailFor = number(id);
    return true;
  } catch (error) {
    purchases.panel.fail(error);
    return false;
  }
}

export async function openDetail(purchases, id) {
  const panel = purchases.panel;
  if (!panel.online) return false;
  if (!(await fetchDetail(purchases, id))) return false;
  panel.modal = 'acc-invoice-detail';
  panel.rerender();
  return true;
}

export async function openPayment(purchases, id) {
  const panel = purchases.panel;
  if (!purchases.accounting.can('paymentManage')) return false;
  const loaded =
    isRecord(purchases.detail) &&
    isRecord(purchases.detail.invoice) &&
    number(purchases.detail.invoice.id) === number(id);
  if (!loaded && !(await fetchDetail(purchases, id))) return false;
  const remaining = number(purchases.detail?.invoice?.remaining);
  // What the invoice owed as the dialog showed it: the payment is based on it.
  purchases.paymentSeen = { invoiceId: number(id), remaining };
  purchases.paymentDraft = restartDraft('accPayment', {
    invoiceId: number(id),
    amount: remaining > 0 ? amountFieldText(remaining) : '',
    method: paymentMethodChoices(purchases)[0][0],
    date: jalaliToday(purchases.accounting.now()),
  });
  panel.modal = 'acc-payment';
  panel.rerender();
  return true;
}

// After a payment changed: the detail and the list load afresh, the detail shows again.
export async function backToDetail(purchases, invoiceId) {
  const panel = purchases.panel;
  panel.modal = 'acc-invoice-detail';
  purchases.detailFor = number(invoiceId);
  panel.rerender();
  await Promise.all([
    fetchDetail(purchases, invoiceId),
    purchases.accounting.reload(purchases.key),
  ]);
  panel.rerender();
}

// What the invoice `invoiceId` still owes as the loaded detail says, or null when the detail is
// another invoice's (or none).
function owedNow(purchases, invoiceId) {
  const invoice = purchases.detail?.invoice;
  if (!isRecord(invoice) || number(invoice.id) !== number(invoiceId)) return null;
  return Math.max(0, number(invoice.remaining));
}

const aboveOwed = (owed) => T.PAYMENT_ABOVE_REMAINING + accMoney(owed);

// A payment as a write (shared/writes.js): the detail and the list are what it reloads, and a
// payment pressed again after its answer never came is judged on the invoice as read again: one
// past what it now owes is refused, never sent.
function paymentWrite(purchases, draft, amount) {
  return {
    key: JSON.stringify(['invoice-pay', number(draft.invoiceId), amount, draft.method, draft.date]),
    label: accMoney(amount),
    reload: () =>
      Promise.all([
        fetchDetail(purchases, draft.invoiceId),
        purchases.accounting.reload(purchases.key),
      ]),
    judge: () => {
      const owed = owedNow(purchases, draft.invoiceId);
      if (owed === null) return { state: 'refused', text: W.RESEND_GONE };
      if (amount > owed) return { state: 'refused', text: aboveOwed(owed) };
      return { state: 'open' };
    },
    back: 'acc-payment',
    sent: draftsOf(draft, []),
    basis: paymentBasis(purchases, draft),
  };
}

// What a payment is based on: the invoice's remainder as the dialog showed it, read again just
// before the send; moved (another payment meanwhile), nothing is sent and the dialog shows the
// invoice as it now stands.
function paymentBasis(purchases, draft) {
  const id = number(draft.invoiceId);
  const shown = purchases.paymentSeen;
  const remaining = shown?.invoiceId === id ? shown.remaining : owedNow(purchases, id);
  return {
    seen: { remaining },
    read: async () => {
      const detail = await purchases.requests.fetchInvoice(id);
      const invoice = detail?.invoice;
      if (!isRecord(invoice) || number(invoice.id) !== id) return null;
      return { remaining: number(invoice.remaining) };
    },
    moved: async (now) => {
      await fetchDetail(purchases, id);
      if (now) purchases.paymentSeen = { invoiceId: id, remaining: now.remaining };
      purchases.panel.rerender();
    },
  };
}

export async function savePayment(purchases) {
  const panel = purchases.panel;
  const draft = purchases.paymentDraft;
  if (!purchases.accounting.can('paymentManage') || !isRecord(draft)) return false;
  const refusal = wholeRefusal(draft.amount);
  if (refusal !== '') return refuse(panel, refusal);
  const amount = wholeFrom(draft.amount);
  if (!(amount > 0)) return refuse(panel, T.PAYMENT_POSITIVE);
  // A supplier is never paid more than the invoice still owes: the excess would read as a
  // negative remainder on a settled invoice.
  const owed = owedNow(purchases, draft.invoiceId);
  if (owed !== null && amount > owed) return refuse(panel, aboveOwed(owed));
  const write = paymentWrite(purchases, draft, amount);
  const done = await whileBusy(panel, async () => {
    panel.rerender();
    const outcome = await sendWrite(panel, write, (w) =>
      purchases.requests.postInvoicePay(draft, w),
    );
    if (!outcome.done) return false;
    if (!outcome.already) tellSender(panel, write.sent, T.PAYMENT_SAVED);
    if (purchases.paymentDraft === draft) purchases.paymentDraft = null;
    return true;
  });
  panel.rerender();
  if (done === true && senderPresent(write.sent)) await backToDetail(purchases, draft.invoiceId);
  return done === true;
}

// Asks first; the confirmation's button deletes the payment, based on the payment as the detail
// showed it: removed elsewhere meanwhile, it is told so and nothing is sent. On success, or when
// the guard ended it, the detail shows again as it now stands; a refusal leaves the
// confirmation open.
export function deletePayment(purchases, paymentId) {
  const panel = purchases.panel;
  if (!purchases.accounting.can('paymentManage')) return;
  const invoiceId = number(purchases.detail?.invoice?.id);
  const id = number(paymentId);
  const shown = paymentOf(purchases.detail, id);
  panel.openConfirm({
    title: T.PAYMENT_DELETE_TITLE,
    message: T.PAYMENT_DELETE_MESSAGE,
    label: T.DELETE,
    danger: true,
    run: async () => {
      const write = {
        reload: () =>
          Promise.all([
            fetchDetail(purchases, invoiceId),
            purchases.accounting.reload(purchases.key),
          ]),
        sent: draftsOf({}, []),
        basis: shown && {
          seen: { amount: number(shown.amount) },
          read: async () => {
            const now = paymentOf(await invoiceNow(purchases, invoiceId), id);
            return now && { amount: number(now.amount) };
          },
          moved: () => {
            if (panel.modal === 'confirm') panel.closeModal();
            return backToDetail(purchases, invoiceId);
          },
        },
      };
      const outcome = await sendWrite(panel, write, (w) =>
        purchases.requests.postPaymentDelete(id, w),
      );
      if (!outcome.done && !outcome.unsure && !outcome.ended) return;
      if (outcome.done && !outcome.already) tellSender(panel, write.sent, T.PAYMENT_DELETED);
      if (panel.modal === 'confirm') panel.closeModal();
      await backToDetail(purchases, invoiceId);
    },
  });
  panel.rerender();
}

// The payment `id` of an invoice's detail, or null.
function paymentOf(detail, id) {
  const payments = isRecord(detail) ? listOf(detail.payments) : [];
  return payments.find((entry) => isRecord(entry) && number(entry.id) === id) ?? null;
}

// The detail of the invoice `id` as the server holds it now, or null when the list no longer
// holds the invoice.
async function invoiceNow(purchases, id) {
  const answer = await purchases.requests.fetchInvoices('');
  const listed = listOf(answer?.invoices).some(
    (entry) => isRecord(entry) && number(entry.id) === id,
  );
  return listed ? purchases.requests.fetchInvoice(id) : null;
}
