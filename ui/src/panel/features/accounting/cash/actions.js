// What a drawer's detail lets its user do: open it (a manager looking at a pending handover also
// gets the possible receivers, once), the receiver's confirmation of a pending handover, and a
// manager's reassignment or review note (with the drawer report). Every change goes to the
// server; on success the detail and the overview load again, a refusal leaves the detail open
// with its draft as typed.

import * as T from '../../../../core/texts/accounting_activity.js';
import { number, recordOf } from '../shared.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { refuse, sendShowing, whileBusy } from '../../../shared/busy.js';
import { PAYMENT_METHODS } from '../../../../core/defaults.js';
import { declareDraft, restartDraft } from '../../../../app/drafts.js';
import { describedWrite } from '../../../shared/writes.js';
import * as W from '../../../../core/texts/panel_writes.js';
import { handoverStatusLabel } from '../../drawer/view.js';

// The handover of the shown detail, or null.
export function detailHandover(cash) {
  const drawer = recordOf(recordOf(cash.detail).drawer);
  return isRecord(drawer.handover) ? drawer.handover : null;
}

// The detail's draft: the drawer, the handover's manager note, the amounts received by method
// and the receiver's note, and the receiver a handover is given to.
declareDraft('accDrawerDetail', {
  drawerId: 0,
  managerNote: '',
  reassignTo: '0',
  cash: '',
  card: '',
  transfer: '',
  receiverNote: '',
});

// The detail's draft begun anew: the handover's manager note, everything else empty.
function detailDraft(drawerId, handover) {
  return restartDraft('accDrawerDetail', { drawerId, managerNote: text(handover?.manager_note) });
}

// The receivers a handover may be given to: everyone but its sender, who cannot receive their
// own drawer. The sender is known by the handover's sender id, else by the drawer holder's id,
// and only when neither is given by name.
export function reassignReceivers(cash, handover) {
  const drawer = recordOf(recordOf(cash.detail).drawer);
  const senderId = text(handover?.from_user_id ?? drawer.user_id);
  const senderName = text(handover?.from_name ?? drawer.holder_name);
  const isSender = (receiver) =>
    senderId !== ''
      ? text(receiver.id) === senderId
      : senderName !== '' && text(receiver.name) === senderName;
  return listOf(cash.receivers).filter((receiver) => isRecord(receiver) && !isSender(receiver));
}

// Whether the signed-in user is the receiver of the shown detail's pending handover.
export function isPendingReceiver(cash, handover) {
  const user = recordOf(cash.panel.bootstrap?.user);
  return (
    isRecord(handover) &&
    handover.status === 'pending' &&
    text(user.id) !== '' &&
    text(handover.to_user_id) === text(user.id)
  );
}

// Loads a drawer's detail (and, for a manager looking at a pending handover, the possible
// receivers once), then opens its dialog. A detail that fails to load opens nothing.
export async function openDrawerDetail(cash, id) {
  const panel = cash.panel;
  if (!cash.accounting.canView()) return false;
  const drawerId = number(id);
  let answer;
  try {
    answer = await cash.requests.fetchDetail(drawerId);
  } catch (error) {
    panel.fail(error);
    return false;
  }
  cash.detail = isRecord(answer) ? answer : {};
  const handover = detailHandover(cash);
  if (
    handover?.status === 'pending' &&
    cash.accounting.can('drawerReport') &&
    cash.receivers === null
  ) {
    cash.receivers = await cash.requests.fetchReceivers();
  }
  cash.draft = detailDraft(drawerId, handover);
  panel.modal = 'acc-drawer-detail';
  panel.rerender();
  return true;
}

// Loads the open detail again after a change; its draft starts afresh from the new handover.
// A failure is shown and keeps what the dialog shows.
export async function refreshDrawerDetail(cash) {
  const draft = cash.draft;
  if (!isRecord(draft)) return;
  try {
    const answer = await cash.requests.fetchDetail(draft.drawerId);
    // A detail closed or opened anew while the answer came is left as it is now.
    if (cash.draft !== draft) return;
    cash.detail = isRecord(answer) ? answer : {};
    cash.draft = detailDraft(draft.drawerId, detailHandover(cash));
  } catch (error) {
    cash.panel.fail(error);
  }
}

// The shown handover as a write on it depends on: its status, its receiver and the manager's
// note, with their words; null without a handover.
function handoverFields(handover) {
  if (!isRecord(handover)) return null;
  const status = text(handover.status);
  const note = text(handover.manager_note);
  return {
    status,
    receiver: handover.to_user_id ?? handover.receiver_user_id ?? null,
    note,
    labels: { status: handoverStatusLabel(status), receiver: text(handover.to_name), note },
  };
}

// A change of the shown handover as a write (shared/writes.js): based on the handover as the
// detail showed it, read again just before the send. Moved meanwhile, nothing is sent and the
// detail shows the newer copy beside what she typed; found done by another device's write, it
// is told so (by `elsewhere`).
function handoverWrite(cash, elsewhere) {
  const drawerId = cash.draft?.drawerId;
  let last = null;
  const read = async () => {
    const answer = await cash.requests.fetchDetail(drawerId);
    const drawer = recordOf(isRecord(answer) ? answer.drawer : null);
    last = { answer, fields: handoverFields(drawer.handover) };
    return last.fields;
  };
  return {
    basis: {
      seen: handoverFields(detailHandover(cash)),
      read,
      moved: () => {
        if (last !== null && cash.draft?.drawerId === drawerId && isRecord(last.answer)) {
          cash.detail = last.answer;
        }
        cash.panel.rerender();
      },
    },
    reload: async () => {
      await read();
      if (cash.draft?.drawerId === drawerId && isRecord(last?.answer)) cash.detail = last.answer;
    },
    elsewhereText: () => (last?.fields ? elsewhere : null),
  };
}

// One change of the shown handover: one at a time; on success its toast, then the detail and
// the overview load again. A refusal shows the server's message and keeps the draft.
async function changeHandover(cash, post, success, elsewhere = W.DONE_ELSEWHERE) {
  const panel = cash.panel;
  const write = handoverWrite(cash, elsewhere);
  const send = () => describedWrite(write, post);
  const done = await whileBusy(panel, () => {
    panel.rerender();
    return sendShowing(panel, send, success);
  });
  panel.rerender();
  if (done !== true) return false;
  await refreshDrawerDetail(cash);
  await cash.accounting.reload(cash.key);
  return true;
}

// The receiver's confirmation: each method's amount as a whole number, never below 0.
export function confirmHandover(cash) {
  const handover = detailHandover(cash);
  const draft = cash.draft;
  if (!isPendingReceiver(cash, handover) || !isRecord(draft)) return false;
  return changeHandover(
    cash,
    (w) =>
      cash.panel.drawer.requests.postHandoverConfirm(
        handover.id,
        {
          received: Object.fromEntries(PAYMENT_METHODS.map(({ key }) => [key, draft[key]])),
          note: draft.receiverNote,
        },
        w,
      ),
    T.HANDOVER_RECEIVED,
    W.HANDOVER_ELSEWHERE,
  );
}

export function reassignHandover(cash) {
  const handover = detailHandover(cash);
  const draft = cash.draft;
  if (!cash.accounting.can('drawerReport') || !handover || !isRecord(draft)) return false;
  const receiver = number(draft.reassignTo);
  if (receiver <= 0) return refuse(cash.panel, T.RECEIVER_REQUIRED);
  return changeHandover(
    cash,
    (w) => cash.requests.postHandoverReassign(handover.id, receiver, w),
    T.RECEIVER_CHANGED,
  );
}

export function resolveHandover(cash) {
  const handover = detailHandover(cash);
  const draft = cash.draft;
  if (!cash.accounting.can('drawerReport') || !handover || !isRecord(draft)) return false;
  return changeHandover(
    cash,
    (w) => cash.requests.postHandoverResolve(handover.id, draft.managerNote, w),
    T.REVIEW_SAVED,
  );
}
