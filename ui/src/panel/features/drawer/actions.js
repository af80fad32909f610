// What the shift drawer's buttons do: opening a drawer, counting and closing it with its
// handover to a colleague, and confirming a colleague's handover with the amounts received. All
// three need the server: offline the opening is refused with its message and the other two do
// nothing. After each success the drawer is loaded again, which rebuilds the close and handover
// drafts; a failure is shown and leaves every draft as typed.

import * as T from '../../../core/texts/panel_money.js';
import { OFFLINE_DRAWER_OPEN_REFUSED } from '../../../core/texts/panel.js';
import { refuse, whileBusy } from '../../shared/busy.js';
import { mayGo, sendWrite, tellSender } from '../../shared/writes.js';
import { sendDrafts } from '../../../app/sends.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import { countedOf, endHandoverDraft, handoverTyped, receiverOf } from './drafts.js';
import { paymentAmounts } from '../../shared/amounts.js';
import { PAYMENT_METHODS } from '../../../core/defaults.js';
import * as W from '../../../core/texts/panel_writes.js';
import { handoverStatusLabel } from './view.js';

// A drawer write that may go unanswered (shared/writes.js): its list is the drawer itself, seen
// only when its reload was answered. `judge` gives what the reloaded drawer says of it.
function drawerWrite(drawer, key, judge) {
  return {
    key: JSON.stringify(key),
    reload: () => drawer.load(),
    seen: () => drawer.data !== null,
    judge: () => (drawer.data === null ? { state: 'open' } : judge()),
  };
}

const doneWhen = (held) => () => ({ state: held() ? 'done' : 'open' });

// Whether the closed drawer `closed` (as the server lists it among the recent ones) holds the
// counts `counted` (whole numbers by method): by each method when it lists them, else by their
// total.
function heldCounts(closed, counted) {
  const sent = PAYMENT_METHODS.map(({ key }) => counted[key]);
  if (isRecord(closed.counted)) {
    return PAYMENT_METHODS.every(({ key }, i) => Number(closed.counted[key] ?? 0) === sent[i]);
  }
  if (closed.total_counted === undefined) return null;
  return Number(closed.total_counted) === sent.reduce((sum, value) => sum + value, 0);
}

// A close pressed again after its answer never came: done only when the server lists that drawer
// closed with the counts sent; a drawer closed with other counts (on another device) is told so
// and nothing is sent; one the server no longer shows open nor among the recent ones cannot be
// told, and she is asked.
function closeJudge(drawer, closing, counted) {
  return () => {
    if (drawer.current !== null && drawer.current?.id === closing) return { state: 'open' };
    const closed = listOf(drawer.data?.recent).find(
      (entry) => isRecord(entry) && entry.id === closing,
    );
    if (!closed) return { state: 'refused', text: W.DRAWER_CLOSED_UNSEEN };
    const same = heldCounts(closed, counted);
    if (same === true) return { state: 'done' };
    return { state: 'refused', text: W.DRAWER_CLOSED_OTHERWISE };
  };
}

// The id of the open drawer in the drawer's answer `data`, or null when none is open.
const openDrawerId = (data) => (isRecord(data?.open) ? (data.open.id ?? null) : null);

// A colleague's handover `id` as the drawer's answer `data` holds it: waiting for her, else
// among the recent drawers; null when neither holds it. Its status and receiver are what her
// confirmation depends on.
function handoverFields(data, id) {
  const waiting = listOf(data?.pending_incoming).find(
    (entry) => isRecord(entry) && text(entry.id) === text(id),
  );
  const recent = listOf(data?.recent)
    .map((entry) => (isRecord(entry) ? entry.handover : null))
    .find((entry) => isRecord(entry) && text(entry.id) === text(id));
  const handover = waiting ?? recent;
  if (!isRecord(handover)) return null;
  const status = waiting ? text(handover.status) || 'pending' : text(handover.status);
  return {
    status,
    receiver: handover.receiver_user_id ?? handover.to_user_id ?? null,
    labels: { status: handoverStatusLabel(status), receiver: text(handover.to_name) },
  };
}

export async function openDrawer(drawer) {
  const panel = drawer.panel;
  if (!panel.online) return refuse(panel, OFFLINE_DRAWER_OPEN_REFUSED);
  const write = {
    ...drawerWrite(
      drawer,
      ['drawer-open'],
      doneWhen(() => drawer.current !== null),
    ),
    elsewhereText: () => (drawer.current !== null ? W.DRAWER_OPENED_ELSEWHERE : null),
  };
  // No drawer open, as the page showed it, read again just before the send: one opened
  // elsewhere meanwhile is told so, nothing is sent, and it shows.
  write.basis = {
    seen: { drawerId: drawer.current?.id ?? null },
    read: async () => ({ drawerId: openDrawerId(await drawer.requests.fetchDrawer()) }),
    moved: () => drawer.load().then(() => panel.rerender()),
  };
  if (!(await mayGo(panel, write))) return false;
  return whileBusy(panel, async () => {
    const outcome = await sendWrite(panel, write, (w) => drawer.requests.postDrawerOpen(w));
    if (outcome.ended) panel.rerender();
    if (!outcome.done) return false;
    if (!outcome.already) panel.host?.toast?.(T.DRAWER_OPENED);
    await drawer.load();
    panel.rerender();
    return true;
  });
}

// Sends the typed counts (whole numbers, never below 0) with the receiver, the shift label and
// the note. The close form is busy while it runs; a second press meanwhile does nothing. What
// was sent leaves the form; what was typed while it was sent stays.
export async function closeDrawer(drawer) {
  const panel = drawer.panel;
  const draft = drawer.closeDraft;
  if (!panel.online || drawer.closing) return false;
  if (receiverOf(draft) === 0) return refuse(panel, T.RECEIVER_REQUIRED);
  const sent = { ...draft, counted: countedOf(draft) };
  const closing = drawer.current?.id ?? null;
  const write = drawerWrite(
    drawer,
    ['drawer-close', closing, sent],
    closeJudge(drawer, closing, paymentAmounts(sent.counted)),
  );
  // The drawer she counted, read again just before the send: closed elsewhere meanwhile (the
  // next one open, or none), nothing is sent and the drawer shows as it now stands.
  write.basis = {
    seen: { drawerId: closing },
    read: async () => ({ drawerId: openDrawerId(await drawer.requests.fetchDrawer()) }),
    moved: () => drawer.load().then(() => panel.rerender()),
  };
  if (!(await mayGo(panel, write))) return false;
  const closed = await sendDrafts(
    draft,
    Object.keys(draft),
    async (_values, typed) => {
      drawer.closing = true;
      panel.rerender();
      const outcome = await sendWrite(panel, write, (w) =>
        drawer.requests.postDrawerClose(sent, closing, w),
      );
      drawer.closing = false;
      if (!outcome.done) {
        panel.rerender();
        return false;
      }
      if (!outcome.already) tellSender(panel, typed, T.DRAWER_CLOSED);
      return true;
    },
    { fresh: false },
  );
  if (!closed) return false;
  await drawer.load();
  panel.rerender();
  return true;
}

// Confirms the handover `id` with its draft's received amounts (none typed count as 0) and note.
export async function confirmHandover(drawer, id) {
  const panel = drawer.panel;
  const waitingNow = () =>
    listOf(drawer.data?.pending_incoming).find(
      (entry) => isRecord(entry) && entry.id !== undefined && text(entry.id) === text(id),
    );
  const waiting = waitingNow();
  if (!panel.online || !waiting) return false;
  const typed = handoverTyped(id);
  // A handover no longer waiting when her confirmation is refused was confirmed elsewhere.
  const write = {
    ...drawerWrite(
      drawer,
      ['handover', text(id), typed],
      doneWhen(() => !waitingNow()),
    ),
    elsewhereText: () => W.HANDOVER_ELSEWHERE,
  };
  // The handover as its card showed it, read again just before the send.
  write.basis = {
    seen: handoverFields(drawer.data, id),
    read: async () => handoverFields(await drawer.requests.fetchDrawer(), id),
    moved: () => drawer.load().then(() => panel.rerender()),
  };
  if (!(await mayGo(panel, write))) return false;
  return whileBusy(panel, async () => {
    const send = (w) => drawer.requests.postHandoverConfirm(waiting.id, typed, w);
    const outcome = await sendWrite(panel, write, send);
    if (outcome.ended) {
      // Confirmed elsewhere: her amounts for it go with its card.
      endHandoverDraft(id);
      panel.rerender();
    }
    if (!outcome.done) return false;
    if (!outcome.already) panel.host?.toast?.(T.HANDOVER_CONFIRMED);
    endHandoverDraft(id);
    await drawer.load();
    panel.rerender();
    return true;
  });
}
