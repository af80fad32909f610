// The expense card of the quick-invoice tab: an amount, a category and an optional description,
// recorded offline and queued for synchronisation.

import { uiState } from '../../app/state.js';
import { html, raw } from '../../core/html.js';
import { commands } from '../../core/commands.js';
import { icon } from '../../core/icons.js';
import { parseInteger, wholeNumberRefusal } from '../../core/reading.js';
import { reportError } from '../../core/errors.js';
import { requiredFilled } from '../../core/forms.js';
import { TYPED_TEXT, typedFieldsRefusal } from '../../core/typed_text.js';
import { declareDraft } from '../../app/drafts.js';
import { sendDrafts, sendOnItsWay } from '../../app/sends.js';
import { bindKeptApart, entryFigures, keptApartLines } from '../../app/kept_apart_view.js';
import { formatMoney } from '../../core/format.js';
import { SEND_WAITS } from '../../core/texts/sends.js';
import * as T from '../../core/texts/local_tabs.js';

const expense = declareDraft('expense', { amount: '', category: '', description: '' });

// The button stays pressable while the last expense is being recorded: a press then is told it
// waits, where a disabled button would take Enter without a word.
export function expenseForm() {
  const off = uiState.busy ? raw(' aria-busy="true"') : null;
  return html`
    <form id="expense-form" class="form-grid" novalidate>
      <label>
        ${T.EXPENSE_AMOUNT}
        <input
          id="expense-amount"
          name="amount"
          inputmode="numeric"
          autocomplete="off"
          required
          data-draft="expense.amount"
          value="${expense.amount}"
        >
      </label>
      <label>
        ${T.EXPENSE_CATEGORY}
        <input
          id="expense-category"
          name="category"
          autocomplete="off"
          required
          data-draft="expense.category"
          value="${expense.category}"
        >
      </label>
      <label>
        ${T.EXPENSE_DESCRIPTION}
        <input
          id="expense-description"
          name="description"
          autocomplete="off"
          data-draft="expense.description"
          value="${expense.description}"
        >
      </label>
      <button type="submit" class="primary"${off}>
        ${icon('wallet', 18)}
        ${T.EXPENSE_SUBMIT}
      </button>
    </form>
    ${keptApartLines('expense')}
  `;
}

const MEMBERS = ['amount', 'category', 'description'];

// The expense as the draft holds it at the press: the fields write it on every key.
async function submitExpense(event, actions) {
  event.preventDefault();
  if (sendOnItsWay(expense)) {
    actions.toast(SEND_WAITS, 'error');
    return;
  }
  // Another action of the tab holds the register: nothing is taken from the form.
  if (uiState.busy) return;
  const form = event.currentTarget;
  const amount = parseInteger(expense.amount);
  const refusal = wholeNumberRefusal(expense.amount);
  if (refusal !== '' || amount <= 0) {
    form.elements.namedItem('amount')?.focus();
    actions.toast(refusal || T.EXPENSE_AMOUNT_INVALID, 'error');
    return;
  }
  if (!requiredFilled(form, actions.toast)) return;
  // A category or description the register would refuse is said here and nothing is sent.
  const bound = typedFieldsRefusal([
    { value: expense.category, rule: TYPED_TEXT.expenseCategory, id: 'category' },
    { value: expense.description, rule: TYPED_TEXT.expenseDescription, id: 'description' },
  ]);
  if (bound !== null) {
    form.elements.namedItem(bound.id)?.focus();
    actions.toast(bound.text, 'error');
    return;
  }
  // The form is empty at once for the next expense, its button showing that this one is being
  // recorded; a refused one comes back to its own entry (app/sends.js).
  try {
    const recorded = await sendDrafts(
      expense,
      MEMBERS,
      async ({ category, description }) => {
        uiState.busy = true;
        actions.rerender();
        try {
          await commands.createExpense(amount, category, description);
          return true;
        } catch (error) {
          reportError(error, actions.toast);
          return false;
        }
      },
      { label: (sent) => entryFigures(formatMoney(amount), sent.category, sent.description) },
    );
    if (!recorded) return;
    // The expense is recorded: a ledger that fails to reload is reported, never the expense
    // as failed (the cashier would record it twice). The offline report counts it too.
    try {
      await actions.refreshLedger();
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
  bindKeptApart(root, actions.rerender);
}
