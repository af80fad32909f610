// The payroll entry dialog ("acc-payroll"), drawn from the payroll's draft: whose entry and for
// which month, the entry types the user may book, the amount, the date (through the date
// picker), the month it counts for (read-only) and a note. Each field names the draft member it
// keeps (`data-draft`); the draft outlives the dialog.

import { html } from '../../../../core/html.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_payroll.js';
import { accActions, accCancelButton, accDateField, accField, accSaveButton } from '../shared.js';
import { payrollRow, payrollTypeAllowed, payrollTypes } from './board.js';
import { text } from '../../../../core/values.js';
import { dialogCard } from '../../../shared/dialog_frame.js';

function whoLine(payroll, draft) {
  const row = payrollRow(payroll, draft.staffId);
  const role = text(row?.role_name);
  return (
    text(row?.display_name) +
    (role === '' ? '' : T.ROLE_OPEN + role + T.ROLE_CLOSE) +
    T.MONTH_MIDDLE +
    persianDigits(text(draft.period))
  );
}

function payrollDialog(payroll, draft) {
  const panel = payroll.panel;
  const chosen = text(draft.type);
  const options = payrollTypes(payroll)
    .filter(([key]) => payrollTypeAllowed(payroll, key))
    .map(
      ([key, label]) =>
        html`<option value="${key}" ${key === chosen ? 'selected' : ''}>${label}</option>`,
    );
  const content = html`
    <p class="acc-note" id="acc-payroll-who">${whoLine(payroll, draft)}</p>
    <div class="acc-form">
      <label class="acc-field">
        <span>${T.TYPE}</span>
        <select id="acc-payroll-type" data-draft="accPayroll.type">${options}</select>
      </label>
      <div class="form-row">
        ${accField(
          T.AMOUNT,
          'acc-payroll-amount',
          draft.amount,
          T.AMOUNT_PLACEHOLDER,
          html`inputmode="numeric" data-draft="accPayroll.amount"`,
        )}
        ${accDateField(panel, 'payroll.draft.date', T.DATE, draft.date)}
      </div>
      <label class="acc-field">
        <span>${T.PERIOD}</span>
        <input
          type="text"
          id="acc-payroll-period"
          readonly
          value="${persianDigits(text(draft.period))}"
        >
      </label>
      ${accField(T.NOTE, 'acc-payroll-note', draft.note, T.OPTIONAL, html`data-draft="accPayroll.note"`)}
    </div>
    ${accActions(accSaveButton(panel, 'acc-payroll-save', T.SAVE), accCancelButton())}
  `;
  return dialogCard({ title: T.DIALOG_TITLE, content });
}

// The payroll's dialog for the panel's modal layer.
export const PAYROLL_DIALOGS = [
  { key: 'acc-payroll', draft: (payroll) => payroll.draft, draw: payrollDialog },
];
