// The waste's body: the reason and date filters with the new waste button, the totals line with
// each reason's share, and one row per recorded waste with its delete button for the user who
// manages the inventory.

import { html } from '../../../../core/html.js';
import { icon } from '../../../../core/icons.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting_stock.js';
import { count, accDateField, accMoney, accQty } from '../shared.js';
import { quantityWithUnit } from '../inventory/stock.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

export const emptyWasteFilter = () => ({ reason: '', from: '', to: '' });

function toolbar(waste) {
  const panel = waste.panel;
  const filter = isRecord(waste.filter) ? waste.filter : emptyWasteFilter();
  const options = waste.reasons().map(
    ([key, label]) => html`
      <option value="${key}" ${key === text(filter.reason) ? 'selected' : ''}>${label}</option>
    `,
  );
  const add = waste.accounting.can('wasteRegister')
    ? html`
        <button type="button" class="primary" data-acc-waste-new>
          ${icon('plus', 16)}
          <span>${T.WASTE_NEW}</span>
        </button>
      `
    : null;
  return html`
    <div class="acc-toolbar">
      <div class="acc-filters">
        <label class="acc-field">
          <span>${T.WASTE_REASON_FILTER}</span>
          <select id="acc-waste-reason-filter">
            <option value="">${T.WASTE_ALL_REASONS}</option>
            ${options}
          </select>
        </label>
        ${accDateField(panel, 'waste.filter.from', T.DATE_FROM, filter.from)}
        ${accDateField(panel, 'waste.filter.to', T.DATE_TO, filter.to)}
        <button type="button" class="ghost acc-apply" data-acc-waste-apply>${T.APPLY}</button>
      </div>
      ${add}
    </div>
    <p class="acc-note">${T.WASTE_NOTE}</p>
  `;
}

function wasteRow(waste, entry) {
  const id = text(entry.id);
  const remove = waste.accounting.can('inventoryManage')
    ? html`<button type="button" class="ghost danger" data-acc-waste-delete="${id}">${T.DELETE}</button>`
    : null;
  const note = text(entry.note);
  return html`
    <div class="acc-line" data-acc-waste-row="${id}">
      <div class="acc-line-main">
        <strong>${text(entry.item_name)}${T.DASH_JOIN}${text(entry.reason_label)}</strong>
        ${note === '' ? null : html`<small>${note}</small>`}
        <small>${persianDigits(text(entry.date))}${T.UNIT_COST_MIDDLE}${accMoney(entry.unit_cost)}</small>
      </div>
      <div class="acc-line-side">
        <span>${quantityWithUnit(entry.qty, entry.item_unit)}${T.COMMA_JOIN}${accMoney(entry.amount)}</span>
        ${remove}
      </div>
    </div>
  `;
}

export function renderWasteBody(waste) {
  const answer = waste.answer;
  if (!isRecord(answer)) return html`${toolbar(waste)}${waste.loadState(T.WASTE_EMPTY)}`;
  const summary = isRecord(answer.summary) ? answer.summary : {};
  const line =
    count(summary.count) +
    T.WASTE_COUNT_MIDDLE +
    accQty(summary.qty) +
    T.WASTE_AMOUNT_MIDDLE +
    accMoney(summary.amount);
  const totals = listOf(answer.reason_totals)
    .filter(isRecord)
    .map(
      (total) =>
        text(total.label) +
        T.LABEL_JOIN +
        accMoney(total.amount) +
        T.OPEN_PAREN +
        count(total.count) +
        T.CLOSE_PAREN,
    );
  const entries = listOf(answer.items).filter(isRecord);
  const list =
    entries.length === 0
      ? waste.loadState(T.WASTE_NONE_IN_RANGE)
      : html`
          <div class="acc-list">
            ${entries.map((entry) => wasteRow(waste, entry))}
          </div>
        `;
  return html`
    ${toolbar(waste)}
    <p class="acc-count-line">
      ${line}
      <br>
      <small class="muted">${totals.join(T.COMMA_JOIN)}</small>
    </p>
    ${list}
  `;
}
