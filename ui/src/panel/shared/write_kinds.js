// The kinds of the panel's writes, each with its judge: the one registry the write guard
// (writes.js) takes a write's kind from, by its path. A write declares the record it is based on
// — what its form or dialog showed when it opened (`seen`) — and how to read that record now; just
// before the send the guard reads it again and the kind's judge decides on the three:
//
//   judge({seen, now, body}) → {go: body}   the write goes, with this body (her changes over the
//                                            fresh copy when only other fields moved), or
//                            → {stop: text}  what the write depends on moved (or the record is
//                                            gone): nothing is sent, and `text` names it.
//
// `seen` and `now` are in the write's own terms (the same members as its body where it edits a
// record's fields); `now` null is a record the server no longer holds. A path no kind claims is
// a write kind without a judge: the registry's test fails on it.
//
// Pure functions; the texts come from the panel's write texts.

import * as W from '../../core/texts/panel_writes.js';
import { moneyText } from './format.js';
import { persianDigits } from '../../core/digits.js';

const stable = (value) => JSON.stringify(value ?? null);
const same = (a, b) => stable(a) === stable(b);
const present = (value) => value !== null && value !== undefined;

// A write that makes a new record: no record before it to have moved.
export const creates = ({ body }) => ({ go: body });

// A write that depends on the record's `keys` as they were seen (a removal, a status, a flip):
// gone or moved in one of them, nothing is sent.
export const unchangedIn =
  (keys, text = W.RECORD_CHANGED) =>
  ({ seen, now, body }) => {
    if (now === null || now === undefined) return { stop: W.RECORD_GONE };
    return keys.every((key) => same(seen?.[key], now[key])) ? { go: body } : { stop: text };
  };

// A write on a record in a state (an order waiting to go to preparation, a handover waiting
// for its receiver, her work session as it runs): moved in one of `keys`, nothing is sent and
// the first moved one is named in words (`now.labels[key]` between the texts `said[key]` gives);
// `doneWhen(now, seen, body)` true is the write's own end reached by another device's write.
export const stateIn =
  (keys, said = {}, doneWhen = () => false) =>
  ({ seen, now, body }) => {
    if (now === null || now === undefined) return { stop: W.RECORD_GONE };
    const moved = keys.find((key) => !same(seen?.[key] ?? null, now[key] ?? null));
    if (moved === undefined) return { go: body };
    const label = now.labels?.[moved];
    const [head, tail] = said[moved] ?? [];
    const stop =
      head !== undefined && typeof label === 'string' && label !== ''
        ? head + label + tail
        : W.RECORD_CHANGED;
    return doneWhen(now, seen, body) ? { stop, elsewhere: true } : { stop };
  };

// Sending an order to preparation, by hand or by the business's routing: while it waits as she
// saw it; someone assigned to it meanwhile is the send done elsewhere.
const ORDER_STATE = { status: [W.ORDER_STATE_NOW_HEAD, W.STATE_NOW_TAIL] };
export const toPreparation = stateIn(['status', 'staff'], ORDER_STATE, (now) => present(now.staff));

// Sending an order's new lines to preparation (`lines` as [name, sent] pairs): none left unsent
// is the send done elsewhere; otherwise it goes while the order's status is the one she saw.
export function newLinesSend({ seen, now, body }) {
  if (now === null || now === undefined) return { stop: W.RECORD_GONE };
  if (Array.isArray(now.lines) && !now.lines.some((entry) => entry?.[1] === false)) {
    return { stop: W.NEW_LINES_SENT_ELSEWHERE, elsewhere: true };
  }
  return unchangedIn(['status'])({ seen, now, body });
}

// Opening the drawer: while none is open; one opened meanwhile is the opening done elsewhere.
export const drawerOpening = stateIn(['drawerId'], {}, (now) => present(now.drawerId));

// A handover's confirmation, reassignment and review note: on its status and its receiver as she
// saw them (and, for the note, the manager's note). Confirmed meanwhile, given to the receiver she
// chose, or reviewed with her note, it was done elsewhere.
const HANDOVER_STATE = {
  status: [W.HANDOVER_STATE_NOW_HEAD, W.STATE_NOW_TAIL],
  receiver: [W.HANDOVER_RECEIVER_NOW_HEAD, W.STATE_NOW_TAIL],
  note: [W.HANDOVER_NOTE_NOW_HEAD, W.HANDOVER_NOTE_NOW_TAIL],
};
export const handoverConfirm = stateIn(
  ['status', 'receiver'],
  HANDOVER_STATE,
  (now) => now.status !== 'pending',
);
export const handoverReassign = stateIn(
  ['status', 'receiver'],
  HANDOVER_STATE,
  (now, _seen, body) => same(Number(now.receiver), Number(body?.receiver_user_id)),
);
export const handoverResolve = stateIn(
  ['status', 'note'],
  HANDOVER_STATE,
  (now, _seen, body) => now.status === 'resolved' && same(now.note ?? '', body?.note ?? ''),
);

// Her work session's step (start, pause, resume, end): on the state she saw it in; found already
// in the state the step leads to (`seen.target`), it was done elsewhere.
export const workStep = stateIn(
  ['status'],
  { status: [W.WORK_STATE_NOW_HEAD, W.STATE_NOW_TAIL] },
  (now, seen) => same(now.status ?? null, seen?.target ?? null),
);

// The fields of a record she changed in a form: those of the body whose value differs from the
// record as the form showed it.
export function changedFields(seen, body) {
  return Object.keys(body ?? {}).filter(
    (key) =>
      seen !== null && typeof seen === 'object' && key in seen && !same(seen[key], body[key]),
  );
}

// A record's fields edited in a form: a field she changed that another device also changed (to
// something else) is what her write depends on, and stops it; otherwise only her changed fields go,
// over the fresh copy.
export function mergedFields({ seen, now, body }) {
  if (now === null || now === undefined) return { stop: W.RECORD_GONE };
  const mine = changedFields(seen, body);
  const clash = mine.some((key) => !same(seen[key], now[key]) && !same(now[key], body[key]));
  if (clash) return { stop: W.RECORD_CHANGED_ELSEWHERE };
  const merged = { ...body };
  for (const key of Object.keys(seen ?? {})) {
    if (key in merged && !mine.includes(key) && key in now) merged[key] = now[key];
  }
  return { go: merged };
}

// `judge` over the member `member` of the record and the body (a record sent inside its body).
export const within =
  (member, judge) =>
  ({ seen, now, body }) => {
    const inner = now === null || now === undefined ? null : (now[member] ?? null);
    const verdict = judge({ seen: seen?.[member] ?? null, now: inner, body: body?.[member] ?? {} });
    return verdict.stop === undefined ? { go: { ...body, [member]: verdict.go } } : verdict;
  };

// A write that depends on the figures of the record as they were seen, each named when it moved:
// `figures` maps a member to the text that names its value now. Only the members `seen` holds are
// judged, so the writes of one kind may depend on fewer of them. A record gone: `gone`.
export const figuresSeen =
  (figures, gone = { stop: W.RECORD_GONE }) =>
  ({ seen, now, body }) => {
    if (now === null || now === undefined) return gone;
    for (const [key, told] of Object.entries(figures)) {
      const held = seen !== null && typeof seen === 'object' && key in seen;
      if (held && !same(seen[key], now[key])) return { stop: told(now[key]) };
    }
    return { go: body };
  };

// A removal of the record as it was seen (`figures` as above): one another device removed
// meanwhile is told as removed there, never as hers.
export const removal = (figures) =>
  figuresSeen(figures, { stop: W.REMOVED_ELSEWHERE, elsewhere: true });

// A switch that flips the record's flag `key`: moved since it was seen, the flag already stands
// where she wanted it, set by another device.
export const flip =
  (key) =>
  ({ seen, now, body }) => {
    if (now === null || now === undefined) return { stop: W.RECORD_GONE };
    if (same(seen?.[key], now[key])) return { go: body };
    return { stop: W.SWITCHED_ELSEWHERE, elsewhere: true };
  };

const moneyNow = (head, tail) => (value) => head + moneyText(value) + tail;
const stockNow = (value) => W.STOCK_NOW_HEAD + persianDigits(String(value)) + W.STOCK_NOW_TAIL;
const changedNow = () => W.RECORD_CHANGED;
const amountNow = moneyNow(W.AMOUNT_NOW_HEAD, W.AMOUNT_NOW_TAIL);

// A settlement: at the total she saw and with the credit she saw.
export function settlement({ seen, now, body }) {
  if (now === null || now === undefined) return { stop: W.SETTLE_ORDER_GONE };
  if (now.settled === true) return { stop: W.SETTLED_ELSEWHERE_UNSENT, elsewhere: true };
  if (!same(seen?.total, now.total)) {
    return { stop: W.TOTAL_NOW_HEAD + moneyText(now.total) + W.TOTAL_NOW_TAIL };
  }
  if (seen?.credit !== undefined && !same(seen.credit, now.credit ?? 0)) {
    return { stop: W.CREDIT_NOW_HEAD + moneyText(now.credit ?? 0) + W.CREDIT_NOW_TAIL };
  }
  return { go: body };
}

// A supplier payment: on the remainder she saw, never past what is owed now.
export function payment({ seen, now, body }) {
  if (now === null || now === undefined) return { stop: W.RECORD_GONE };
  if (!same(seen?.remaining, now.remaining)) {
    return { stop: W.REMAINING_NOW_HEAD + moneyText(now.remaining) + W.REMAINING_NOW_TAIL };
  }
  return { go: body };
}

// The drawer close: of the drawer she counted, while it is the open one.
export function drawerClose({ seen, now, body }) {
  if (now === null || now === undefined || !same(seen?.drawerId, now.drawerId)) {
    return { stop: W.DRAWER_CLOSED_OTHERWISE };
  }
  return { go: body };
}

// A stock movement (a waste, a count, a purchase into stock): on the stock on hand she saw.
export function stockOnHand({ seen, now, body }) {
  if (now === null || now === undefined) return { stop: W.RECORD_GONE };
  if (!same(seen?.onHand, now.onHand)) return { stop: stockNow(now.onHand) };
  return { go: body };
}

// A change of one line of an order (its removal, its discount): the line by its item and its
// quantity, where she saw it.
export function orderLine({ seen, now, body }) {
  if (now === null || now === undefined) return { stop: W.LINE_ORDER_GONE };
  const line = now.lines?.[seen?.index];
  const sameItem =
    line && line.name === seen.name && (seen.lineId ?? null) === (line.lineId ?? null);
  if (!sameItem) {
    const elsewhere = (now.lines ?? []).some((entry) => entry.name === seen?.name);
    return { stop: elsewhere ? W.LINE_MOVED : W.LINE_GONE };
  }
  if (!same(line.qty, seen.qty)) {
    const held = persianDigits(String(line.qty));
    return {
      stop: W.LINE_QTY_NOW_HEAD + seen.name + W.LINE_HELD_TIMES + held + W.LINE_QTY_NOW_TAIL,
    };
  }
  return { go: body };
}

// An order's whole list of lines, from the cart she edited (`body.items`): only her change —
// lines added, quantities raised or lowered, lines removed, each named by its item and price — goes
// over the lines the server holds now (`now.lines`), never the cart she opened.
export function orderLines({ seen, now, body }) {
  if (now === null || now === undefined) return { stop: W.EDITED_ORDER_GONE };
  if (seen?.status !== now.status) return { go: body };
  const mine = JSON.parse(body.items);
  const merged = mergedCart(seen.lines ?? [], mine, now.lines ?? []);
  return { go: { ...body, items: JSON.stringify(merged) } };
}

const lineKey = (line) =>
  stable([line?.name ?? '', Number(line?.price ?? 0), line?.custom === true]);

const sumBy = (lines) => {
  const sums = new Map();
  for (const line of lines) {
    const key = lineKey(line);
    sums.set(key, (sums.get(key) ?? 0) + Number(line?.qty ?? 0));
  }
  return sums;
};

// Her cart's change from `base` (what she opened) applied to `theirs` (the server's lines now),
// keeping the server's order of lines; an item she added goes at the end.
export function mergedCart(base, mine, theirs) {
  const before = sumBy(base);
  const after = sumBy(mine);
  const delta = new Map();
  for (const key of new Set([...before.keys(), ...after.keys()])) {
    const change = (after.get(key) ?? 0) - (before.get(key) ?? 0);
    if (change !== 0) delta.set(key, change);
  }
  const out = [];
  for (const line of theirs) {
    const key = lineKey(line);
    const change = delta.get(key) ?? 0;
    delta.delete(key);
    const qty = Number(line.qty ?? 0) + change;
    if (qty > 0) out.push(cartEntry(line, qty));
  }
  for (const line of mine) {
    const key = lineKey(line);
    const change = delta.get(key);
    if (change === undefined) continue;
    delta.delete(key);
    if (change > 0) out.push(cartEntry(line, change));
  }
  return out;
}

function cartEntry(line, qty) {
  const entry = { name: line.name, price: Number(line.price ?? 0), qty };
  if (line.custom === true) entry.custom = true;
  return entry;
}

const ID = '[0-9]+';
const order = (tail) => new RegExp(`^/orders/${ID}${tail}$`);
const exact = (path) => new RegExp(`^${path.replace(/[/-]/g, (c) => `\\${c}`)}$`);

// Every write kind the panel sends: its name, its path and its judge.
export const WRITE_KINDS = [
  { name: 'staff-order', path: exact('/staff-order'), judge: creates },
  { name: 'order-lines', path: order('/items'), judge: orderLines },
  { name: 'order-discount', path: order('/discount'), judge: unchangedIn(['discount']) },
  {
    name: 'order-discount-remove',
    path: order('/discount/remove'),
    judge: unchangedIn(['discount']),
  },
  { name: 'line-discount', path: order(`/items/${ID}/discount`), judge: orderLine },
  { name: 'line-discount-remove', path: order(`/items/${ID}/discount/remove`), judge: orderLine },
  { name: 'line-delete', path: order('/items/delete'), judge: orderLine },
  { name: 'order-settle', path: order('/settle'), judge: settlement },
  {
    name: 'order-trash',
    path: order('/trash'),
    judge: unchangedIn(['status', 'settled', 'total']),
  },
  { name: 'order-auto-assign', path: order('/auto-assign'), judge: toPreparation },
  { name: 'order-assign', path: order('/assign'), judge: toPreparation },
  { name: 'order-status', path: order('/status'), judge: unchangedIn(['status']) },
  { name: 'order-send-new', path: order('/send-new-items'), judge: newLinesSend },
  { name: 'order-pager', path: order('/pager'), judge: mergedFields },
  { name: 'drawer-open', path: exact('/cash-drawer/open'), judge: drawerOpening },
  { name: 'drawer-close', path: exact('/cash-drawer/close'), judge: drawerClose },
  { name: 'handover-confirm', path: exact('/cash-drawer/confirm'), judge: handoverConfirm },
  { name: 'handover-resolve', path: exact('/cash-drawer/resolve'), judge: handoverResolve },
  {
    name: 'handover-reassign',
    path: exact('/cash-drawer/reassign'),
    judge: handoverReassign,
  },
  { name: 'expense-new', path: exact('/expenses'), judge: creates },
  { name: 'expense-edit', path: exact('/expenses/update'), judge: mergedFields },
  {
    name: 'expense-delete',
    path: exact('/expenses/delete'),
    judge: removal({ amount: amountNow }),
  },
  // The panel records a purchase invoice anew; it never edits one.
  { name: 'invoice-save', path: exact('/accounting/invoices/save'), judge: creates },
  {
    name: 'invoice-delete',
    path: exact('/accounting/invoices/delete'),
    judge: removal({ paid: moneyNow(W.PAID_NOW_HEAD, W.PAID_NOW_TAIL) }),
  },
  { name: 'invoice-pay', path: exact('/accounting/invoices/pay'), judge: payment },
  {
    name: 'payment-delete',
    path: exact('/accounting/invoices/payment-delete'),
    judge: removal({ amount: amountNow }),
  },
  { name: 'waste', path: exact('/accounting/waste/register'), judge: stockOnHand },
  {
    name: 'waste-delete',
    path: exact('/accounting/waste/delete'),
    judge: removal({ qty: changedNow }),
  },
  // A new entry, on the staff member's figure it was filled from (the remainder of a salary
  // payment, the booked base of a base salary).
  {
    name: 'payroll-entry',
    path: exact('/accounting/payroll/entry-save'),
    judge: figuresSeen({
      remaining: moneyNow(W.PAY_REMAINING_NOW_HEAD, W.PAY_NOW_TAIL),
      base: moneyNow(W.PAY_BASE_NOW_HEAD, W.PAY_NOW_TAIL),
    }),
  },
  { name: 'payroll-plan', path: exact('/accounting/payroll/plan-save'), judge: mergedFields },
  {
    name: 'payroll-entry-delete',
    path: exact('/accounting/payroll/entry-delete'),
    judge: removal({ amount: amountNow }),
  },
  { name: 'payroll-month', path: exact('/accounting/payroll/apply-month'), judge: creates },
  { name: 'stock-item', path: exact('/accounting/inventory/save'), judge: mergedFields },
  {
    name: 'stock-item-delete',
    path: exact('/accounting/inventory/delete'),
    judge: removal({ name: changedNow, onHand: stockNow }),
  },
  { name: 'stock-move', path: exact('/accounting/inventory/stock'), judge: stockOnHand },
  { name: 'supplier', path: exact('/accounting/suppliers/save'), judge: mergedFields },
  {
    name: 'supplier-delete',
    path: exact('/accounting/suppliers/delete'),
    judge: removal({ name: changedNow, payable: moneyNow(W.OWED_NOW_HEAD, W.OWED_NOW_TAIL) }),
  },
  { name: 'recipe-pricing', path: exact('/accounting/pricing/save'), judge: mergedFields },
  { name: 'menu-toggle', path: exact('/menu/toggle-active'), judge: flip('is_active') },
  { name: 'menu-add', path: exact('/menu/add'), judge: creates },
  { name: 'menu-update', path: exact('/menu/update'), judge: mergedFields },
  { name: 'menu-delete', path: exact('/menu/delete'), judge: removal({ name: changedNow }) },
  {
    name: 'printer-settings',
    path: exact('/print/settings/save'),
    judge: within('settings', mergedFields),
  },
  { name: 'work', path: /^\/work\/[a-z_-]+$/, judge: workStep },
];

// The kind of the write to `path`, or null for a path no kind claims.
export function writeKindOf(path) {
  return WRITE_KINDS.find((kind) => kind.path.test(path)) ?? null;
}
