// Today's orders in the local orders tab, from today's ledger: each order with its state, lines
// and the actions still open to it (a new preparation status, an edit of its items, its
// receipt, its settlement with a payment method). Settled orders show only their receipt.

import { uiState } from '../../app/state.js';
import { html, raw } from '../../core/html.js';
import { commands } from '../../core/commands.js';
import { documentStateLabel, formatDecimal } from '../../core/format.js';
import { icon } from '../../core/icons.js';
import { reportError } from '../../core/errors.js';
import { printDocumentReceipt } from '../../print/receipt_print.js';
import { declareDraft, keyedMember } from '../../app/drafts.js';
import { sendDrafts } from '../../app/sends.js';
import * as T from '../../core/texts/local_orders.js';
import { LIST_SEPARATOR } from '../../core/texts/frame.js';
import { orderInEditor, startEdit } from './editor.js';

// The preparation order of an order's statuses; an order without one is "pending".
const STATUS_SEQUENCE = ['pending', 'confirmed', 'preparing', 'ready', 'completed'];

// What the cashier may pick: the native side refuses "pending" (an order starts there and never
// goes back), so it is not offered.
export const ORDER_STATUSES = Object.freeze([
  Object.freeze({ key: 'confirmed', label: T.STATUS_CONFIRMED }),
  Object.freeze({ key: 'preparing', label: T.STATUS_PREPARING }),
  Object.freeze({ key: 'ready', label: T.STATUS_READY }),
  Object.freeze({ key: 'completed', label: T.STATUS_COMPLETED }),
]);

export const SETTLE_METHODS = Object.freeze([
  Object.freeze({ key: 'cash', label: T.SETTLE_CASH }),
  Object.freeze({ key: 'card', label: T.SETTLE_CARD }),
  Object.freeze({ key: 'transfer', label: T.SETTLE_TRANSFER }),
]);

// Statuses whose order may still move on, and those whose items may still change.
const OPEN_STATUSES = ['', 'pending', 'confirmed', 'preparing', 'ready'];
const EDITABLE_STATUSES = ['', 'pending', 'confirmed'];

const statusOf = (order) => (typeof order.status === 'string' ? order.status : '');

// The status the select starts on: the one after the order's own.
export function nextStatus(status) {
  const at = STATUS_SEQUENCE.indexOf(status === '' ? 'pending' : status);
  return at >= 0 && at + 1 < STATUS_SEQUENCE.length ? STATUS_SEQUENCE[at + 1] : null;
}

export function todaysOrders() {
  const documents = Array.isArray(uiState.today?.documents) ? uiState.today.documents : [];
  return documents.filter((doc) => doc && doc.kind === 'order');
}

// The choices of an order row are drafts of that order: a redraw before the button is pressed
// (a toast, the poll, another order's action) keeps what the cashier chose.
// Each is keyed by the order's client id.
const statuses = declareDraft('orderStatus', {}, { keyed: true });
const methods = declareDraft('orderSettle', {}, { keyed: true });

function statusRow(order) {
  const next = keyedMember(statuses, order.client_uuid, nextStatus(statusOf(order)));
  const options = ORDER_STATUSES.map(
    (status) =>
      html`<option value="${status.key}"${status.key === next ? raw(' selected') : null}>${status.label}</option>`,
  );
  return html`
    <div class="order-status-row">
      <select data-order-status="${order.client_uuid}" data-draft="orderStatus.${order.client_uuid}">${options}</select>
      <button type="button" class="ghost" data-apply-order-status="${order.client_uuid}">
        ${icon('refresh', 14)}
        ${T.APPLY_STATUS}
      </button>
    </div>
  `;
}

// The order open in the editor is not settled under it: a settlement recorded now would leave
// the editor saving items over a settled order.
function settleControls(order) {
  if (order.client_uuid === orderInEditor()) {
    return html`<p class="muted editing-no-settle">${T.EDITING_NO_SETTLE}</p>`;
  }
  const method = keyedMember(methods, order.client_uuid, SETTLE_METHODS[0].key);
  return html`
    <select data-settle-method="${order.client_uuid}" data-draft="orderSettle.${order.client_uuid}" aria-label="${T.SETTLE_METHOD}">${SETTLE_METHODS.map((m) => html`<option value="${m.key}"${m.key === method ? raw(' selected') : null}>${m.label}</option>`)}</select>
    <button type="button" class="primary" data-settle-order="${order.client_uuid}" data-shown-total="${Number.isSafeInteger(order.total) ? order.total : ''}">
      ${icon('wallet', 14)}
      ${T.SETTLE}
    </button>
  `;
}

function orderActions(order, settled, editable) {
  const edit = editable
    ? html`
      <button type="button" class="ghost" data-edit-order="${order.client_uuid}">
        ${icon('refresh', 14)}
        ${T.EDIT_ITEMS}
      </button>
    `
    : null;
  return html`
    <div class="order-actions">
      ${edit}
      <button type="button" class="ghost" data-print="${order.client_uuid}">
        ${icon('receipt', 14)}
        ${T.PRINT}
      </button>
      ${settled ? null : settleControls(order)}
    </div>
  `;
}

function orderRow(order) {
  const status = statusOf(order);
  const settled = order.settled === true;
  const label = order.status_label ? order.status_label : documentStateLabel(order.state);
  const lines =
    Array.isArray(order.lines) && order.lines.length > 0
      ? html`<ul class="order-lines">${order.lines.map((line) => html`<li>${line.name} × ${formatDecimal(line.qty)}</li>`)}</ul>`
      : null;
  const pending =
    order.pending_settlement === true
      ? html`<p class="muted settlement-pending">${T.SETTLEMENT_PENDING}</p>`
      : null;
  // The lines and total above are the server's: the edit the cashier made never took effect.
  const refused =
    order.edit_refused === true ? html`<p class="edit-refused">${T.EDIT_REFUSED}</p>` : null;
  // The server changed the order while a change of this register's own waits, or sent its new
  // total without its lines.
  const server =
    typeof order.server_note === 'string' && order.server_note !== ''
      ? html`<p class="edit-refused server-note">${order.server_note}</p>`
      : null;
  // The cashier ended her edits herself, keeping the server's order: her own choice, told
  // plainly and not as a refusal.
  const ended =
    typeof order.ended_note === 'string' && order.ended_note !== ''
      ? html`<p class="edit-ended">${order.ended_note}</p>`
      : null;
  // An edit the server keeps answering "failed": what waits behind it, and the press that ends it.
  const stuck =
    typeof order.stuck_note === 'string' && order.stuck_note !== ''
      ? html`
          <p class="edit-refused stuck-note">${order.stuck_note}</p>
          <button type="button" class="ghost" data-keep-server-order="${order.client_uuid}">
            ${icon('refresh', 14)}
            ${T.KEEP_SERVER_ORDER}
          </button>
        `
      : null;
  // Settled here at the figure the server refused: what was taken, and what the server holds.
  const charged =
    typeof order.charged_note === 'string' && order.charged_note !== ''
      ? html`<p class="edit-refused charged-note">${order.charged_note}</p>`
      : null;
  const row = !settled && OPEN_STATUSES.includes(status) ? statusRow(order) : null;
  const editable = !settled && EDITABLE_STATUSES.includes(status);
  return html`
    <article class="order-row">
      <div class="order-row-head">
        <strong>${order.local_number}</strong>
        <span class="pill ${order.state}">${label}</span>
      </div>
      <div class="muted">
        ${order.time_label}
        ${LIST_SEPARATOR}
        ${order.total_label}
      </div>
      ${lines}
      ${refused}
      ${server}
      ${ended}
      ${stuck}
      ${charged}
      ${pending}
      ${row}
      ${orderActions(order, settled, editable)}
    </article>
  `;
}

export function orderList() {
  const orders = todaysOrders();
  const body =
    orders.length === 0
      ? html`<p class="muted">${T.NO_ORDERS}</p>`
      : html`<div class="order-list">${orders.map(orderRow)}</div>`;
  return html`<section class="card"><div class="card-head"><h2>${T.TODAY_HEADING}</h2></div>${body}</section>`;
}

// The value of the control named by `attribute` for one order, or null without one.
function controlValue(root, attribute, clientUuid) {
  const control = root.querySelector(`[${attribute}="${CSS.escape(clientUuid)}"]`);
  return control ? control.value : null;
}

// Runs one guarded order command, ends the order's choice in `draft` once it succeeded (unless
// the cashier chose anew meanwhile), then reloads the ledger and confirms with `done`. A refused
// command reloads the ledger too: what refused it (a total or status changed meanwhile) shows.
async function guarded(run, [draft, clientUuid], done, actions) {
  try {
    const ran = await sendDrafts(
      draft,
      [clientUuid],
      async () => {
        uiState.busy = true;
        actions.rerender();
        try {
          await run();
          return true;
        } catch (error) {
          reportError(error, actions.toast);
          return false;
        }
      },
      { fresh: false },
    );
    if (!ran) {
      await actions.refreshLedger().catch(() => {});
      return;
    }
    await actions.refreshLedger();
    actions.toast(done);
  } catch (error) {
    reportError(error, actions.toast);
    await actions.refreshLedger().catch(() => {});
  } finally {
    uiState.busy = false;
    actions.rerender();
  }
}

function applyStatus(root, clientUuid, actions) {
  const status = controlValue(root, 'data-order-status', clientUuid);
  if (!status || uiState.busy) return;
  guarded(
    () => commands.setOrderStatus(clientUuid, status),
    [statuses, clientUuid],
    T.STATUS_QUEUED,
    actions,
  );
}

// The settlement carries the total the row showed when it was pressed: a sync that changed the
// order a moment before has it refused, never settled at a total the cashier did not see.
function settle(root, clientUuid, actions, button) {
  if (uiState.busy) return;
  if (clientUuid === orderInEditor()) {
    actions.toast(T.EDITING_NO_SETTLE, 'error');
    return;
  }
  const method = controlValue(root, 'data-settle-method', clientUuid) || 'cash';
  const shownText = button?.getAttribute('data-shown-total') ?? '';
  const shown = shownText === '' ? NaN : Number(shownText);
  guarded(
    () => commands.settleOrder(clientUuid, method, Number.isFinite(shown) ? shown : undefined),
    [methods, clientUuid],
    T.SETTLED_LOCALLY,
    actions,
  );
}

// Ends the order's failed edit and the edits queued after it, keeping the server's order; what
// waited behind them goes next. The cashier is first asked, with what it gives up named.
function keepServerOrder(_root, clientUuid, actions) {
  if (uiState.busy) return;
  const order = todaysOrders().find((doc) => doc.client_uuid === clientUuid);
  const question = typeof order?.keep_question === 'string' ? order.keep_question : '';
  const dialog = document.createElement('dialog');
  dialog.className = 'status-dialog keep-server-order-dialog';
  dialog.innerHTML = html`
    <h2>${T.KEEP_SERVER_ORDER}</h2>
    <p class="keep-question">${question}</p>
    <div class="actions">
      <button type="button" class="secondary" id="keep-server-order-cancel">${T.CANCEL_EDIT}</button>
      <button type="button" class="danger" id="keep-server-order-confirm">${T.KEEP_SERVER_ORDER}</button>
    </div>
  `.text;
  document.body.append(dialog);
  dialog.addEventListener('close', () => dialog.remove());
  dialog.querySelector('#keep-server-order-cancel').addEventListener('click', () => dialog.close());
  dialog.querySelector('#keep-server-order-confirm').addEventListener('click', () => {
    dialog.close();
    guarded(
      () => commands.keepServerOrder(clientUuid),
      [methods, clientUuid],
      T.SERVER_ORDER_KEPT,
      actions,
    );
  });
  dialog.showModal();
}

async function reprint(clientUuid, actions) {
  try {
    await printDocumentReceipt(clientUuid);
    actions.toast(T.PRINT_SENT);
  } catch (error) {
    reportError(error, actions.toast);
  }
}

// Each button acts on the order named by its own attribute.
const HANDLERS = [
  ['data-apply-order-status', applyStatus],
  ['data-settle-order', settle],
  ['data-edit-order', (_root, uuid, actions) => startEdit(uuid, actions)],
  ['data-print', (_root, uuid, actions) => reprint(uuid, actions)],
  ['data-keep-server-order', keepServerOrder],
];

export function bindOrderList(root, actions) {
  const list = root.querySelector('.order-list');
  if (!list) return;
  for (const [attribute, handler] of HANDLERS) {
    for (const button of list.querySelectorAll(`button[${attribute}]`)) {
      button.addEventListener('click', () =>
        handler(list, button.getAttribute(attribute), actions, button),
      );
    }
  }
}
