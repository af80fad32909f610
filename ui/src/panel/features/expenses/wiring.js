// The expenses tab's events. The form's fields keep its draft through the page's draft binder,
// without a redraw, so the caret stays where it is; the buttons run the tab's actions, which show their own toasts and
// failures, and the page redraws once an action has ended. A row's button names its expense by
// id and does nothing when that expense has gone.

import { requestRender, each, one, thenRender } from '../../shared/dom.js';
import { listOf, isRecord, text } from '../../../core/values.js';
import { bindKeptApart } from '../../../app/kept_apart_view.js';

function expenseById(expenses, id) {
  return listOf(expenses.list).find((entry) => isRecord(entry) && text(entry.id) === id) ?? null;
}

export function bindExpenses(expenses, root) {
  one(root, '#panel-expense-form', (form) => {
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      thenRender(root, () => expenses.submitForm());
    });
  });
  each(root, '[data-edit-expense]', (button) => {
    button.addEventListener('click', () => {
      const expense = expenseById(expenses, button.getAttribute('data-edit-expense'));
      if (!expense) return;
      expenses.edit(expense);
      requestRender(root);
    });
  });
  each(root, '[data-delete-expense]', (button) => {
    button.addEventListener('click', () => {
      const expense = expenseById(expenses, button.getAttribute('data-delete-expense'));
      if (!expense) return;
      expenses.remove(expense.id);
      requestRender(root);
    });
  });
  one(root, '#panel-cancel-expense-edit', (button) => {
    button.addEventListener('click', () => {
      expenses.resetForm();
      requestRender(root);
    });
  });
  bindKeptApart(root, () => requestRender(root));
}
