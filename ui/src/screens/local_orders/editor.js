// The order editor of the local orders tab: menu items picked into lines, the table or pager
// number and the note, then the order recorded (its receipt printed at once) or, while an order
// of today is being edited, its items saved. The editor's content is the session's `order`
// draft (its lines, the table, the note, the order being edited and the line form's fields), so
// it survives tab changes and redraws, and a refused command leaves it as it was for the
// cashier to correct.

import { uiState } from '../../app/state.js';
import { html, raw } from '../../core/html.js';
import { commands } from '../../core/commands.js';
import { asciiDigits, codeText } from '../../core/digits.js';
import { formatDecimal, formatMoney } from '../../core/format.js';
import { lineAmount } from '../../invoice/lines.js';
import { icon } from '../../core/icons.js';
import { quantityRefusal, readQuantity } from '../../core/reading.js';
import { TYPED_TEXT, typedFieldsRefusal } from '../../core/typed_text.js';
import { reportError } from '../../core/errors.js';
import { pressOnEnter, submitOncePerClickSeries } from '../../core/forms.js';
import { printDocumentReceipt } from '../../print/receipt_print.js';
import { declareDraft, resetDraft } from '../../app/drafts.js';
import { sendDrafts, sendOnItsWay } from '../../app/sends.js';
import {
  bindKeptApart,
  entryFigures,
  keptApartLines,
  linesFigure,
} from '../../app/kept_apart_view.js';
import { SEND_WAITS } from '../../core/texts/sends.js';
import * as T from '../../core/texts/local_orders.js';
import { blockedNotice } from '../local_tabs/gating.js';

// `editing` is the client id of the order of today whose items are being changed, or null, and
// `opened` that order's number, version and the part of its total its lines do not explain (a
// discount given elsewhere, kept off the total of the edited lines) ({number, revision, kept}) as
// the edit began; `held` is the
// new order the cashier was building when the edit began ({lines, table, note}), put aside until
// the edit ends, or null.
const order = declareDraft('order', {
  menu_item: '',
  qty: T.QTY_INITIAL,
  table: '',
  note: '',
  lines: [],
  editing: null,
  opened: null,
  held: null,
});

function activeMenuItems() {
  return (Array.isArray(uiState.menu) ? uiState.menu : []).filter(
    (item) => item && item.is_active === true,
  );
}

// Each line counts by the one rule every total and receipt adds up (lineAmount), the discount an
// order line of an edited order may carry included (the editor itself gives none).
export function orderTotal(lines) {
  return lines.reduce((sum, line) => sum + lineAmount(line), 0);
}

// The total the editor shows: an edited order's keeps the discount its lines do not explain, as
// the saved order will.
function editedTotal(lines, editing) {
  const kept = editing ? Number(order.opened?.kept) || 0 : 0;
  return Math.max(0, orderTotal(lines) - kept);
}

const disabledIf = (condition) => (condition ? raw(' disabled') : null);

// The submit button stays pressable while the editor's last send is on its way, even over an
// emptied editor: a press then (the button, or Enter in the table or the note, which presses it)
// is told it waits, where a disabled button would take it without a word.
function submitState(lines) {
  if (sendOnItsWay(order)) return raw(' aria-busy="true"');
  return disabledIf(lines.length === 0 || uiState.busy);
}

function lineRows(lines) {
  if (lines.length === 0) {
    return html`<tr><td colspan="4" class="empty">${T.NO_LINES}</td></tr>`;
  }
  return lines.map(
    (line, index) =>
      html`
        <tr>
          <td>${line.name}</td>
          <td>${formatDecimal(line.qty)}</td>
          <td>${formatMoney(lineAmount(line))}</td>
          <td>
            <button type="button" class="icon-btn" data-remove-order-line="${index}" title="${T.REMOVE_LINE}">${icon('close', 16)}</button>
          </td>
        </tr>
      `,
  );
}

function editorBody(editing) {
  const items = activeMenuItems();
  if (items.length === 0) return blockedNotice(T.NO_MENU);
  const lines = order.lines;
  const picked = String(order.menu_item);
  const chosen = items.some((item) => String(item.id) === picked);
  // Until the cashier picks an item the select shows that none is picked: a browser's select
  // falls back to its first option, which nobody chose, and a second press of the add button
  // would add it.
  const none = html`<option value="" disabled${chosen ? null : raw(' selected')}>${T.PICK_ITEM}</option>`;
  const options = items.map(
    (item) =>
      html`<option value="${item.id}"${String(item.id) === picked ? raw(' selected') : null}>${item.name}</option>`,
  );
  const submitText = editing ? T.SAVE_EDIT : T.SUBMIT_ORDER;
  const cancel = editing
    ? html`<button type="button" class="ghost" id="cancel-order-edit">${T.CANCEL_EDIT}</button>`
    : null;
  return html`
    <form id="order-line-form" class="line-form" novalidate>
      <label>
        ${T.MENU_ITEM}
        <select id="order-menu-item" name="menu_item" data-draft="order.menu_item">${none}${options}</select>
      </label>
      <label>
        ${T.QTY}
        <input
          id="order-qty"
          name="qty"
          inputmode="decimal"
          autocomplete="off"
          data-draft="order.qty"
          value="${order.qty}"
        >
      </label>
      <button type="submit" class="secondary">${T.ADD_LINE}</button>
    </form>
    <div class="table-wrap">
      <table class="lines">
        <thead>
          <tr>
            <th>${T.HEAD_ITEM}</th>
            <th>${T.QTY}</th>
            <th>${T.HEAD_AMOUNT}</th>
            <th>
            </th>
          </tr>
        </thead>
        <tbody>${lineRows(lines)}</tbody>
      </table>
    </div>
    <div class="total-row">
      <span>${T.ORDER_TOTAL}</span>
      <strong>${formatMoney(editedTotal(lines, editing))}</strong>
    </div>
    <div class="form-grid">
      <label>
        ${T.TABLE_LABEL}
        <input
          id="order-table"
          autocomplete="off"
          data-draft="order.table"
          value="${order.table}"
        >
      </label>
      <label>
        ${T.NOTE_LABEL}
        <input
          id="order-note"
          autocomplete="off"
          data-draft="order.note"
          value="${order.note}"
        >
      </label>
    </div>
    <div class="actions">
      <button type="button" class="primary" id="submit-order"${submitState(lines)}>${icon('check', 18)} ${submitText}</button>
      ${cancel}
    </div>
    ${keptApartLines('order')}
  `;
}

export function orderEditor() {
  const editing = order.editing !== null;
  return html`
    <section class="card">
      <div class="card-head">
        <h2>${editing ? `${T.EDIT_HEADING} ${codeText(order.opened?.number ?? '')}` : T.NEW_HEADING}</h2>
      </div>
      ${editorBody(editing)}
    </section>
  `;
}

// The edit ends (saved or cancelled): the new order put aside when it began comes back, after
// whatever was added to the editor since.
function endEdit() {
  resetDraft(order, 'editing', 'opened');
  const held = order.held;
  if (held === null) return;
  resetDraft(order, 'held');
  order.lines = [...held.lines, ...order.lines];
  if (order.table === '') order.table = held.table;
  if (order.note === '') order.note = held.note;
}

function cancelEdit() {
  order.lines = [];
  resetDraft(order, 'table', 'note', 'menu_item', 'qty');
  endEdit();
}

function addLine(form, actions) {
  const pickedText = form.elements.namedItem('menu_item')?.value ?? '';
  if (pickedText === '') {
    form.elements.namedItem('menu_item')?.focus();
    actions.toast(T.PICK_ITEM_FIRST, 'error');
    return;
  }
  const picked = Number(pickedText);
  const item = (Array.isArray(uiState.menu) ? uiState.menu : []).find(
    (candidate) => candidate && candidate.id === picked,
  );
  if (!item || item.is_active !== true) {
    actions.toast(T.ITEM_INACTIVE, 'error');
    return;
  }
  const qtyField = form.elements.namedItem('qty');
  const typed = qtyField ? qtyField.value : '';
  const refusal = quantityRefusal(typed);
  const qty = readQuantity(typed);
  if (refusal !== '' || !Number.isFinite(qty) || qty <= 0) {
    qtyField?.focus();
    actions.toast(refusal || T.QTY_INVALID, 'error');
    return;
  }
  order.lines = [...order.lines, { name: item.name, qty, unit_price: item.price, discount: 0 }];
  // The form starts again for the next item; the table and the note stay as typed.
  resetDraft(order, 'menu_item', 'qty');
  actions.rerender();
  document.getElementById('order-menu-item')?.focus();
}

// A new order's table and note the register would refuse are said here and nothing is sent; they
// stay typed. Gives whether the order may go.
function newOrderAllowed(actions) {
  const refusal = typedFieldsRefusal([
    { value: order.table, rule: TYPED_TEXT.orderTable, id: 'order-table' },
    { value: order.note, rule: TYPED_TEXT.orderNote, id: 'order-note' },
  ]);
  if (refusal === null) return true;
  document.getElementById(refusal.id)?.focus();
  actions.toast(refusal.text, 'error');
  return false;
}

// Records the editor's new order as it stands at the press: the editor is empty at once for the
// next order, which the cashier may type while this one is recorded and its receipt printed. A
// refused order comes back into the editor. The receipt is printed at once; a printer that
// fails leaves the order recorded and says so with the order's number, isolated so the sentence
// keeps its order around it. A table typed in Persian digits is recorded in ASCII digits. A
// refused order comes back to its own entry only (app/sends.js): never into an edit opened since.
async function placeOrder(actions) {
  const created = await sendDrafts(
    order,
    ['lines', 'table', 'note'],
    async (sent) => {
      uiState.busy = true;
      actions.rerender();
      try {
        return (await commands.createOrder(asciiDigits(sent.table), sent.lines, sent.note)) ?? {};
      } catch (error) {
        reportError(error, actions.toast);
        return null;
      }
    },
    { label: (sent) => entryFigures(linesFigure(sent.lines), sent.table, sent.note) },
  );
  if (!created) {
    await actions.refreshLedger().catch(() => {});
    return;
  }
  actions.rerender();
  const number = codeText(created.local_number ?? '');
  actions.toast(T.ORDER_PREFIX + number + T.ORDER_RECORDED_SUFFIX);
  try {
    await printDocumentReceipt(created.client_uuid);
  } catch {
    actions.toast(T.ORDER_PREFIX + number + T.ORDER_PRINT_FAILED_SUFFIX, 'error');
  }
  await refreshAfter(actions);
}

// Saves the items of the order being edited (only they can change; its table and note stay). The
// editor shows them while they are saved; once saved they go and the edit ends, with the lines
// added meanwhile kept. Only a save refused because the order changed since the edit began goes
// on from the newer order: any other refusal (the permit, the app's version, a price) leaves it on
// the version it opened, so that its next save is checked against that one.
async function saveEdit(actions) {
  const editing = order.editing;
  const revision = order.opened?.revision ?? null;
  const { table, note } = order;
  let refusal = null;
  const saved = await sendDrafts(
    order,
    ['lines'],
    async ({ lines }) => {
      uiState.busy = true;
      actions.rerender();
      try {
        await commands.updateOrder(editing, lines, revision);
        return true;
      } catch (error) {
        refusal = error;
        reportError(error, actions.toast);
        return false;
      }
    },
    {
      fresh: false,
      remainders: { lines: (now, sent) => now.filter((line) => !sent.includes(line)) },
    },
  );
  if (!saved) {
    // The ledger shows the order as the store holds it now; the editor keeps its lines as they
    // were.
    await actions.refreshLedger().catch(() => {});
    if (refusal?.reason === ORDER_CHANGED) rebaseEdit(editing);
    return;
  }
  if (order.table === table) resetDraft(order, 'table');
  if (order.note === note) resetDraft(order, 'note');
  if (order.editing === editing) endEdit();
  actions.toast(T.EDIT_SAVED);
  actions.rerender();
  await refreshAfter(actions);
}

async function refreshAfter(actions) {
  try {
    await actions.refreshLedger();
  } catch (error) {
    reportError(error, actions.toast);
  }
}

async function submitOrder(actions) {
  if (sendOnItsWay(order)) {
    actions.toast(SEND_WAITS, 'error');
    return;
  }
  if (uiState.busy || order.lines.length === 0) return;
  if (order.editing === null && !newOrderAllowed(actions)) return;
  try {
    if (order.editing !== null) await saveEdit(actions);
    else await placeOrder(actions);
  } finally {
    uiState.busy = false;
    actions.rerender();
  }
}

// The client id of the order open in the editor, or null.
export const orderInEditor = () => order.editing;

// The reason of the refusal of an edit whose order changed since the edit began.
const ORDER_CHANGED = 'order_changed';

// An order's lines as the editor holds them: as they were sold (price and discount).
const soldLines = (doc) =>
  (Array.isArray(doc?.lines) ? doc.lines : []).map((line) => ({
    name: line.name,
    qty: line.qty,
    unit_price: line.price,
    discount: Number(line.discount) || 0,
  }));

const sameLines = (a, b) =>
  a.length === b.length &&
  a.every(
    (line, i) =>
      line.name === b[i].name &&
      Number(line.qty) === Number(b[i].qty) &&
      Number(line.unit_price) === Number(b[i].unit_price) &&
      (Number(line.discount) || 0) === b[i].discount,
  );
// A save refused because the order changed since the edit began (a colleague's save, a change
// from the server) has been named to the cashier, and the ledger now shows the newer order: the
// edit goes on from that order, with the cashier's lines kept for them to redo on it.
function rebaseEdit(editing) {
  if (editing === null || order.editing !== editing) return;
  const documents = Array.isArray(uiState.today?.documents) ? uiState.today.documents : [];
  const today = documents.find((doc) => doc && doc.client_uuid === editing);
  if (today && typeof today.revision === 'string') order.opened = openedOf(today);
}

// An order as its edit begins: its number, version and what its lines do not explain of the total
// its row shows.
function openedOf(today) {
  const lines = orderTotal(soldLines(today));
  const kept = Number.isSafeInteger(today.total) && today.total < lines ? lines - today.total : 0;
  return { number: today.local_number ?? '', revision: today.revision ?? null, kept };
}

// Takes one of today's orders into the editor; only its items can be changed. Its lines come as
// they were sold (price and discount): the native side keeps a line the cashier leaves as it is
// at that price, and prices only new lines from the menu. The order already open stays as it is;
// an edit of another order holding unsaved changes is never dropped: the press is refused,
// naming it.
export function startEdit(clientUuid, actions) {
  const documents = Array.isArray(uiState.today?.documents) ? uiState.today.documents : [];
  const today = documents.find((doc) => doc && doc.client_uuid === clientUuid);
  if (!today || order.editing === clientUuid) return;
  // Lines the register does not hold are never edited over: the edit would drop them.
  if (today.lines_missing === true) {
    actions.toast(T.LINES_MISSING, 'error');
    return;
  }
  if (order.editing !== null) {
    const open = documents.find((doc) => doc && doc.client_uuid === order.editing);
    if (!open || !sameLines(order.lines, soldLines(open))) {
      const number = codeText(open?.local_number ?? '');
      actions.toast(T.EDIT_UNSAVED_PREFIX + number + T.EDIT_UNSAVED_SUFFIX, 'error');
      return;
    }
  }
  // A new order being built is put aside, not thrown away: it comes back when the edit ends.
  const holds =
    order.editing === null && (order.lines.length > 0 || order.table !== '' || order.note !== '');
  if (holds) order.held = { lines: order.lines, table: order.table, note: order.note };
  order.editing = clientUuid;
  order.opened = openedOf(today);
  resetDraft(order, 'table', 'note');
  order.lines = soldLines(today);
  actions.rerender();
  if (holds) actions.toast(T.NEW_ORDER_HELD);
}

export function bindOrderEditor(root, actions) {
  const lineForm = root.querySelector('#order-line-form');
  lineForm?.addEventListener('submit', (event) => {
    event.preventDefault();
    addLine(event.currentTarget, actions);
  });
  submitOncePerClickSeries(lineForm);
  for (const button of root.querySelectorAll('[data-remove-order-line]')) {
    button.addEventListener('click', () => {
      const index = Number(button.getAttribute('data-remove-order-line'));
      order.lines = order.lines.filter((_, i) => i !== index);
      actions.rerender();
    });
  }
  const submit = root.querySelector('#submit-order');
  submit?.addEventListener('click', () => {
    submitOrder(actions);
  });
  // The table and the note are the order's last fields: Enter there places the order.
  pressOnEnter([root.querySelector('#order-table'), root.querySelector('#order-note')], submit);
  root.querySelector('#cancel-order-edit')?.addEventListener('click', () => {
    cancelEdit();
    actions.rerender();
  });
  bindKeptApart(root, actions.rerender);
}
