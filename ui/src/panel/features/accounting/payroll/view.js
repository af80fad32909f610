// The payroll's body: the month bar (previous and next month, and booking the month's base
// salaries from the plans), the month's totals and one card per staff member with the salary
// plan, the month's figures, the buttons that open an entry of each type and the month's entries.

import { html } from '../../../../core/html.js';
import { amountFieldText } from '../../../../core/format.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_payroll.js';
import { number, accMoney } from '../shared.js';
import { currentJalaliMonth } from '../calendar.js';
import { payrollMonth, payrollRows, payrollTypeAllowed } from './board.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { keyedMember } from '../../../../app/drafts.js';

const when = (condition, markup) => (condition ? markup : null);

function monthBar(payroll) {
  const month = payrollMonth(payroll);
  const current =
    month === currentJalaliMonth(payroll.accounting.now()) ? T.CURRENT_MONTH_SUFFIX : '';
  const apply = when(
    payroll.accounting.can('payrollManage'),
    html`<button type="button" class="primary" data-acc-payroll-apply>${T.APPLY_MONTH}</button>`,
  );
  return html`
    <div class="acc-toolbar">
      <div class="acc-month-bar">
        <button type="button" class="ghost" data-acc-payroll-shift="-1">${T.PREV_MONTH}</button>
        <span class="acc-month-label" id="acc-payroll-month">${persianDigits(month) + current}</span>
        <button type="button" class="ghost" data-acc-payroll-shift="1">${T.NEXT_MONTH}</button>
      </div>
      ${apply}
    </div>
    <p class="acc-note">${T.PAYROLL_NOTE}</p>
  `;
}

function totalsLine(payroll, totals) {
  const commission = number(totals.commission);
  const line =
    T.TOTALS_PREFIX +
    persianDigits(payrollMonth(payroll)) +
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
  return html`
    <div class="acc-pay-stat${wide ? ' wide' : ''}">
      <span>${label}</span>
      <strong class="${mark}">${accMoney(value)}</strong>
    </div>
  `;
}

function remainingMark(remaining) {
  if (remaining > 0) return 'bad';
  return remaining < 0 ? 'warn' : 'good';
}

// A button that opens the entry dialog for one type; disabled unless the type is allowed (and
// `enabled` holds).
function openButton(payroll, row, type, label, enabled = true) {
  const allowed = enabled && payrollTypeAllowed(payroll, type);
  return html`
    <button
      type="button"
      class="ghost"
      data-acc-payroll-open="${text(row.staff_id)}"
      data-acc-payroll-type="${type}"
      ${allowed ? '' : 'disabled'}
    >
      ${label}
    </button>
  `;
}

// The entry's type, note and date keep the spaces between them.
function entryLine(payroll, entry) {
  const remove = when(
    payroll.accounting.can('payrollManage'),
    html`<button type="button" class="ghost danger" data-acc-payroll-delete="${text(entry.id)}">${T.DELETE}</button>`,
  );
  const note = text(entry.note);
  return html`
    <div class="acc-pay-entry" data-acc-payroll-entry="${text(entry.id)}">
      <div><span class="acc-entry-type">${text(entry.type_label)}</span>${when(note !== '', html` <span>${note}</span>`)} <small>${persianDigits(text(entry.date))}</small></div>
      <div>
        <strong>${accMoney(entry.amount)}</strong>
        ${remove}
      </div>
    </div>
  `;
}

// The plan field shows what the user typed since the last answer, else the plan salary.
function planText(payroll, row) {
  return keyedMember(
    payroll.planDrafts,
    text(row.staff_id),
    amountFieldText(number(row.plan_salary)),
  );
}

function planBlock(payroll, row, manage) {
  const id = text(row.staff_id);
  const save = when(
    manage,
    html`<button type="button" class="primary" data-acc-plan-save="${id}">${T.PLAN_SAVE}</button>`,
  );
  return html`
    <div class="acc-pay-plan">
      <label>
        <span>${T.PLAN_LABEL}</span>
        <input
          type="text"
          inputmode="numeric"
          autocomplete="off"
          data-acc-plan-input="${id}"
          data-draft="accPlan.${id}"
          value="${planText(payroll, row)}"
          ${manage ? '' : 'disabled'}
        >
      </label>
      ${save}
    </div>
  `;
}

function figuresBlock(row) {
  const remaining = number(row.remaining);
  const commission = number(row.commission);
  return html`
    <div class="acc-pay-stats">
      ${figure(T.FIG_BASE, row.base)}
      ${figure(T.FIG_BONUS, row.bonus)}
      ${when(commission > 0, figure(T.FIG_COMMISSION, commission))}
      ${figure(T.FIG_DEDUCTION, row.deduction)}
      ${figure(T.FIG_ADVANCE, row.advance)}
      ${figure(T.FIG_ON_ACCOUNT, row.on_account)}
      ${figure(T.FIG_SALARY, row.salary)}
      ${figure(T.FIG_REMAINING, remaining, remainingMark(remaining), true)}
    </div>
  `;
}

function buttonsBlock(payroll, row, manage) {
  const remaining = number(row.remaining);
  const managed = html`
    ${openButton(payroll, row, 'bonus', T.OPEN_BONUS)}
    ${openButton(payroll, row, 'deduction', T.OPEN_DEDUCTION)}
    ${openButton(payroll, row, 'salary', T.OPEN_SALARY, remaining > 0)}
  `;
  return html`
    <div class="acc-pay-actions">
      ${when(manage, openButton(payroll, row, 'base', T.FIG_BASE))}
      ${openButton(payroll, row, 'advance', T.OPEN_ADVANCE)}
      ${openButton(payroll, row, 'on_account', T.OPEN_ON_ACCOUNT)}
      ${when(manage, managed)}
    </div>
  `;
}

function staffCard(payroll, row) {
  const manage = payroll.accounting.can('payrollManage');
  const about = [text(row.role_name), persianDigits(text(row.phone))]
    .filter((part) => part !== '')
    .join(T.COMMA_JOIN);
  const entries = listOf(row.entries).filter(isRecord);
  const list =
    entries.length === 0
      ? html`<div class="acc-empty">${T.NO_ENTRIES}</div>`
      : html`<div class="acc-pay-entries">${entries.map((entry) => entryLine(payroll, entry))}</div>`;
  return html`
    <div class="acc-pay-staff" data-acc-payroll-row="${text(row.staff_id)}">
      <div class="acc-pay-head">
        <strong>${text(row.display_name)}</strong>
        ${when(about !== '', html`<small>${about}</small>`)}
      </div>
      ${planBlock(payroll, row, manage)}
      ${figuresBlock(row)}
      ${buttonsBlock(payroll, row, manage)}
      ${list}
    </div>
  `;
}

export function renderPayrollBody(payroll) {
  const answer = payroll.answer;
  if (!isRecord(answer)) return html`${monthBar(payroll)}${payroll.loadState(T.PAYROLL_EMPTY)}`;
  const rows = payrollRows(payroll);
  const list =
    rows.length === 0
      ? html`<div class="acc-empty">${T.NO_STAFF}</div>`
      : html`<div class="acc-pay-list">${rows.map((row) => staffCard(payroll, row))}</div>`;
  return html`
    ${monthBar(payroll)}
    ${totalsLine(payroll, isRecord(answer.totals) ? answer.totals : {})}
    ${list}
  `;
}
