// The expenses tab in two columns: the expense form's card (a new expense, or the one being
// edited) behind its control, or the access note; and the collapsible card of today's expenses,
// a table whose rows carry the edit and delete buttons behind their controls, with its empty
// state online and offline.

import { html, raw } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import * as L from '../../../core/texts/panel_layout.js';
import * as T from '../../../core/texts/panel_money.js';
import { renderCard, renderControl } from '../../shared/widgets.js';
import { moneyText } from '../../shared/format.js';
import { expenseCategories } from './checks.js';
import { cardHead, countText, emptyNote } from '../../shared/view_parts.js';
import { listOf, text } from '../../../core/values.js';
import { keptApartLines } from '../../../app/kept_apart_view.js';

function editing(draft) {
  return Number(draft?.id) > 0;
}

// The category list with the draft's category selected. A category that the list does not
// offer (an expense recorded elsewhere) is offered too, so that saving an edit keeps it.
function categoryOptions(panel, selected) {
  const categories = expenseCategories(panel.bootstrap?.vocabulary);
  if (selected !== '' && !categories.some(([value]) => value === selected)) {
    categories.push([selected, selected]);
  }
  return categories.map(
    ([value, label]) =>
      html`<option value="${value}"${value === selected ? raw(' selected') : null}>${label}</option>`,
  );
}

// The submit stays pressable while the last expense is on its way: a press then is told it waits
// (actions.js), where a disabled button would take Enter without a word.
function expenseForm(panel, draft) {
  const edit = editing(draft);
  const off = panel.busy ? raw(' aria-busy="true"') : null;
  const cancel = edit
    ? html`<button type="button" class="ghost" id="panel-cancel-expense-edit">${T.CANCEL_EDIT}</button>`
    : null;
  return html`
    <form id="panel-expense-form" class="form-grid expense-form" novalidate>
      <label>
        ${T.FIELD_AMOUNT}
        <input
          name="amount"
          data-draft="panelExpense.amount"
          inputmode="numeric"
          autocomplete="off"
          required
          value="${text(draft.amount)}"
        >
      </label>
      <label>
        ${T.FIELD_CATEGORY}
        <select name="category" data-draft="panelExpense.category">${categoryOptions(panel, text(draft.category))}</select>
      </label>
      <label>
        ${T.FIELD_DESCRIPTION}
        <textarea name="description" data-draft="panelExpense.description" rows="2">${text(draft.description)}</textarea>
      </label>
      <div class="expense-form-actions">
        <button type="submit" class="primary"${off}>
          ${icon('wallet', 18)}${edit ? T.SUBMIT_EDIT : T.SUBMIT_NEW}
        </button>
        ${cancel}
      </div>
    </form>
  `;
}

function formCard(expenses) {
  const panel = expenses.panel;
  const draft = expenses.draft ?? {};
  const edit = editing(draft);
  const gate = renderControl(
    panel,
    edit ? 'expense.update' : 'expense.create',
    expenseForm(panel, draft),
    edit ? T.GATE_UPDATE : L.EXPENSE_GATE_CREATE,
  );
  const body = gate.text === '' ? emptyNote(L.EXPENSE_NO_ACCESS) : gate;
  const title = edit ? T.FORM_EDIT_TITLE : L.EXPENSE_FORM_TITLE;
  const kept = keptApartLines('panelExpense');
  return html`<section class="card" id="card-expenses-form">${cardHead(title)}${body}${kept}</section>`;
}

function expenseRow(panel, expense) {
  const id = text(expense.id);
  const edit = renderControl(
    panel,
    'expense.update',
    html`<button type="button" class="icon-btn" data-edit-expense="${id}" title="${T.EDIT_TITLE}" aria-label="${T.EDIT_TITLE}">${icon('pencil', 16)}</button>`,
    T.GATE_UPDATE,
  );
  const remove = renderControl(
    panel,
    'expense.delete',
    html`<button type="button" class="icon-btn danger" data-delete-expense="${id}" title="${T.DELETE_BUTTON_TITLE}" aria-label="${T.DELETE_BUTTON_TITLE}">${icon('close', 16)}</button>`,
    T.GATE_DELETE,
  );
  return html`
    <tr>
      <td class="expense-amount">${moneyText(expense.amount)}</td>
      <td class="expense-category">${text(expense.category)}</td>
      <td class="expense-description">${text(expense.description)}</td>
      <td class="expense-tools"><div class="row-actions">${edit}${remove}</div></td>
    </tr>
  `;
}

function listCard(expenses) {
  const panel = expenses.panel;
  if (panel.stateOf('expense.view') === 'hidden') return null;
  const shown = listOf(expenses.list).filter(
    (entry) => entry !== null && typeof entry === 'object',
  );
  const body =
    shown.length > 0
      ? html`
          <div class="table-wrap">
            <table class="lines expense-table">
              <thead>
                <tr>
                  <th>${T.HEAD_AMOUNT}</th>
                  <th>${T.HEAD_CATEGORY}</th>
                  <th>${T.HEAD_DESCRIPTION}</th>
                  <th></th>
                </tr>
              </thead>
              <tbody>
                ${shown.map((expense) => expenseRow(panel, expense))}
              </tbody>
            </table>
          </div>
        `
      : emptyNote(panel.online ? L.EXPENSES_EMPTY : L.EXPENSES_OFFLINE);
  return renderCard(panel, 'expenses', L.EXPENSES_TITLE, body, {
    subtitle: countText(shown.length, L.EXPENSES_COUNT_SUFFIX),
  });
}

export function renderExpensesView(expenses) {
  return html`<div class="grid-two expenses-view">${formCard(expenses)}${listCard(expenses)}</div>`;
}
