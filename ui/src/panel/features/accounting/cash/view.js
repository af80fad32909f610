// The drawer overview's body: the filter bar (status, dates from the picker, only the drawers with
// a difference, applied by its button), the totals of the drawers listed and their table, one row
// per drawer with its counts, difference and receiver and the button that opens its detail.

import { html } from '../../../../core/html.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_activity.js';
import { drawerStatusLabel } from '../../drawer/view.js';
import { number, recordOf, accDateField, accMoney } from '../shared.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

export const emptyDrawerFilter = () => ({ status: '', from: '', to: '', onlyDiff: false });

const STATUS_CHOICES = [
  ['', T.DRAWER_ALL],
  ['open', T.DRAWER_OPEN],
  ['pending', T.DRAWER_PENDING],
  ['closed', T.DRAWER_CLOSED],
  ['disputed', T.DRAWER_DISPUTED],
];

// A difference of the table: above 0 is a shortfall of the receiver's books ("bad"), below 0 a
// surplus to look at ("warn").
export function diffMark(value) {
  const diff = number(value);
  if (diff > 0) return 'bad';
  return diff < 0 ? 'warn' : '';
}

// A total's difference: any difference is "bad".
export const totalDiffMark = (value) => (number(value) === 0 ? 'good' : 'bad');

function toolbar(cash) {
  const filter = isRecord(cash.filter) ? cash.filter : emptyDrawerFilter();
  const chosen = text(filter.status);
  const options = STATUS_CHOICES.map(
    ([value, label]) =>
      html`<option value="${value}" ${value === chosen ? 'selected' : ''}>${label}</option>`,
  );
  return html`
    <div class="acc-toolbar">
      <div class="acc-filters">
        <label class="acc-field">
          <span>${T.DRAWER_STATUS}</span>
          <select id="acc-drawer-status">${options}</select>
        </label>
        ${accDateField(cash.panel, 'cash.filter.from', T.DATE_FROM, filter.from)}
        ${accDateField(cash.panel, 'cash.filter.to', T.DATE_TO, filter.to)}
        <label class="acc-check">
          <input type="checkbox" id="acc-drawer-only-diff" ${filter.onlyDiff === true ? 'checked' : ''}>
          <span>${T.ONLY_DIFF}</span>
        </label>
        <button type="button" class="ghost acc-apply" data-acc-drawer-apply>${T.APPLY}</button>
      </div>
    </div>
    <p class="acc-note">${T.DRAWER_NOTE}</p>
  `;
}

function totalsBlock(totals) {
  const box = (label, value, mark = '') => html`
    <div>
      <span>${label}</span>
      <strong class="${mark}">${value}</strong>
    </div>
  `;
  return html`
    <div class="acc-drawer-totals">
      ${box(T.TOTAL_EXPECTED, accMoney(totals.total_expected))}
      ${box(T.TOTAL_COUNTED, accMoney(totals.total_counted))}
      ${box(T.TOTAL_DIFF, accMoney(totals.total_diff), totalDiffMark(totals.total_diff))}
      ${box(T.DIFF_COUNT, persianDigits(String(number(totals.disputed_count))))}
    </div>
  `;
}

function drawerRow(drawer) {
  const id = text(drawer.id);
  const shift = text(drawer.shift_label);
  const receiver = text(drawer.receiver_name);
  return html`
    <tr data-acc-drawer-row="${id}">
      <td>${T.ID_PREFIX}${persianDigits(id)}</td>
      <td>${text(drawer.holder_name)}</td>
      <td>${shift === '' ? T.NONE : shift}</td>
      <td>${drawerStatusLabel(drawer.status)}</td>
      <td>${accMoney(drawer.total_expected)}</td>
      <td>${accMoney(drawer.total_counted)}</td>
      <td class="${diffMark(drawer.total_diff)}">${accMoney(drawer.total_diff)}</td>
      <td>${receiver === '' ? T.NONE : receiver}</td>
      <td>
        <button type="button" class="ghost" data-acc-drawer-detail="${id}">${T.DETAILS}</button>
      </td>
    </tr>
  `;
}

const HEAD = [
  '#',
  T.COL_HOLDER,
  T.COL_SHIFT,
  T.COL_STATUS,
  T.COL_EXPECTED,
  T.COL_COUNTED,
  T.COL_DIFF,
  T.COL_RECEIVER,
  '',
];

export function renderCashBody(cash) {
  const answer = cash.answer;
  if (!isRecord(answer)) return html`${toolbar(cash)}${cash.loadState(T.DRAWER_EMPTY)}`;
  const drawers = listOf(answer.drawers).filter(isRecord);
  const totals = totalsBlock(recordOf(answer.totals));
  if (drawers.length === 0) {
    return html`${toolbar(cash)}${totals}${cash.loadState(T.DRAWER_EMPTY)}`;
  }
  return html`
    ${toolbar(cash)}
    ${totals}
    <div class="table-wrap">
      <table class="lines acc-table acc-drawer-table">
        <thead>
          <tr>${HEAD.map((label) => html`<th>${label}</th>`)}</tr>
        </thead>
        <tbody>${drawers.map(drawerRow)}</tbody>
      </table>
    </div>
  `;
}
