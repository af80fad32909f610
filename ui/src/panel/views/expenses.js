// The expenses tab in two columns: the expense form's card behind its control (or the access
// note), and the collapsible card of today's expenses with its empty state online and offline.
// The form's fields and the expense table come with the expense screens.

import { html } from '../../core/html.js';
import * as T from '../../core/texts/panel_layout.js';
import { renderCard, renderControl } from '../widgets.js';
import { cardHead, countText, emptyNote, listOf } from './common.js';

function formCard(panel) {
  const gate = renderControl(panel, 'expense.create', html``, T.EXPENSE_GATE_CREATE);
  const body = gate.text === '' ? emptyNote(T.EXPENSE_NO_ACCESS) : gate;
  return html`<section class="card" id="card-expenses-form">${cardHead(T.EXPENSE_FORM_TITLE)}${body}</section>`;
}

function listCard(panel) {
  if (panel.stateOf('expense.view') === 'hidden') return null;
  const expenses = listOf(panel.expenses);
  const body =
    expenses.length > 0
      ? html`<div class="expense-list"></div>`
      : emptyNote(panel.online ? T.EXPENSES_EMPTY : T.EXPENSES_OFFLINE);
  return renderCard(panel, 'expenses', T.EXPENSES_TITLE, body, {
    subtitle: countText(expenses.length, T.EXPENSES_COUNT_SUFFIX),
  });
}

export function renderExpensesView(panel) {
  return html`<div class="grid-two">${formCard(panel)}${listCard(panel)}</div>`;
}
