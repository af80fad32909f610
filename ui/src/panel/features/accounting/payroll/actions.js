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
import { isRecord, text } from '../../../../core/values.js';
import { whileBusy } from '../../../shared/busy.js';
import { confirmDeletion, submitDialog } from '../saving.js';
import { resetDraft, restartDraft } from '../../../../app/drafts.js';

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
    () => payroll.requests.postEntry(draft),
    T.ENTRY_SAVED,
    payroll.key,
    { draft, label: accMoney(wholeFrom(draft.amount)) },
  );
}

export async function savePlan(payroll, staffId, typed) {
  const panel = payroll.panel;
  if (!payroll.accounting.can('payrollManage')) return false;
  const key = text(staffId);
  const done = await whileBusy(panel, async () => {
    panel.rerender();
    try {
      await payroll.requests.postPlan(number(staffId), typed);
    } catch (error) {
      panel.fail(error);
      return false;
    }
    return true;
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
  confirmDeletion(payroll.accounting, {
    title: T.DELETE_TITLE,
    message: T.DELETE_MESSAGE,
    send: () => payroll.requests.postEntryDelete(entryId),
    success: T.ENTRY_DELETED,
    key: payroll.key,
  });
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
      await payroll.requests.postApplyMonth(period);
      panel.host?.toast?.(T.APPLY_DONE);
      panel.closeModal();
      panel.rerender();
      await payroll.accounting.reload(payroll.key);
    },
  });
  panel.rerender();
}
