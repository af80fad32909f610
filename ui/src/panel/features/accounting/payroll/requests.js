// The payroll's server paths: the month's board, an entry saved or deleted, a staff member's
// salary plan, and the month's base salaries booked from the plans. Typed amounts are read here
// as whole numbers.

import { request, read } from '../../../shared/relay.js';
import { wholeFrom } from '../../../shared/amounts.js';
import { text } from '../../../../core/values.js';

export const payrollRequests = {
  fetchBoard(period) {
    return read('/accounting/payroll/board', { period: text(period) });
  },

  postEntry(values, write) {
    return request(
      '/accounting/payroll/entry-save',
      {
        staff_id: values?.staffId,
        type: text(values?.type),
        amount: wholeFrom(values?.amount),
        date: text(values?.date),
        period: text(values?.period),
        note: text(values?.note),
      },
      write,
    );
  },

  postPlan(staffId, baseSalary, write) {
    return request(
      '/accounting/payroll/plan-save',
      { staff_id: staffId, base_salary: wholeFrom(baseSalary) },
      write,
    );
  },

  postEntryDelete(id, write) {
    return request('/accounting/payroll/entry-delete', { id }, write);
  },

  postApplyMonth(period, write) {
    return request('/accounting/payroll/apply-month', { period: text(period) }, write);
  },
};
