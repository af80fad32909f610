// The activity log's body: the filter bar (group, user, dates from the picker, a text search with
// its apply and clear buttons), a chip per log group with its count, the total, one row per entry
// and the pager. Each entry shows the icon its group names, drawn only through the icon set: a
// name the set lacks shows its dot.

import { html } from '../../../../core/html.js';
import { icon } from '../../../../core/icons.js';
import { persianDigits } from '../../../../core/digits.js';
import { serverDateLabel } from '../../../../core/dates.js';
import * as T from '../../../../core/texts/accounting_activity.js';
import { number, recordOf, count, accDateField } from '../shared.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

export const emptyActivityFilters = () => ({ group: '', userId: '0', from: '', to: '', q: '' });

// The icon an entry's group names; "activity" when it names none.
export function activityIconName(entry) {
  const name = text(entry?.group_icon);
  return name === '' ? 'activity' : name;
}

function filtersOf(activity) {
  return isRecord(activity.filters) ? activity.filters : emptyActivityFilters();
}

function toolbar(activity, answer) {
  const filters = filtersOf(activity);
  const group = text(filters.group);
  const user = text(filters.userId) || '0';
  const groups = listOf(recordOf(answer.catalog).groups)
    .filter(isRecord)
    .map((entry) => {
      const key = text(entry.key);
      return html`<option value="${key}" ${key === group ? 'selected' : ''}>${text(entry.label)}</option>`;
    });
  const actors = listOf(answer.actors)
    .filter(isRecord)
    .map((actor) => {
      const id = text(actor.user_id);
      const role = text(actor.role_label);
      return html`
        <option value="${id}" ${id === user ? 'selected' : ''}>
          ${text(actor.name)}
          ${role === '' ? '' : T.DASH_JOIN + role}
        </option>
      `;
    });
  const panel = activity.panel;
  return html`
    <div class="acc-toolbar acc-act-toolbar">
      <div class="acc-filters">
        <label class="acc-field">
          <span>${T.ACT_GROUP}</span>
          <select id="acc-act-group">
            <option value="">${T.ACT_ALL_GROUPS}</option>
            ${groups}
          </select>
        </label>
        <label class="acc-field">
          <span>${T.ACT_USER}</span>
          <select id="acc-act-user">
            <option value="0">${T.ACT_ALL_USERS}</option>
            ${actors}
          </select>
        </label>
        ${accDateField(panel, 'activity.filters.from', T.DATE_FROM, filters.from)}
        ${accDateField(panel, 'activity.filters.to', T.DATE_TO, filters.to)}
      </div>
      <div class="acc-search">
        <input
          type="search"
          id="acc-act-q"
          autocomplete="off"
          placeholder="${T.ACT_SEARCH_PLACEHOLDER}"
          value="${text(filters.q)}"
        >
        <button type="button" class="primary" data-acc-act-apply>${T.ACT_APPLY}</button>
        <button type="button" class="ghost" data-acc-act-clear>${T.ACT_CLEAR}</button>
      </div>
    </div>
  `;
}

function groupChips(activity, answer) {
  const chosen = text(filtersOf(activity).group);
  const counts = recordOf(answer.group_counts);
  const sum = Object.values(counts).reduce((total, value) => total + number(value), 0);
  const chip = (key, label) => {
    const active = key === chosen;
    return html`<button type="button" class="acc-chip${active ? ' active' : ''}" aria-pressed="${active ? 'true' : 'false'}" data-acc-act-group="${key}">${label}</button>`;
  };
  const chips = listOf(recordOf(answer.catalog).groups)
    .filter(isRecord)
    .map((entry) => {
      const key = text(entry.key);
      const shown = Object.hasOwn(counts, key) ? counts[key] : 0;
      return chip(key, text(entry.label) + T.OPEN_PAREN + count(shown) + T.CLOSE_PAREN);
    });
  return html`
    <div class="acc-chips">
      ${chip('', T.ACT_ALL_CHIP_PREFIX + count(sum) + T.CLOSE_PAREN)}
      ${chips}
    </div>
  `;
}

function entryRow(entry) {
  const role = text(entry.actor_role_label);
  const line =
    (text(entry.group_label) || text(entry.group)) +
    T.COMMA_JOIN +
    text(entry.actor_name) +
    (role === '' ? '' : T.DASH_JOIN + role) +
    T.COMMA_JOIN +
    serverDateLabel(entry.at, true);
  return html`
    <div class="acc-act-row">
      <span class="acc-act-icon">${icon(activityIconName(entry))}</span>
      <div>
        <div>${persianDigits(text(entry.summary))}</div>
        <small>${line}</small>
      </div>
    </div>
  `;
}

function pager(pagination) {
  const pages = number(pagination.pages);
  if (pages <= 1) return null;
  const page = number(pagination.page) || 1;
  return html`
    <div class="acc-pager">
      <button type="button" class="ghost" data-acc-act-page="-1" ${page <= 1 ? 'disabled' : ''}>
        ${T.PAGE_PREV}
      </button>
      <span>${T.PAGE_PREFIX}${count(page)}${T.PAGE_MIDDLE}${count(pages)}</span>
      <button type="button" class="ghost" data-acc-act-page="1" ${page >= pages ? 'disabled' : ''}>
        ${T.PAGE_NEXT}
      </button>
    </div>
  `;
}

export function renderActivityBody(activity) {
  const answer = activity.answer;
  if (!isRecord(answer)) return html`${toolbar(activity, {})}${activity.loadState(T.ACT_EMPTY)}`;
  const pagination = recordOf(answer.pagination);
  const logs = listOf(answer.logs).filter(isRecord);
  const total =
    T.ACT_TOTAL_PREFIX +
    count(pagination.total) +
    T.ACT_TOTAL_MIDDLE +
    count(answer.retention_days) +
    T.ACT_TOTAL_SUFFIX;
  const list =
    logs.length === 0
      ? html`<div class="acc-empty">${T.ACT_EMPTY}</div>`
      : html`<div class="acc-activity">${logs.map(entryRow)}</div>`;
  return html`
    ${toolbar(activity, answer)}
    ${groupChips(activity, answer)}
    <p class="acc-note">${total}</p>
    ${list}
    ${pager(pagination)}
  `;
}
