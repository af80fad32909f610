// The drawer detail dialog ("acc-drawer-detail") of the drawer overview: the drawer's times, its
// expected amounts, the sender's count and difference per payment method, its handover with the
// receiver's count and the notes, the block the user may act on (the receiver's confirmation, a
// manager's reassignment or review note) and the settlements booked to the drawer. Drawn from
// the overview's `detail` and its `draft`, which outlives the dialog.

import { html } from '../../../../core/html.js';
import { PAYMENT_METHODS } from '../../../../core/defaults.js';
import { persianDigits } from '../../../../core/digits.js';
import { serverDateLabel } from '../../../../core/dates.js';
import * as T from '../../../../core/texts/accounting_activity.js';
import { drawerStatusLabel, handoverStatusLabel } from '../../drawer/view.js';
import { METHOD_LABELS } from '../../../shared/order_labels.js';
import {
  number,
  recordOf,
  accActions,
  accCloseButton,
  accField,
  accMoney,
  accSaveButton,
} from '../shared.js';
import { detailHandover, isPendingReceiver, reassignReceivers } from './actions.js';
import { isRecord, listOf, text } from '../../../../core/values.js';
import { dialogCard } from '../../../shared/dialog_frame.js';

const labelIn = (table, key) => (Object.hasOwn(table, text(key)) ? table[text(key)] : text(key));
// Markup (or a function building it) only when the condition holds.
const when = (condition, markup) => {
  if (!condition) return null;
  return typeof markup === 'function' ? markup() : markup;
};

function row(label, value, mark = '') {
  return html`
    <div class="acc-drow">
      <span>${label}</span>
      <strong class="${mark}">${value}</strong>
    </div>
  `;
}

// A group of one row per payment method.
function methodGroup(title, amounts) {
  const values = recordOf(amounts);
  return html`
    <div class="acc-summary-group">
      <h4>${title}</h4>
      ${PAYMENT_METHODS.map((method) => row(method.label, accMoney(values[method.key])))}
    </div>
  `;
}

// Each method's label and amount, joined by "، ".
function methodAmounts(amounts) {
  const values = recordOf(amounts);
  return PAYMENT_METHODS.map(
    (method) => method.label + T.LABEL_JOIN + accMoney(values[method.key]),
  ).join(T.COMMA_JOIN);
}

function handoverBlock(handover) {
  const id = text(handover.id);
  const received = recordOf(handover.received);
  const hasReceived = PAYMENT_METHODS.some((method) => Object.hasOwn(received, method.key));
  const diff = number(handover.total_received_diff);
  const notes = [
    [T.SENDER_NOTE, text(handover.sender_note)],
    [T.RECEIVER_NOTE, text(handover.receiver_note)],
    [T.MANAGER_NOTE, text(handover.manager_note)],
  ].filter(([, note]) => note !== '');
  const counted = html`
    ${row(T.RECEIVER_COUNT, methodAmounts(received))}
    ${row(T.RECEIVER_DIFF, accMoney(diff), diff === 0 ? 'good' : 'bad')}
  `;
  return html`
    <h4 class="acc-block-title">
      ${T.HANDOVER_PREFIX}${persianDigits(id)}${T.DASH_JOIN}${handoverStatusLabel(handover.status)}
    </h4>
    <div class="acc-details">
      ${row(T.HANDOVER_FROM, text(handover.from_name))}
      ${row(T.HANDOVER_TO, text(handover.to_name) || T.NONE)}
      ${when(hasReceived, counted)}
      ${notes.map(([label, note]) => html`<p class="acc-details-item">${label}${note}</p>`)}
    </div>
  `;
}

function confirmBlock(cash, draft) {
  const fields = PAYMENT_METHODS.map(
    (method) => html`
      <label class="acc-field">
        <span>${method.label}</span>
        <input
          type="text"
          inputmode="numeric"
          autocomplete="off"
          data-acc-drawer-received="${method.key}"
          data-draft="accDrawerDetail.${method.key}"
          value="${text(draft[method.key])}"
        >
      </label>
    `,
  );
  return html`
    <h4 class="acc-block-title">${T.CONFIRM_TITLE}</h4>
    <div class="acc-three">${fields}</div>
    <div class="acc-filters acc-drawer-action">
      ${accField(T.RECEIVER_NOTE_FIELD, 'acc-drawer-receiver-note', draft.receiverNote, '', html`data-draft="accDrawerDetail.receiverNote"`)}
      ${accSaveButton(cash.panel, 'acc-drawer-confirm', T.CONFIRM_BUTTON)}
    </div>
  `;
}

// An empty choice says why: the receivers could not be read, or nobody but the sender is there.
function reassignBlock(cash, draft, handover) {
  const chosen = text(draft.reassignTo);
  const options = reassignReceivers(cash, handover).map((receiver) => {
    const id = text(receiver.id);
    return html`<option value="${id}" ${id === chosen ? 'selected' : ''}>${text(receiver.name)}</option>`;
  });
  let why = null;
  if (options.length === 0) {
    why = cash.receivers === null ? T.REASSIGN_UNREAD : T.REASSIGN_NOBODY;
  }
  return html`
    <h4 class="acc-block-title">${T.REASSIGN_TITLE}</h4>
    ${why === null ? null : html`<p class="muted acc-reassign-why">${why}</p>`}
    <div class="acc-filters">
      <label class="acc-field">
        <span>${T.REASSIGN_FIELD}</span>
        <select id="acc-drawer-reassign" data-draft="accDrawerDetail.reassignTo">
          <option value="0">${T.REASSIGN_NONE}</option>
          ${options}
        </select>
      </label>
      ${accSaveButton(cash.panel, 'acc-drawer-reassign-save', T.REASSIGN_BUTTON)}
    </div>
  `;
}

function resolveBlock(cash, draft) {
  return html`
    <h4 class="acc-block-title">${T.RESOLVE_TITLE}</h4>
    <div class="acc-filters acc-drawer-action">
      <label class="acc-field">
        <textarea id="acc-drawer-manager-note" rows="2" data-draft="accDrawerDetail.managerNote">${text(draft.managerNote)}</textarea>
      </label>
      ${accSaveButton(cash.panel, 'acc-drawer-resolve', T.RESOLVE_BUTTON)}
    </div>
  `;
}

// A settlement's method: for "mixed" each method's amount, else its label (or the raw method).
function settlementMethod(order) {
  if (order.method === 'mixed') return methodAmounts(order.details);
  return labelIn(METHOD_LABELS, order.method);
}

function ordersBlock(cash, orders) {
  const title = html`
    <h4 class="acc-block-title">
      ${T.ORDERS_PREFIX}${persianDigits(String(orders.length))}${T.CLOSE_PAREN}
    </h4>
  `;
  if (orders.length === 0) return html`${title}<div class="acc-empty">${T.ORDERS_NONE}</div>`;
  const rows = orders.map(
    (order) => html`
      <tr>
        <td>${T.ID_PREFIX}${persianDigits(text(order.id))}</td>
        <td>${accMoney(order.total_price)}</td>
        <td>${settlementMethod(order)}</td>
        <td>${serverDateLabel(order.settled_at, true)}</td>
      </tr>
    `,
  );
  return html`
    ${title}
    <div class="table-wrap">
      <table class="lines acc-table">
        <thead>
          <tr>
            <th>${cash.panel.word('order')}</th>
            <th>${T.COL_AMOUNT}</th>
            <th>${T.COL_METHOD}</th>
            <th>${T.COL_TIME}</th>
          </tr>
        </thead>
        <tbody>${rows}</tbody>
      </table>
    </div>
  `;
}

function drawerDetailDialog(cash, draft) {
  const answer = cash.detail;
  if (!isRecord(answer)) {
    return dialogCard({
      title: T.DETAIL_TITLE,
      wide: true,
      content: html`<div class="acc-empty">${T.LOADING}</div>${accActions(accCloseButton())}`,
    });
  }
  const drawer = recordOf(answer.drawer);
  const handover = detailHandover(cash);
  const pending = handover?.status === 'pending';
  const manager = cash.accounting.can('drawerReport');
  const times =
    drawerStatusLabel(drawer.status) +
    T.OPENED_MIDDLE +
    serverDateLabel(drawer.opened_at, true) +
    T.CLOSED_MIDDLE +
    serverDateLabel(drawer.closed_at, true);
  const orders = listOf(answer.orders).filter(isRecord);
  const content = html`
    <p class="acc-note acc-detail-head">${times}</p>
    <div class="acc-summary">
      ${methodGroup(T.GROUP_EXPECTED, drawer.expected)}
      ${methodGroup(T.GROUP_SENDER_COUNT, drawer.counted)}
      ${methodGroup(T.GROUP_SENDER_DIFF, drawer.diff)}
    </div>
    ${when(handover, () => handoverBlock(handover))}
    ${when(isPendingReceiver(cash, handover), () => confirmBlock(cash, draft))}
    ${when(pending && manager, () => reassignBlock(cash, draft, handover))}
    ${when(handover && !pending && manager, () => resolveBlock(cash, draft))}
    ${ordersBlock(cash, orders)}
    ${accActions(accCloseButton())}
  `;
  return dialogCard({
    title:
      T.DETAIL_TITLE_PREFIX +
      persianDigits(text(drawer.id)) +
      T.DASH_JOIN +
      text(drawer.holder_name),
    wide: true,
    content,
  });
}

// The drawer overview's dialog for the panel's modal layer.
export const CASH_DIALOGS = [
  { key: 'acc-drawer-detail', draft: (cash) => cash.draft, draw: drawerDetailDialog },
];
