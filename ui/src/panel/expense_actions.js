// The expense actions of the panel: the expense form's checks and its categories, recording a
// new expense or saving an edited one, taking an expense into the form for editing, and deleting
// one behind its confirmation. Online each action sends one server request (requests.js) and
// reloads today's expenses; offline a new expense is recorded by the register's own command
// (offline.js), while an edit is refused, since only the server can change an expense. A failed
// request keeps the form as it was typed, so the cashier may correct and retry.

import * as T from '../core/texts/panel_money.js';
import { asciiDigits } from '../core/digits.js';
import { amountFieldText } from '../core/format.js';
import { wholeFrom, wholeRefusal } from './requests.js';
import { isRecord, text } from '../core/values.js';

// The categories the form offers, in order, as [stored value, label]. The ingredients category
// is offered only when the business names its ingredients, under that name; its stored value
// stays the same.
export function expenseCategories(vocabulary) {
  const word =
    isRecord(vocabulary) && typeof vocabulary.ingredient === 'string' ? vocabulary.ingredient : '';
  const fixed = [
    T.CATEGORY_SALARIES,
    T.CATEGORY_UTILITIES,
    T.CATEGORY_REPAIRS,
    T.CANCELLATION_CATEGORY,
    T.CATEGORY_OTHER,
  ].map((value) => [value, value]);
  return word === '' ? fixed : [[T.CATEGORY_INGREDIENTS, word], ...fixed];
}

// Whether a description names the cancelled invoice: the words of the invoice number followed,
// anywhere later, by a digit (Persian and Arabic-Indic digits count as digits). The words count
// also as the refusal text spells them, with the hamza above the final letter ("شمارهٔ"), so a
// cashier who writes what the refusal asks for is not refused again.
export function namesInvoiceNumber(description) {
  const typed = asciiDigits(text(description)).replace(/\u0654/g, '');
  const at = typed.indexOf(T.CANCELLATION_WORDS);
  return at >= 0 && /[0-9]/.test(typed.slice(at + T.CANCELLATION_WORDS.length));
}

// The expense form's refusal text for the typed values, or null when they may be recorded.
export function expenseRefusal(amount, category, description) {
  const whole = wholeRefusal(amount);
  if (whole !== '') return whole;
  if (wholeFrom(amount) <= 0) return T.AMOUNT_INVALID;
  if (category === T.CANCELLATION_CATEGORY && !namesInvoiceNumber(text(description).trim())) {
    return T.CANCELLATION_REFUSED;
  }
  return null;
}

// The id of the expense being edited, or 0 for a new one.
function editedId(draft) {
  const id = Number(draft?.id);
  return Number.isSafeInteger(id) && id > 0 ? id : 0;
}

export const expenseActionMethods = {
  // Sends one request and shows `doneText` once it has been carried out; a failure is shown
  // and gives false. The money actions run their reloads after it.
  async sendShowing(send, doneText) {
    try {
      await send();
    } catch (error) {
      this.fail(error);
      return false;
    }
    this.host?.toast?.(doneText);
    return true;
  },

  // The form's submission: its checks, then the expense recorded with the amount read as a
  // whole number and the description trimmed.
  async submitExpenseForm() {
    const draft = this.expenseDraft ?? {};
    const refusal = expenseRefusal(draft.amount, draft.category, draft.description);
    if (refusal !== null) {
      this.host?.toast?.(refusal, 'error');
      return false;
    }
    return this.addExpense(
      wholeFrom(draft.amount),
      text(draft.category),
      text(draft.description).trim(),
    );
  },

  // Records the form's expense: online a new one, or the edited one saved; offline a local
  // expense. An edit submitted offline is refused with the form kept: the local command could
  // only record it as a second, new expense.
  async addExpense(amount, category, description) {
    const id = editedId(this.expenseDraft);
    if (!this.online) {
      if (id > 0) return this.refuse(T.OFFLINE_EXPENSE_EDIT);
      return this.whileBusy(() => this.localAddExpense(amount, category, description));
    }
    return this.whileBusy(async () => {
      const done = await this.sendShowing(
        () => this.postExpense({ id, amount, category, description }),
        id > 0 ? T.EXPENSE_UPDATED : T.EXPENSE_CREATED,
      );
      if (!done) return false;
      this.resetExpenseForm();
      await this.loadExpenses();
      this.rerender();
      return true;
    });
  },

  // Takes an expense into the form for editing and opens the form's card; no dialog stays open.
  editExpense(expense) {
    if (!isRecord(expense)) return;
    this.expenseDraft = {
      id: expense.id,
      amount: amountFieldText(expense.amount),
      category: text(expense.category),
      description: text(expense.description),
    };
    this.openCards.add('expenses-form');
    this.closeModal();
  },

  // Asks first; the confirmation's run deletes the expense, reloads the list and closes.
  deleteExpense(id) {
    this.openConfirm({
      title: T.DELETE_TITLE,
      message: T.DELETE_MESSAGE,
      label: T.DELETE_LABEL,
      danger: true,
      run: () =>
        this.whileBusy(async () => {
          if (!(await this.sendShowing(() => this.postExpenseDelete(id), T.EXPENSE_DELETED))) {
            return false;
          }
          await this.loadExpenses();
          this.closeModal();
          return true;
        }),
    });
  },
};
