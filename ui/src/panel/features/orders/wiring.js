// The events of the order cards and of the order dialogs. A card names its order by key and its
// buttons name only their action: one listener on each list of cards takes a press, reads the
// key of the card around the button, finds the order among the open orders and then the settled
// ones and hands it to the feature's action, and does nothing when the order has gone. The dialogs' fields write
// into their draft as the cashier types, without a redraw, so the caret stays where it is; the
// dialogs' buttons run the submitting actions, which redraw when they end.

import { requestRender, each, run } from '../../shared/dom.js';
import { discountPlaceholder, draftLine } from './dialogs.js';
import { lineIndexAt } from './card_parts.js';

// The index in the order's lines of the line whose row holds the tool; −1 (the whole order)
// outside a line.
function lineIndexOf(order, element) {
  const row = element.closest('li');
  if (!row || !row.parentElement) return -1;
  return lineIndexAt(order, [...row.parentElement.children].indexOf(row));
}

// Card buttons: [attribute, what the press does with the order, whether the page redraws after].
const CARD_ACTIONS = [
  ['data-settle', (orders, order) => orders.openSettle(order), true],
  ['data-send', (orders, order) => orders.openAssign(order), true],
  ['data-complete', (orders, order) => orders.completeDirect(order), true],
  ['data-send-new', (orders, order) => orders.sendNewItems(order), false],
  [
    'data-prepare',
    (orders, order, element) =>
      orders.setStatus(order, element.getAttribute('data-prepare') || 'ready'),
    false,
  ],
  ['data-pager', (orders, order) => orders.openPager(order), true],
  ['data-discount', (orders, order) => orders.openDiscount(order), true],
  [
    'data-item-discount',
    (orders, order, element) => orders.openDiscount(order, lineIndexOf(order, element)),
    true,
  ],
  ['data-edit', (orders, order) => orders.panel.order.edit(order), true],
  ['data-trash', (orders, order) => orders.openTrash(order), true],
  [
    'data-item-trash',
    (orders, order, element) => orders.openTrash(order, lineIndexOf(order, element)),
    true,
  ],
  // The receipt's printing shows its own failure.
  ['data-print-order', (orders, order) => orders.print(order), false],
];

// A press inside a list of cards: the card's button under it, if any, runs its action.
function pressCard(orders, root, event) {
  const button = event.target instanceof Element ? event.target.closest('button') : null;
  const card = button?.closest('[data-order-card]');
  if (!card) return;
  const action = CARD_ACTIONS.find(([attribute]) => button.hasAttribute(attribute));
  if (!action) return;
  const order = orders.find(card.getAttribute('data-order-card'));
  if (!order) return;
  const [, act, redraw] = action;
  const done = run(() => act(orders, order, button));
  if (redraw) done.finally(() => requestRender(root));
}

function bindCards(orders, root) {
  each(root, '.order-list', (list) => {
    list.addEventListener('click', (event) => pressCard(orders, root, event));
  });
}

function pressing(root, selector, act) {
  each(root, selector, (element) => {
    element.addEventListener('click', () => run(act));
  });
}

function bindDiscountDialog(orders, root) {
  const draft = orders.discountDraft;
  if (orders.panel.modal !== 'discount' || !draft) return;
  const type = root.querySelector('#panel-discount-type');
  type?.addEventListener('change', () => {
    const value = root.querySelector('#panel-discount-value');
    if (value) value.placeholder = discountPlaceholder(draft.type);
  });
  pressing(root, '#panel-apply-discount', () => orders.applyDiscount());
  pressing(root, '#panel-remove-discount', () => orders.removeDiscount());
}

function bindSettleDialog(orders, root) {
  const draft = orders.settleDraft;
  if (orders.panel.modal !== 'settle' || !draft) return;
  each(root, '#panel-settle-method', (select) => {
    select.addEventListener('change', () => requestRender(root));
  });
  pressing(root, '#panel-submit-settle', () => orders.submitSettle());
}

function bindTrashDialog(orders, root) {
  const draft = orders.trashDraft;
  if (orders.panel.modal !== 'trash' || !draft) return;
  each(root, '[data-trash-qty]', (button) => {
    button.addEventListener('click', () => {
      const most = Math.max(1, Number(draftLine(draft)?.qty) || 0);
      const next = (Number(draft.qty) || 0) + Number(button.getAttribute('data-trash-qty'));
      draft.qty = Math.min(most, Math.max(1, next));
      requestRender(root);
    });
  });
  pressing(root, '#panel-submit-trash', () => orders.submitTrash());
}

function bindAssignDialog(orders, root) {
  const draft = orders.assignDraft;
  if (orders.panel.modal !== 'assign' || !draft) return;
  each(root, 'input[name="panel-staff"]', (radio) => {
    radio.addEventListener('change', () => {
      draft.selected = Number(radio.value);
    });
  });
  pressing(root, '#panel-submit-assign', () => orders.submitAssign());
}

function bindPagerDialog(orders, root) {
  const draft = orders.pagerDraft;
  if (orders.panel.modal !== 'pager' || !draft) return;
  pressing(root, '#panel-submit-pager', () => orders.submitPager());
}

export function bindOrders(orders, root) {
  bindCards(orders, root);
  bindDiscountDialog(orders, root);
  bindSettleDialog(orders, root);
  bindTrashDialog(orders, root);
  bindAssignDialog(orders, root);
  bindPagerDialog(orders, root);
}
