// The payroll's actions: moving the month, opening and saving an entry, saving a staff member's
// plan, deleting an entry and booking the month's base salaries from the plans. Each runs one at
// a time under the panel's busy flag or behind a confirmation; a refused request leaves its
// dialog, draft or typed plan as it was, a success loads the payroll again.

import { amountFieldText } from '../../../../core/format.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_payroll.js';
import { wholeFrom, wholeRefusal } from '../../../shared/amounts.js';
import { accMoney, number } from '../shared.js';
import { currentJalaliMonth, jalaliToday, shiftJalaliMonth } from '../calendar.js';
import { chosenMonth, payrollRow, payrollTypeAllowed, payrollTypes } from './board.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { whileBusy } from '../../../shared/busy.js';
import { confirmDeletion, submitDialog } from '../saving.js';
import { draftsOf, resetDraft, restartDraft } from '../../../../app/drafts.js';
import { sendWrite, tellSender } from '../../../shared/writes.js';

// The amount an entry of `type` starts with: the base (else the plan) for "base", the remaining
// amount for "salary" when something remains, nothing for the other types.
// In Persian digits, as the dialog shows it: the draft holds what the field shows.
function startingAmount(row, type) {
  if (type === 'base') {
    const base = number(row.base) > 0 ? number(row.base) : number(row.plan_salary);
    return amountFieldText(base);
  }
  if (type === 'salary')
    return number(row.remaining) > 0 ? amountFieldText(number(row.remaining)) : '';
  return '';
}

// The month `months` away from the one shown; the plans typed for the old month are dropped.
export async function shiftMonth(payroll, months) {
  const now = payroll.accounting.now();
  payroll.period = shiftJalaliMonth(payroll.period || currentJalaliMonth(now), months, now);
  resetDraft(payroll.planDrafts);
  await payroll.accounting.reload(payroll.key);
}

export function openEntry(payroll, staffId, type) {
  const panel = payroll.panel;
  // Without a type the dialog starts on the first type the user may book.
  const chosen =
    text(type) !== ''
      ? text(type)
      : (payrollTypes(payroll).find(([key]) => payrollTypeAllowed(payroll, key))?.[0] ?? '');
  if (!payrollTypeAllowed(payroll, chosen)) return;
  const row = payrollRow(payroll, staffId);
  if (!row) {
    panel.host?.toast?.(T.NO_STAFF, 'error');
    return;
  }
  // The staff member's figures as the dialog was filled from them: the entry is based on them.
  payroll.entrySeen = {
    staffId: number(row.staff_id),
    base: number(row.base),
    remaining: number(row.remaining),
  };
  payroll.draft = restartDraft('accPayroll', {
    staffId: number(row.staff_id),
    type: chosen,
    amount: startingAmount(row, chosen),
    date: jalaliToday(payroll.accounting.now()),
    period: chosenMonth(payroll),
  });
  panel.modal = 'acc-payroll';
  panel.rerender();
}

// The entry dialog's save: one request at a time; on success the toast, the dialog closes and
// the payroll loads again; a refusal shows the server's message and keeps the dialog with its
// draft.
export async function saveEntry(payroll) {
  const panel = payroll.panel;
  const draft = payroll.draft;
  if (!isRecord(draft) || !payrollTypeAllowed(payroll, text(draft.type))) return false;
  if (number(draft.staffId) <= 0) return false;
  const refusal = wholeRefusal(draft.amount);
  if (refusal !== '') {
    panel.host?.toast?.(refusal, 'error');
    return false;
  }
  if (!(wholeFrom(draft.amount) > 0)) {
    panel.host?.toast?.(T.AMOUNT_POSITIVE, 'error');
    return false;
  }
  return submitDialog(
    payroll.accounting,
    (write) => payroll.requests.postEntry(draft, write),
    T.ENTRY_SAVED,
    payroll.key,
    { draft, label: accMoney(wholeFrom(draft.amount)), basis: entryBasis(payroll, draft) },
  );
}

// The board's row of the staff member `staffId` as the server holds it now, or null.
async function rowNow(payroll, staffId) {
  const board = await payroll.requests.fetchBoard(chosenMonth(payroll));
  const rows = isRecord(board) ? listOf(board.rows) : [];
  return rows.find((row) => isRecord(row) && number(row.staff_id) === number(staffId)) ?? null;
}

// What an entry is based on: a salary payment on the remainder the dialog was filled from, a
// base salary on the base booked then; any other type on the staff member alone. Moved
// meanwhile (another device booked or paid), nothing is sent and the board shows the month as
// it now stands.
function entryBasis(payroll, draft) {
  const shown = payroll.entrySeen;
  const staffId = number(draft.staffId);
  if (number(shown?.staffId) !== staffId) return undefined;
  const figure = { salary: 'remaining', base: 'base' }[text(draft.type)];
  return {
    seen: figure ? { [figure]: shown[figure] } : {},
    read: async () => {
      const row = await rowNow(payroll, staffId);
      return row && { base: number(row.base), remaining: number(row.remaining) };
    },
    moved: async (now) => {
      if (now) payroll.entrySeen = { staffId, ...now };
      await payroll.accounting.reload(payroll.key);
    },
  };
}

// What a plan's save is based on: the plan its row showed; another device's plan meanwhile stops
// a plan she changed too, and the board shows it beside what she typed.
function planBasis(payroll, staffId) {
  const row = payrollRow(payroll, staffId);
  if (!row) return undefined;
  const id = number(staffId);
  return {
    seen: { staff_id: id, base_salary: number(row.plan_salary) },
    read: async () => {
      const now = await rowNow(payroll, id);
      return now && { staff_id: id, base_salary: number(now.plan_salary) };
    },
    moved: () => payroll.accounting.reload(payroll.key),
  };
}

export async function savePlan(payroll, staffId, typed) {
  const panel = payroll.panel;
  if (!payroll.accounting.can('payrollManage')) return false;
  const key = text(staffId);
  const write = {
    reload: () => payroll.accounting.reload(payroll.key),
    sent: draftsOf({}, []),
    basis: planBasis(payroll, staffId),
  };
  const done = await whileBusy(panel, async () => {
    panel.rerender();
    const outcome = await sendWrite(panel, write, (w) =>
      payroll.requests.postPlan(number(staffId), typed, w),
    );
    return outcome.done;
  });
  if (done !== true) {
    panel.rerender();
    return false;
  }
  // The saved plan shows as the answer gives it from here on.
  resetDraft(payroll.planDrafts, key);
  panel.host?.toast?.(T.PLAN_SAVED);
  panel.rerender();
  await payroll.accounting.reload(payroll.key);
  return true;
}

// A deletion asks first; the confirmation's button sends it, and on success the confirmation
// closes and the payroll loads again. A refusal leaves the confirmation open.
export function deleteEntry(payroll, id) {
  if (!payroll.accounting.can('payrollManage')) return;
  const entryId = number(id);
  const entry = entryOf(payroll.answer, entryId);
  confirmDeletion(payroll.accounting, {
    title: T.DELETE_TITLE,
    message: T.DELETE_MESSAGE,
    send: (write) => payroll.requests.postEntryDelete(entryId, write),
    success: T.ENTRY_DELETED,
    key: payroll.key,
    // Based on the entry as its line showed it: removed elsewhere meanwhile, it is told so.
    write: {
      basis: entry && {
        seen: { amount: number(entry.amount) },
        read: async () => {
          const now = entryOf(await payroll.requests.fetchBoard(chosenMonth(payroll)), entryId);
          return now && { amount: number(now.amount) };
        },
      },
    },
  });
}

// The entry `id` among the rows of a board's answer, or null.
function entryOf(board, id) {
  const rows = isRecord(board) ? listOf(board.rows).filter(isRecord) : [];
  const entries = rows.flatMap((row) => listOf(row.entries));
  return entries.find((entry) => isRecord(entry) && number(entry.id) === id) ?? null;
}

export function applyMonth(payroll) {
  const panel = payroll.panel;
  if (!payroll.accounting.can('payrollManage')) return;
  const period = chosenMonth(payroll);
  panel.openConfirm({
    title: T.APPLY_MONTH,
    message: T.APPLY_MESSAGE_PREFIX + persianDigits(period) + T.APPLY_MESSAGE_SUFFIX,
    label: T.APPLY_BUTTON,
    danger: false,
    run: async () => {
      const sent = draftsOf({}, []);
      const outcome = await sendWrite(panel, { sent }, (w) =>
        payroll.requests.postApplyMonth(period, w),
      );
      // A refusal leaves the confirmation open for a retry.
      if (!outcome.done && !outcome.unsure && !outcome.ended) return;
      if (outcome.done && !outcome.already) tellSender(panel, sent, T.APPLY_DONE);
      panel.closeModal();
      panel.rerender();
      await payroll.accounting.reload(payroll.key);
    },
  });
  panel.rerender();
}
