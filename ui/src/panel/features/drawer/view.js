// The shift drawer tab: one collapsible card holding, in order, the drawer's status (offline
// note, no drawer, or the open drawer's figures), the count-and-handover form behind its
// control, the colleagues' handovers waiting for this user with their received-amount fields,
// the user's recent drawers, and the opening button (a locked notice offline).

import { html, raw } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import { PAYMENT_METHODS } from '../../../core/defaults.js';
import { serverDateLabel } from '../../../core/dates.js';
import * as L from '../../../core/texts/panel_layout.js';
import * as T from '../../../core/texts/panel_money.js';
import * as A from '../../../core/texts/accounting_activity.js';
import { renderCard, renderControl } from '../../shared/widgets.js';
import { moneyText } from '../../shared/format.js';
import { emptyNote, lockedNotice } from '../../shared/view_parts.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import { codeText } from '../../../core/digits.js';
import { handoverMember, handoverTyped } from './drafts.js';

const STATUS_LABELS = Object.freeze({
  open: T.STATUS_OPEN,
  pending: T.STATUS_PENDING,
  closed: T.STATUS_CLOSED,
  disputed: T.STATUS_DISPUTED,
});

const present = (value) => value !== undefined && value !== null;

const HANDOVER_LABELS = Object.freeze({
  pending: A.HANDOVER_PENDING,
  confirmed: A.HANDOVER_CONFIRMED,
  disputed: A.HANDOVER_DISPUTED,
  resolved: A.HANDOVER_RESOLVED,
});

// The table's label for `status`, or the status itself when the table has none.
const labelIn = (table, status) => {
  const key = text(status);
  return Object.hasOwn(table, key) ? table[key] : key;
};

export const drawerStatusLabel = (status) => labelIn(STATUS_LABELS, status);
export const handoverStatusLabel = (status) => labelIn(HANDOVER_LABELS, status);

function openDrawerLabel(drawer) {
  return text(drawer.status_label) || drawerStatusLabel(drawer.status);
}

// One of the open drawer's totals, under its newer name or, when that is absent, its older one.
function total(drawer, name, fallback) {
  return present(drawer[name]) ? drawer[name] : drawer[fallback];
}

function row(label, value, extra = '') {
  return html`<div class="${extra}"><dt>${label}</dt><dd>${value}</dd></div>`;
}

function statusPart(panel, drawer) {
  if (!panel.online) return emptyNote(L.DRAWER_OFFLINE);
  if (!drawer) return emptyNote(L.DRAWER_NONE_OPEN);
  const shift = text(drawer.shift_label);
  return html`
    <dl class="drawer-dl">
      ${row(T.DL_STATUS, openDrawerLabel(drawer))}
      ${shift === '' ? null : row(T.DL_SHIFT, shift)}
      ${row(T.DL_OPENED, serverDateLabel(drawer.opened_at, true))}
      ${row(T.DL_EXPECTED, moneyText(total(drawer, 'total_expected', 'expected_amount')))}
      ${row(T.DL_COUNTED, moneyText(total(drawer, 'total_counted', 'counted_amount')))}
      ${row(T.DL_DIFF, moneyText(total(drawer, 'total_diff', 'difference')))}
    </dl>
  `;
}

// One amount field per payment method, as the close form's count and a handover's received
// amounts both ask for them: `attribute` is the data attribute that names the field, `keyOf` its
// value for a method, `typed` what was typed by method and `draftOf` the draft member
// (`data-draft`) that keeps a method's field.
function methodAmountFields(attribute, keyOf, typed, draftOf) {
  return PAYMENT_METHODS.map(
    (method) =>
      html`
        <label>
          ${method.label}
          <input
            inputmode="numeric"
            autocomplete="off"
            placeholder="${T.COUNT_PLACEHOLDER}"
            ${attribute}="${keyOf(method.key)}"
            data-draft="${draftOf(method.key)}"
            value="${text(typed[method.key])}"
          >
        </label>
      `,
  );
}

function closeForm(panel) {
  const draft = panel.drawer.closeDraft;
  const fields = methodAmountFields(
    'data-drawer-counted',
    (key) => key,
    draft,
    (key) => `drawerClose.${key}`,
  );
  const chosen = text(draft.receiverId);
  const receivers = listOf(panel.drawer.data?.receivers)
    .filter(isRecord)
    .map((receiver) => {
      const id = text(receiver.id);
      return html`<option value="${id}"${id === chosen ? raw(' selected') : null}>${text(receiver.name)}</option>`;
    });
  const off = panel.drawer.closing ? raw(' disabled') : null;
  return html`
    <div class="drawer-form">
      <h3>${T.CLOSE_HEADING}</h3>
      <div class="drawer-methods">${fields}</div>
      <div class="form-grid drawer-close-fields">
        <label>
          ${T.RECEIVER_LABEL}
          <select id="panel-drawer-receiver" data-draft="drawerClose.receiverId">
            <option value="">${T.RECEIVER_NONE}</option>
            ${receivers}
          </select>
        </label>
        <label>
          ${T.SHIFT_LABEL}
          <input
            id="panel-drawer-label"
            maxlength="60"
            autocomplete="off"
            placeholder="${T.SHIFT_PLACEHOLDER}"
            data-draft="drawerClose.shiftLabel"
            value="${text(draft.shiftLabel)}"
          >
        </label>
        <label>
          ${T.NOTE_LABEL}
          <textarea id="panel-drawer-note" rows="2" data-draft="drawerClose.note">${text(draft.note)}</textarea>
        </label>
      </div>
      <div class="drawer-form-actions">
        <button type="button" class="primary" id="panel-close-drawer"${off}>
          ${icon('lock', 18)}${T.CLOSE_SUBMIT}
        </button>
      </div>
    </div>
  `;
}

function closingPart(panel, drawer) {
  if (drawer && panel.can('drawer.close')) return closeForm(panel);
  return renderControl(panel, 'drawer.close', html``, T.GATE_CLOSE);
}

// The sender's count: each method's label and amount.
function senderCount(counted) {
  const amounts = isRecord(counted) ? counted : {};
  return PAYMENT_METHODS.map((method) => `${method.label} ${moneyText(amounts[method.key])}`).join(
    T.AMOUNTS_SEPARATOR,
  );
}

function handoverCard(panel, handover) {
  const id = text(handover.id);
  const draft = handoverTyped(id);
  const note = text(handover.sender_note);
  const when =
    serverDateLabel(handover.created_at, true) + (note === '' ? '' : T.NOTE_SEPARATOR + note);
  const fields = methodAmountFields(
    'data-handover-received',
    (key) => handoverMember(id, key),
    draft.received,
    (key) => `drawerHandover.${handoverMember(id, key)}`,
  );
  return html`
    <div class="drawer-handover">
      <div class="drawer-handover-head">
        <strong>${T.INCOMING_FROM}${text(handover.from_name) || T.NO_NAME}</strong>
        <span>${moneyText(handover.total_counted)}</span>
      </div>
      <div class="muted drawer-line">${when}</div>
      <div class="muted drawer-line">${T.INCOMING_COUNTED}${senderCount(handover.counted)}</div>
      <div class="drawer-methods">${fields}</div>
      <label class="drawer-note">
        ${T.RECEIVER_NOTE}
        <input
          autocomplete="off"
          data-handover-note="${id}"
          data-draft="drawerHandover.${handoverMember(id, 'note')}"
          value="${draft.note}"
        >
      </label>
      <div class="drawer-form-actions">
        <button type="button" class="primary" data-confirm-handover="${id}">
          ${icon('check', 16)}${T.CONFIRM_HANDOVER}
        </button>
      </div>
    </div>
  `;
}

function incomingPart(panel) {
  const incoming = panel.online ? listOf(panel.drawer.data?.pending_incoming).filter(isRecord) : [];
  const content =
    incoming.length === 0
      ? html``
      : html`
          <div class="drawer-incoming">
            <h3>${T.INCOMING_HEADING}</h3>
            ${incoming.map((handover) => handoverCard(panel, handover))}
          </div>
        `;
  if (panel.stateOf('drawer.receive') === 'active' && incoming.length === 0) return null;
  return renderControl(panel, 'drawer.receive', content, T.GATE_RECEIVE);
}

function recentRow(drawer) {
  const diff = Number(drawer.total_diff);
  const receiver = text(drawer.receiver_name);
  const times =
    T.RECENT_OPENED +
    serverDateLabel(drawer.opened_at, true) +
    T.RECENT_CLOSED +
    serverDateLabel(drawer.closed_at, true);
  const receiverLine =
    receiver === ''
      ? null
      : html`<div class="muted drawer-line">${T.RECENT_RECEIVER}${receiver}</div>`;
  return html`
    <div class="drawer-recent-row">
      <div class="drawer-handover-head">
        <strong>${T.ID_PREFIX}${codeText(drawer.id)}</strong>
        <span class="pill">${drawerStatusLabel(drawer.status)}</span>
      </div>
      <div class="muted drawer-line">${times}</div>
      <div class="drawer-recent-total">
        <span>${T.RECENT_EXPECTED}</span>
        <span>${moneyText(drawer.total_expected)}</span>
      </div>
      <div class="drawer-recent-total">
        <span>${T.RECENT_COUNTED}</span>
        <span>${moneyText(drawer.total_counted)}</span>
      </div>
      <div class="drawer-recent-total${diff < 0 ? ' is-negative' : ''}">
        <span>${T.RECENT_DIFF}</span>
        <span>${moneyText(drawer.total_diff)}</span>
      </div>
      ${receiverLine}
    </div>
  `;
}

function recentPart(panel) {
  const recent = panel.online ? listOf(panel.drawer.data?.recent).filter(isRecord) : [];
  if (recent.length === 0) return null;
  return html`
    <div class="drawer-recent-block">
      <h3>${T.RECENT_HEADING}</h3>
      <div class="drawer-recent">${recent.map(recentRow)}</div>
    </div>
  `;
}

function openingPart(panel, drawer) {
  if (!panel.online) return lockedNotice(L.DRAWER_OPEN_LABEL, L.DRAWER_OPEN_OFFLINE);
  if (drawer && drawer.status !== 'closed') return null;
  const off = panel.busy ? raw(' disabled') : null;
  return renderControl(
    panel,
    'drawer.open',
    html`
      <div class="drawer-form-actions">
        <button type="button" class="primary" id="panel-open-drawer"${off}>
          ${icon('lock', 18)}
          ${T.GATE_OPEN}
        </button>
      </div>
    `,
    T.GATE_OPEN,
  );
}

export function renderDrawerView(feature) {
  const panel = feature.panel;
  const drawer = panel.online && isRecord(feature.current) ? feature.current : null;
  const body = html`${statusPart(panel, drawer)}${closingPart(panel, drawer)}${incomingPart(panel)}${recentPart(panel)}${openingPart(panel, drawer)}`;
  return renderCard(panel, 'drawer', L.DRAWER_TITLE, body, {
    subtitle: drawer ? openDrawerLabel(drawer) || null : null,
  });
}
