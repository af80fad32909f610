// Pieces every accounting sub-section draws with: the money and quantity forms, the load state
// of a sub-section's body, a dialog's buttons, and the date field
// that opens the date picker. All of them are markup builders.

import { html } from '../../../core/html.js';
import { formatDecimal } from '../../../core/format.js';
import { icon } from '../../../core/icons.js';
import { persianDigits } from '../../../core/digits.js';
import { moneyText } from '../../shared/format.js';
import * as L from '../../../core/texts/panel_layout.js';
import * as T from '../../../core/texts/accounting.js';
import { isRecord, text } from '../../../core/values.js';

// A server value as text ('' for none), as a number (0 for none or not a number), as a record
// ({} for anything else), and as a count in Persian digits.
export const number = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};
export const recordOf = (value) => (isRecord(value) ? value : {});
export const count = (value) => persianDigits(String(number(value)));

// A labelled text field of a dialog; `attributes` are further trusted attribute markup.
export function accField(label, id, value, placeholder, attributes = html``) {
  return html`
    <label class="acc-field">
      <span>${label}</span>
      <input
        type="text"
        id="${id}"
        autocomplete="off"
        placeholder="${placeholder}"
        value="${text(value)}"
        ${attributes}
      >
    </label>
  `;
}

// The decimal sign of the page's decimal form.
const DECIMAL_SIGN = '\u066b';

// Money in the page's money form; a missing value counts as 0. A sum past what the page holds
// exactly (beyond 2^53 − 1 toman, as a month's payroll of large entries may add up to) is said
// plainly rather than shown as a nearby figure it is not.
export function accMoney(value) {
  const n = Number(value ?? 0);
  if (Number.isFinite(n) && Math.abs(n) > Number.MAX_SAFE_INTEGER) return T.AMOUNT_BEYOND_EXACT;
  return moneyText(value);
}

// A quantity: at most three decimals, thousands grouped by ",", "٫" as the decimal sign as in
// every other quantity of the page, Persian digits; "۰" for anything that is not a finite
// number. The page's decimal form rounds and drops trailing zeros; the grouping is added.
export function accQty(value) {
  const n = typeof value === 'string' && value.trim() === '' ? NaN : Number(value ?? NaN);
  const [whole, fraction] = formatDecimal(n).split(DECIMAL_SIGN);
  const grouped = whole.replace(
    /(?<=[\u06f0-\u06f9])(?=([\u06f0-\u06f9]{3})+(?![\u06f0-\u06f9]))/g,
    ',',
  );
  return fraction === undefined ? grouped : `${grouped}${DECIMAL_SIGN}${fraction}`;
}

// Where a sub-section's answer is missing or its list is empty: "loading" until the sub-section
// has been loaded once; afterwards its last load failure (marked as an error), else `emptyText`.
// `owner` is the accounting feature, or the panel that holds it.
export function accLoadState(owner, key, emptyText) {
  const section = owner?.accounting ?? owner;
  const loaded = section?.loaded instanceof Set && section.loaded.has(key);
  if (!loaded)
    return html`<div class="acc-empty" data-acc-state="loading">${L.ACCOUNTING_LOADING}</div>`;
  const failure = section.errors?.[key];
  if (typeof failure === 'string' && failure !== '') {
    return html`<div class="acc-empty-error" role="alert" data-acc-state="error">${failure}</div>`;
  }
  return html`<div class="acc-empty" data-acc-state="empty">${emptyText}</div>`;
}

// The row of a dialog's buttons.
export function accActions(...buttons) {
  return html`<div class="modal-actions">${buttons}</div>`;
}

// A form dialog's save button: primary, disabled while an action runs.
export function accSaveButton(panel, id, label) {
  return html`<button type="button" class="primary" id="${id}" ${panel.busy === true ? 'disabled' : ''}>${label}</button>`;
}

export function accCancelButton() {
  return html`<button type="button" class="ghost" data-modal-close>${L.CANCEL}</button>`;
}

export function accCloseButton() {
  return html`<button type="button" class="ghost" data-modal-close>${L.CLOSE}</button>`;
}

// The date field of one date key: the title over a read-only field showing the Jalali date
// ("1403/01/05") in Persian digits, with the calendar icon; a click opens the date picker. The
// field's id is the key with its dots as dashes, so it can be selected as written.
export function accDateField(panel, key, title, value) {
  const id = `acc-date-${key.replaceAll('.', '-')}`;
  const shown = value === null || value === undefined ? '' : persianDigits(String(value));
  return html`
    <label class="acc-field">
      <span>${title}</span>
      <span class="acc-date">
        ${icon('calendar', 16)}
        <input type="text" readonly id="${id}" data-acc-date="${key}" placeholder="${T.DATE_PLACEHOLDER}" value="${shown}" />
      </span>
    </label>
  `;
}
