// The expense card of the quick-invoice tab: an amount, a category and an optional description,
// recorded offline and queued for synchronisation.

import { uiState } from '../../app/state.js';
import { html, raw } from '../../core/html.js';
import { commands } from '../../core/commands.js';
import { icon, parseInteger, reportError } from '../../core/format.js';
import * as T from '../../core/texts/local_tabs.js';

export function expenseForm() {
  const off = uiState.busy ? raw(' disabled') : null;
  return html`<form id="expense-form" class="form-grid"><label>${T.EXPENSE_AMOUNT}<input name="amount" inputmode="numeric" required></label><label>${T.EXPENSE_CATEGORY}<input name="category" required></label><label>${T.EXPENSE_DESCRIPTION}<input name="description"></label><button type="submit" class="primary"${off}>${raw(icon('wallet', 18))}${T.EXPENSE_SUBMIT}</button></form>`;
}

function fieldText(form, name) {
  const field = form.elements.namedItem(name);
  return field && typeof field.value === 'string' ? field.value : '';
}

async function submitExpense(event, actions) {
  event.preventDefault();
  if (uiState.busy) return;
  const form = event.currentTarget;
  const amount = parseInteger(fieldText(form, 'amount'));
  if (amount <= 0) {
    actions.toast(T.EXPENSE_AMOUNT_INVALID, 'error');
    return;
  }
  uiState.busy = true;
  try {
    try {
      await commands.createExpense(amount, fieldText(form, 'category'), fieldText(form, 'description'));
    } catch (error) {
      reportError(error, actions.toast);
      return;
    }
    form.reset();
    // The expense is recorded: a ledger that fails to reload is reported, never the expense
    // as failed (the cashier would record it twice).
    try {
      uiState.today = await commands.today();
      uiState.status = await commands.status();
    } catch (error) {
      reportError(error, actions.toast);
    }
    actions.toast(T.EXPENSE_SAVED);
  } finally {
    uiState.busy = false;
    actions.rerender();
  }
}

export function bindExpenseForm(root, actions) {
  root.querySelector('#expense-form')?.addEventListener('submit', (event) => {
    submitExpense(event, actions);
  });
}
