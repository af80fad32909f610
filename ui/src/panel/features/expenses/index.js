// The expenses tab: today's expenses and the expense form (a new expense, or the one being
// edited). The feature owns its list and the form's draft, which outlives any dialog; the
// controller creates it once and keeps it across renders.

import { EXPENSE_CATEGORY_OTHER } from '../../../core/texts/panel.js';
import { renderExpensesView } from './view.js';
import { bindExpenses } from './wiring.js';
import { expenseRequests } from './requests.js';
import { addExpense, deleteExpense, editExpense, submitExpenseForm } from './actions.js';
import { declareDraft, restartDraft } from '../../../app/drafts.js';

export class ExpensesFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'expenses';
    this.dialogs = [];
    this.requests = expenseRequests;
    // Today's expenses as the server lists them; offline the list keeps what it held.
    this.list = [];
    // The form's draft: the id of the expense being edited (0 for a new one) and its fields.
    this.draft = declareDraft('panelExpense', {
      id: 0,
      amount: '',
      category: EXPENSE_CATEGORY_OTHER,
      description: '',
    });
  }

  resetForm() {
    this.draft = restartDraft('panelExpense');
  }

  // Today's expenses from the server; a failed load keeps the list it held.
  async load() {
    if (!this.panel.online) return;
    try {
      this.list = await this.requests.fetchExpenses();
      this.panel.serverAnswered();
    } catch (error) {
      this.panel.loadFailed(error);
    }
  }

  // The actions, for the wiring and for whoever drives the tab: the form's submission, an
  // expense recorded from given values, one taken into the form, one deleted behind its
  // confirmation.
  submitForm() {
    return submitExpenseForm(this);
  }

  add(amount, category, description) {
    return addExpense(this, amount, category, description);
  }

  edit(expense) {
    editExpense(this, expense);
  }

  remove(id) {
    deleteExpense(this, id);
  }

  view() {
    return renderExpensesView(this);
  }

  bind(root) {
    bindExpenses(this, root);
  }
}
