// The accounting section's payroll: the month bar, the month's totals and one card per staff
// member with the salary plan, the month's figures, the buttons that open an entry of each type
// and the month's entries; and the controller methods behind them — moving the month, opening and
// saving an entry, saving a plan, deleting an entry and booking the month's base salaries from
// the plans. A refused request leaves its dialog, draft or typed plan as it was.

import { html } from '../../core/html.js';
import { amountFieldText } from '../../core/format.js';
import { persianDigits } from '../../core/digits.js';
import * as T from '../../core/texts/accounting_payroll.js';
import { wholeFrom, wholeRefusal } from '../shared/amounts.js';
import { number, accLoadState, accMoney } from '../features/accounting/shared.js';
import {
  currentJalaliMonth,
  jalaliToday,
  shiftJalaliMonth,
} from '../features/accounting/calendar.js';
import { isRecord, listOf, text } from '../../core/values.js';
import { whileBusy } from '../shared/busy.js';

const when = (condition, markup) => (condition ? markup : null);

// Entry types paid out of the month's salary: they need payrollAdvance; any other type (base,
// bonus, deduction, ...) needs payrollManage.
const ADVANCE_TYPES = new Set(['advance', 'on_account', 'salary']);

export function payrollTypeAllowed(panel, type) {
  return panel.accCap(ADVANCE_TYPES.has(type) ? 'payrollAdvance' : 'payrollManage');
}

// The answer's entry types as [key, label] pairs, in the server's order.
export function payrollTypes(panel) {
  const types = isRecord(panel.accPayroll) ? panel.accPayroll.types : null;
  return isRecord(types) ? Object.entries(types).map(([key, label]) => [key, text(label)]) : [];
}

export function payrollRows(panel) {
  return isRecord(panel.accPayroll) ? listOf(panel.accPayroll.rows).filter(isRecord) : [];
}

export function payrollRow(panel, staffId) {
  const wanted = number(staffId);
  return payrollRows(panel).find((row) => number(row.staff_id) === wanted) ?? null;
}

// The month the page shows: the chosen one, else the answer's, else the current month.
export function payrollMonth(panel) {
  if (text(panel.accPayrollPeriod) !== '') return text(panel.accPayrollPeriod);
  const answered = isRecord(panel.accPayroll) ? text(panel.accPayroll.period) : '';
  return answered !== '' ? answered : currentJalaliMonth(panel.accNow());
}

function monthBar(panel) {
  const month = payrollMonth(panel);
  const current = month === currentJalaliMonth(panel.accNow()) ? T.CURRENT_MONTH_SUFFIX : '';
  const apply = when(
    panel.accCap('payrollManage'),
    html`<button type="button" class="primary" data-acc-payroll-apply>${T.APPLY_MONTH}</button>`,
  );
  return html`<div class="acc-toolbar"><div class="acc-month-bar"><button type="button" class="ghost" data-acc-payroll-shift="-1">${T.PREV_MONTH}</button><span class="acc-month-label" id="acc-payroll-month">${persianDigits(month) + current}</span><button type="button" class="ghost" data-acc-payroll-shift="1">${T.NEXT_MONTH}</button></div>${apply}</div><p class="acc-note">${T.PAYROLL_NOTE}</p>`;
}

function totalsLine(panel, totals) {
  const commission = number(totals.commission);
  const line =
    T.TOTALS_PREFIX +
    persianDigits(payrollMonth(panel)) +
    T.TOTALS_BASE +
    accMoney(totals.base) +
    T.TOTALS_BONUS +
    accMoney(totals.bonus) +
    (commission > 0 ? T.TOTALS_COMMISSION + accMoney(commission) : '') +
    T.TOTALS_DEDUCTION +
    accMoney(totals.deduction) +
    T.TOTALS_GIVEN +
    accMoney(totals.given) +
    T.TOTALS_REMAINING +
    accMoney(totals.remaining);
  return html`<p class="acc-count-line" id="acc-payroll-totals">${line}</p>`;
}

function figure(label, value, mark = '', wide = false) {
  return html`<div class="acc-pay-stat${wide ? ' wide' : ''}"><span>${label}</span><strong class="${mark}">${accMoney(value)}</strong></div>`;
}

function remainingMark(remaining) {
  if (remaining > 0) return 'bad';
  return remaining < 0 ? 'warn' : 'good';
}

// A button that opens the entry dialog for one type; disabled unless the type is allowed (and
// `enabled` holds).
function openButton(panel, row, type, label, enabled = true) {
  const allowed = enabled && payrollTypeAllowed(panel, type);
  return html`<button type="button" class="ghost" data-acc-payroll-open="${text(row.staff_id)}" data-acc-payroll-type="${type}" ${allowed ? '' : 'disabled'}>${label}</button>`;
}

function entryLine(panel, entry) {
  const remove = when(
    panel.accCap('payrollManage'),
    html`<button type="button" class="ghost danger" data-acc-payroll-delete="${text(entry.id)}">${T.DELETE}</button>`,
  );
  const note = text(entry.note);
  return html`<div class="acc-pay-entry" data-acc-payroll-entry="${text(entry.id)}"><div><span class="acc-entry-type">${text(entry.type_label)}</span>${when(note !== '', html` <span>${note}</span>`)} <small>${persianDigits(text(entry.date))}</small></div><div><strong>${accMoney(entry.amount)}</strong>${remove}</div></div>`;
}

// The plan field shows what the user typed since the last answer, else the plan salary.
function planText(panel, row) {
  const typed = isRecord(panel.accPlanDrafts) ? panel.accPlanDrafts[text(row.staff_id)] : undefined;
  return typeof typed === 'string' ? typed : amountFieldText(number(row.plan_salary));
}

function staffCard(panel, row) {
  const manage = panel.accCap('payrollManage');
  const id = text(row.staff_id);
  const about = [text(row.role_name), text(row.phone)]
    .filter((part) => part !== '')
    .join(T.COMMA_JOIN);
  const remaining = number(row.remaining);
  const commission = number(row.commission);
  const entries = listOf(row.entries).filter(isRecord);
  const plan = html`<div class="acc-pay-plan"><label><span>${T.PLAN_LABEL}</span><input type="text" inputmode="numeric" autocomplete="off" data-acc-plan-input="${id}" value="${planText(panel, row)}" ${manage ? '' : 'disabled'}></label>${when(manage, html`<button type="button" class="primary" data-acc-plan-save="${id}">${T.PLAN_SAVE}</button>`)}</div>`;
  const figures = html`<div class="acc-pay-stats">${figure(T.FIG_BASE, row.base)}${figure(T.FIG_BONUS, row.bonus)}${when(commission > 0, figure(T.FIG_COMMISSION, commission))}${figure(T.FIG_DEDUCTION, row.deduction)}${figure(T.FIG_ADVANCE, row.advance)}${figure(T.FIG_ON_ACCOUNT, row.on_account)}${figure(T.FIG_SALARY, row.salary)}${figure(T.FIG_REMAINING, remaining, remainingMark(remaining), true)}</div>`;
  const buttons = html`<div class="acc-pay-actions">${when(manage, openButton(panel, row, 'base', T.FIG_BASE))}${openButton(panel, row, 'advance', T.OPEN_ADVANCE)}${openButton(panel, row, 'on_account', T.OPEN_ON_ACCOUNT)}${when(manage, html`${openButton(panel, row, 'bonus', T.OPEN_BONUS)}${openButton(panel, row, 'deduction', T.OPEN_DEDUCTION)}${openButton(panel, row, 'salary', T.OPEN_SALARY, remaining > 0)}`)}</div>`;
  const list =
    entries.length === 0
      ? html`<div class="acc-empty">${T.NO_ENTRIES}</div>`
      : html`<div class="acc-pay-entries">${entries.map((entry) => entryLine(panel, entry))}</div>`;
  return html`<div class="acc-pay-staff" data-acc-payroll-row="${id}"><div class="acc-pay-head"><strong>${text(row.display_name)}</strong>${when(about !== '', html`<small>${about}</small>`)}</div>${plan}${figures}${buttons}${list}</div>`;
}

export function renderPayrollBody(panel) {
  const answer = panel.accPayroll;
  if (!isRecord(answer))
    return html`${monthBar(panel)}${accLoadState(panel, 'payroll', T.PAYROLL_EMPTY)}`;
  const rows = payrollRows(panel);
  const list =
    rows.length === 0
      ? html`<div class="acc-empty">${T.NO_STAFF}</div>`
      : html`<div class="acc-pay-list">${rows.map((row) => staffCard(panel, row))}</div>`;
  return html`${monthBar(panel)}${totalsLine(panel, isRecord(answer.totals) ? answer.totals : {})}${list}`;
}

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

export function accPayrollFields() {
  return { accPayrollDraft: null, accPlanDrafts: {} };
}

export const payrollMethods = {
  async accPayrollShift(months) {
    const now = this.accNow();
    this.accPayrollPeriod = shiftJalaliMonth(
      this.accPayrollPeriod || currentJalaliMonth(now),
      months,
      now,
    );
    this.accPlanDrafts = {};
    await this.accReload('payroll');
  },

  accOpenPayroll(staffId, type) {
    // Without a type the dialog starts on the first type the user may book.
    const chosen =
      text(type) !== ''
        ? text(type)
        : (payrollTypes(this).find(([key]) => payrollTypeAllowed(this, key))?.[0] ?? '');
    if (!payrollTypeAllowed(this, chosen)) return;
    const row = payrollRow(this, staffId);
    if (!row) {
      this.host?.toast?.(T.NO_STAFF, 'error');
      return;
    }
    this.accPayrollDraft = {
      staffId: number(row.staff_id),
      type: chosen,
      amount: startingAmount(row, chosen),
      date: jalaliToday(this.accNow()),
      period: this.accPayrollPeriod || currentJalaliMonth(this.accNow()),
      note: '',
    };
    this.modal = 'acc-payroll';
    this.rerender();
  },

  async accSavePayroll() {
    const draft = this.accPayrollDraft;
    if (!isRecord(draft) || !payrollTypeAllowed(this, text(draft.type))) return false;
    if (number(draft.staffId) <= 0) return false;
    const refusal = wholeRefusal(draft.amount);
    if (refusal !== '') {
      this.host?.toast?.(refusal, 'error');
      return false;
    }
    if (!(wholeFrom(draft.amount) > 0)) {
      this.host?.toast?.(T.AMOUNT_POSITIVE, 'error');
      return false;
    }
    return this.accSubmit(() => this.postAccPayrollEntry(draft), T.ENTRY_SAVED, 'payroll');
  },

  async accSavePayrollPlan(staffId, typed) {
    if (!this.accCap('payrollManage')) return false;
    const key = text(staffId);
    const done = await whileBusy(this, async () => {
      this.rerender();
      try {
        await this.postAccPayrollPlan(number(staffId), typed);
      } catch (error) {
        this.fail(error);
        return false;
      }
      return true;
    });
    if (done !== true) {
      this.rerender();
      return false;
    }
    // The saved plan shows as the answer gives it from here on.
    delete this.accPlanDrafts[key];
    this.host?.toast?.(T.PLAN_SAVED);
    this.rerender();
    await this.accReload('payroll');
    return true;
  },

  accDeletePayrollEntry(id) {
    if (!this.accCap('payrollManage')) return;
    const entryId = number(id);
    this.accConfirmDelete(
      T.DELETE_TITLE,
      T.DELETE_MESSAGE,
      () => this.postAccPayrollEntryDelete(entryId),
      T.ENTRY_DELETED,
      'payroll',
    );
  },

  accApplyPayrollMonth() {
    if (!this.accCap('payrollManage')) return;
    const period = this.accPayrollPeriod || currentJalaliMonth(this.accNow());
    const message = T.APPLY_MESSAGE_PREFIX + persianDigits(period) + T.APPLY_MESSAGE_SUFFIX;
    this.accConfirm(T.APPLY_MONTH, message, T.APPLY_BUTTON, false, async () => {
      await this.postAccPayrollApplyMonth(period);
      this.host?.toast?.(T.APPLY_DONE);
      this.closeModal();
      this.rerender();
      await this.accReload('payroll');
    });
    this.rerender();
  },
};
