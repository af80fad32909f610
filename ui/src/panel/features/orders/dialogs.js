// The open orders' dialogs: discount, settlement, removal, staff assignment and pager. Each reads
// its draft (begun by the action that opens it) and the order the draft holds; each field names
// the draft member it keeps (`data-draft`). Order values (names, amounts, staff)
// pass through `html` like every server value. Every draft goes with its dialog.

import { html } from '../../../core/html.js';
import { formatDecimal } from '../../../core/format.js';
import * as T from '../../../core/texts/panel_lists.js';
import { moneyText } from '../../shared/format.js';
import { modalFrame } from '../../shared/dialog_frame.js';
import { METHOD_LABELS } from '../../shared/order_labels.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import { amountOf, chargeRows, lineAmount } from './card_parts.js';
import { existingDiscount } from './checks.js';
import { settlePayable } from './settle.js';

const disabledWhen = (condition) => (condition ? 'disabled' : '');

// The line a draft addresses, or null for the whole order.
export function draftLine(draft) {
  const index = Number(draft?.itemIndex);
  if (!Number.isInteger(index) || index < 0) return null;
  const line = listOf(draft.order?.items)[index];
  return isRecord(line) ? line : null;
}

export const discountPlaceholder = (type) =>
  type === 'amount' ? T.DISCOUNT_PLACEHOLDER_AMOUNT : T.DISCOUNT_PLACEHOLDER_PERCENT;

function discountDialog(orders, draft) {
  const panel = orders.panel;
  const line = draftLine(draft);
  const title = line
    ? T.DISCOUNT_LINE_PREFIX +
      text(line.name) +
      T.DISCOUNT_LINE_MIDDLE +
      moneyText(lineAmount(line)) +
      T.CLOSE_PAREN
    : T.DISCOUNT_ORDER_TITLE;
  const amount = draft.type === 'amount';
  const busy = disabledWhen(panel.busy === true);
  const actions = [
    html`
      <button type="button" class="primary" id="panel-apply-discount" ${busy}>
        ${T.DISCOUNT_APPLY}
      </button>
    `,
  ];
  // The removal is offered for the discount the order or the line already has.
  if (existingDiscount(draft.order, Number(draft.itemIndex))) {
    actions.push(html`
      <button type="button" class="danger" id="panel-remove-discount" ${busy}>
        ${T.DISCOUNT_REMOVE}
      </button>
    `);
  }
  return modalFrame({
    title,
    content: html`
      <label>
        ${T.DISCOUNT_TYPE}
        <select id="panel-discount-type" data-draft="discount.type">
          <option value="percent" ${amount ? '' : 'selected'}>${T.DISCOUNT_TYPE_PERCENT}</option>
          <option value="amount" ${amount ? 'selected' : ''}>${T.DISCOUNT_TYPE_AMOUNT}</option>
        </select>
      </label>
      <label>
        ${T.DISCOUNT_VALUE}
        <input
          id="panel-discount-value"
          data-draft="discount.value"
          data-dialog-start
          inputmode="decimal"
          autocomplete="off"
          placeholder="${discountPlaceholder(draft.type)}"
          value="${text(draft.value)}"
        >
      </label>
    `,
    actions,
  });
}

const field = (label, id, member, value) => html`
  <label>
    ${label}
    <input
      id="${id}"
      data-draft="settle.${member}"
      inputmode="numeric"
      autocomplete="off"
      value="${text(value)}"
    >
  </label>
`;

function settleDialog(orders, draft) {
  const panel = orders.panel;
  const order = isRecord(draft.order) ? draft.order : {};
  const charges = chargeRows(panel, order);
  const amount = charges
    ? html`
        ${charges}
        <div class="order-grand-total">
          <span>${T.SETTLE_AMOUNT}</span>
          <strong>${moneyText(order.total_price)}</strong>
        </div>
      `
    : html`<p class="muted">${T.SETTLE_AMOUNT_PREFIX}${moneyText(order.total_price)}</p>`;
  const payable = moneyText(settlePayable(orders));
  const credit =
    amountOf(draft.credit) > 0
      ? html`
          <p class="credit-line">
            ${T.SETTLE_CREDIT_PREFIX}${moneyText(draft.credit)}${T.SETTLE_CREDIT_MIDDLE}${payable}
          </p>
        `
      : null;
  const methods = panel.online
    ? ['cash', 'card', 'transfer', 'mixed']
    : ['cash', 'card', 'transfer'];
  const options = methods.map(
    (key) =>
      html`<option value="${key}" ${draft.method === key ? 'selected' : ''}>${METHOD_LABELS[key]}</option>`,
  );
  const parts =
    draft.method === 'mixed'
      ? html`
          <div class="form-row">
            ${field(T.SETTLE_FIELD_CASH, 'panel-settle-cash', 'cash', draft.cash)}
            ${field(T.SETTLE_FIELD_CARD, 'panel-settle-card', 'card', draft.card)}
            ${field(T.SETTLE_FIELD_TRANSFER, 'panel-settle-transfer', 'transfer', draft.transfer)}
          </div>
        `
      : null;
  return modalFrame({
    title: T.SETTLE_TITLE_PREFIX + panel.word('order'),
    content: html`
      ${amount}
      ${credit}
      <label>
        ${T.SETTLE_METHOD}
        <select id="panel-settle-method" data-draft="settle.method">${options}</select>
      </label>
      ${parts}
    `,
    actions: [
      html`
        <button
          type="button"
          class="primary"
          id="panel-submit-settle"
          ${disabledWhen(panel.busy === true || draft.creditLoading === true)}
        >
          ${T.SETTLE_SUBMIT}
        </button>
      `,
    ],
  });
}

function trashQuantity(draft, line) {
  return html`
    <div class="qty-ctrl trash-qty">
      <button type="button" class="icon-btn" data-trash-qty="-1">${T.TRASH_LESS}</button>
      <strong>${formatDecimal(amountOf(draft.qty))}</strong>
      <span class="muted">${T.TRASH_OF}${formatDecimal(amountOf(line.qty))}</span>
      <button type="button" class="icon-btn" data-trash-qty="1">${T.TRASH_MORE}</button>
    </div>
  `;
}

// A settled order's removal refunds the customer to a card: its number and its holder.
function refundFields(draft) {
  return html`
    <p class="muted">${T.TRASH_SETTLED_NOTE}</p>
    <label>
      ${T.TRASH_CARD}
      <input
        id="panel-trash-card"
        data-draft="trash.cardNumber"
        inputmode="numeric"
        maxlength="19"
        autocomplete="off"
        value="${text(draft.cardNumber)}"
      >
    </label>
    <div class="form-row">
      <label>
        ${T.TRASH_FIRST}
        <input
          id="panel-trash-first"
          data-draft="trash.cardFirst"
          maxlength="80"
          autocomplete="off"
          value="${text(draft.cardFirst)}"
        >
      </label>
      <label>
        ${T.TRASH_LAST}
        <input
          id="panel-trash-last"
          data-draft="trash.cardLast"
          maxlength="80"
          autocomplete="off"
          value="${text(draft.cardLast)}"
        >
      </label>
    </div>
  `;
}

function trashDialog(orders, draft) {
  const panel = orders.panel;
  const order = isRecord(draft.order) ? draft.order : {};
  const line = draftLine(draft);
  const settled = order.settled === true;
  const title = line
    ? T.TRASH_LINE_PREFIX + text(line.name) + T.TRASH_LINE_SUFFIX
    : T.TRASH_ORDER_PREFIX + panel.word('order');
  const required = !line || settled || line.prepared === true;
  return modalFrame({
    title,
    content: html`
      ${line ? trashQuantity(draft, line) : null}
      <label>
        ${T.TRASH_REASON}${required ? T.TRASH_REQUIRED : T.TRASH_OPTIONAL}
        <textarea id="panel-trash-reason" data-draft="trash.reason" rows="3" maxlength="300">${text(draft.reason)}</textarea>
      </label>
      ${settled ? refundFields(draft) : null}
    `,
    actions: [
      html`
        <button
          type="button"
          class="danger"
          id="panel-submit-trash"
          ${disabledWhen(panel.busy === true)}
        >
          ${T.TRASH_SUBMIT}
        </button>
      `,
    ],
  });
}

function staffOption(member, draft) {
  const role = text(member.role) === '' ? '' : ` (${text(member.role)})`;
  const checked = Number(member.id) === Number(draft.selected) ? 'checked' : '';
  return html`
    <label class="staff-option">
      <input type="radio" name="panel-staff" value="${text(member.id)}" ${checked}>
      <span>${text(member.name)}${role}</span>
    </label>
  `;
}

function assignDialog(orders, draft) {
  const panel = orders.panel;
  const staff = listOf(draft.staff).filter(isRecord);
  let content;
  if (draft.loading === true) {
    content = html`<p class="muted">${T.ASSIGN_LOADING}</p>`;
  } else if (staff.length === 0) {
    content = html`
      <p class="muted">${T.ASSIGN_NONE_PREFIX}${panel.word('order')}${T.ASSIGN_NONE_SUFFIX}</p>
    `;
  } else {
    const options = staff.map((member) => staffOption(member, draft));
    content = html`<div class="staff-list">${options}</div>`;
  }
  const blocked = panel.busy === true || draft.loading === true || staff.length === 0;
  return modalFrame({
    title: T.ASSIGN_TITLE,
    content,
    actions: [
      html`
        <button type="button" class="primary" id="panel-submit-assign" ${disabledWhen(blocked)}>
          ${T.ASSIGN_SUBMIT}
        </button>
      `,
    ],
  });
}

function pagerDialog(orders, draft) {
  return modalFrame({
    title: T.PAGER_TITLE,
    content: html`
      <p class="muted">${T.PAGER_HINT}</p>
      <label>
        ${T.PAGER_FIELD}
        <input
          id="panel-pager-value"
          data-draft="pager.value"
          inputmode="numeric"
          maxlength="2"
          autocomplete="off"
          placeholder="${T.PAGER_PLACEHOLDER}"
          value="${text(draft.value)}"
        >
      </label>
    `,
    actions: [
      html`
        <button
          type="button"
          class="primary"
          id="panel-submit-pager"
          ${disabledWhen(orders.panel.busy === true)}
        >
          ${T.PAGER_SUBMIT}
        </button>
      `,
    ],
  });
}

// The open orders' dialogs by their modal key, each with its draft in the feature's state;
// every draft is dropped as its dialog closes.
export const ORDER_DIALOGS = [
  {
    key: 'discount',
    draft: (orders) => orders.discountDraft,
    draw: discountDialog,
    clear: (orders) => {
      orders.discountDraft = null;
    },
  },
  {
    key: 'settle',
    draft: (orders) => orders.settleDraft,
    draw: settleDialog,
    clear: (orders) => {
      orders.settleDraft = null;
    },
  },
  {
    key: 'trash',
    draft: (orders) => orders.trashDraft,
    draw: trashDialog,
    clear: (orders) => {
      orders.trashDraft = null;
    },
  },
  {
    key: 'assign',
    draft: (orders) => orders.assignDraft,
    draw: assignDialog,
    clear: (orders) => {
      orders.assignDraft = null;
    },
  },
  {
    key: 'pager',
    draft: (orders) => orders.pagerDraft,
    draw: pagerDialog,
    clear: (orders) => {
      orders.pagerDraft = null;
    },
  },
];
