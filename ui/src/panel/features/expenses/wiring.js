// The expenses tab's events. Typing copies each field into the draft without a redraw, so the
// caret stays where it is; the buttons run the tab's actions, which show their own toasts and
// failures, and the page redraws once an action has ended. A row's button names its expense by
// id and does nothing when that expense has gone.

import { requestRender, each, one, thenRender } from '../../shared/dom.js';
import { listOf, isRecord, text } from '../../../core/values.js';

function expenseById(expenses, id) {
  return listOf(expenses.list).find((entry) => isRecord(entry) && text(entry.id) === id) ?? null;
}

// The form's values into the draft; the draft keeps the id of the expense being edited.
function readExpenseForm(expenses, form) {
  const field = (name) => text(form.elements.namedItem(name)?.value);
  expenses.draft = {
    id: expenses.draft?.id ?? 0,
    amount: field('amount'),
    category: field('category') || expenses.draft?.category || '',
    description: field('description'),
  };
}

export function bindExpenses(expenses, root) {
  one(root, '#panel-expense-form', (form) => {
    form.addEventListener('input', () => readExpenseForm(expenses, form));
    form.addEventListener('change', () => readExpenseForm(expenses, form));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      readExpenseForm(expenses, form);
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
}
