// What the payroll's answer and state give the view, the dialog and the actions: the entry types
// and which of them the user may book, the staff rows, and the month shown.

import { number } from '../shared.js';
import { currentJalaliMonth } from '../calendar.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

// Entry types paid out of the month's salary: they need payrollAdvance; any other type (base,
// bonus, deduction, ...) needs payrollManage.
const ADVANCE_TYPES = new Set(['advance', 'on_account', 'salary']);

export function payrollTypeAllowed(payroll, type) {
  return payroll.accounting.can(ADVANCE_TYPES.has(type) ? 'payrollAdvance' : 'payrollManage');
}

// The answer's entry types as [key, label] pairs, in the server's order.
export function payrollTypes(payroll) {
  const types = isRecord(payroll.answer) ? payroll.answer.types : null;
  return isRecord(types) ? Object.entries(types).map(([key, label]) => [key, text(label)]) : [];
}

export function payrollRows(payroll) {
  return isRecord(payroll.answer) ? listOf(payroll.answer.rows).filter(isRecord) : [];
}

export function payrollRow(payroll, staffId) {
  const wanted = number(staffId);
  return payrollRows(payroll).find((row) => number(row.staff_id) === wanted) ?? null;
}

// The month asked for: the chosen one, else the current month.
export function chosenMonth(payroll) {
  return payroll.period || currentJalaliMonth(payroll.accounting.now());
}

// The month the page shows: the chosen one, else the answer's, else the current month.
export function payrollMonth(payroll) {
  if (text(payroll.period) !== '') return text(payroll.period);
  const answered = isRecord(payroll.answer) ? text(payroll.answer.period) : '';
  return answered !== '' ? answered : currentJalaliMonth(payroll.accounting.now());
}
