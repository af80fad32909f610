// The expenses tab's server paths. An expense with an id above 0 is updated, else recorded.

import { request, readList } from '../../shared/relay.js';
import { wholeFrom } from '../../shared/amounts.js';
import { text } from '../../../core/values.js';

export const expenseRequests = {
  // Today's expenses.
  fetchExpenses() {
    return readList('/expenses/list', { period: 'today' });
  },

  postExpense({ id, amount, category, description }, write) {
    const body = {
      amount: wholeFrom(amount),
      category: text(category),
      description: text(description),
    };
    const existing = Number(id);
    if (Number.isSafeInteger(existing) && existing > 0) {
      return request('/expenses/update', { id: existing, ...body }, write);
    }
    return request('/expenses', body, write);
  },

  postExpenseDelete(id, write) {
    return request('/expenses/delete', { id }, write);
  },
};
