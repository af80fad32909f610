// The events of the order cards and of the order dialogs. A card's button names its order by
// key; the binder finds the order in the open and then the settled list and hands it to the
// controller's action, and does nothing when the order has gone. The dialogs' fields write into
// their draft as the cashier types, without a redraw, so the caret stays where it is; the
// dialogs' buttons run the controller's submitting methods, which redraw when they end.

import { requestRender, each, run } from './shared/dom.js';
import { findOrder } from './order_cards.js';
import { discountPlaceholder, draftLine } from './order_dialogs.js';

// The line index a button names, −1 (the whole order) when it names none.
function lineIndexOf(element) {
  const value = element.getAttribute('data-item-index');
  const index = value === null ? -1 : Number(value);
  return Number.isInteger(index) ? index : -1;
}

// Card buttons: [attribute, what the press does with the order, whether the page redraws after].
const CARD_ACTIONS = [
  ['data-settle', (panel, order) => panel.openSettle(order), true],
  ['data-send', (panel, order) => panel.openAssign(order), true],
  ['data-complete', (panel, order) => panel.completeOrderDirect(order), true],
  ['data-send-new', (panel, order) => panel.sendNewItems(order), false],
  [
    'data-prepare',
    (panel, order, element) =>
      panel.setOrderStatus(order, element.getAttribute('data-prepare-status') ?? 'ready'),
    false,
  ],
  ['data-pager', (panel, order) => panel.openPager(order), true],
  ['data-discount', (panel, order) => panel.openDiscount(order), true],
  [
    'data-item-discount',
    (panel, order, element) => panel.openDiscount(order, lineIndexOf(element)),
    true,
  ],
  ['data-edit', (panel, order) => panel.order.edit(order), true],
  ['data-trash', (panel, order) => panel.openTrash(order), true],
  [
    'data-item-trash',
    (panel, order, element) => panel.openTrash(order, lineIndexOf(element)),
    true,
  ],
  // The receipt's printing shows its own failure.
  ['data-print-order', (panel, order) => panel.printPanelOrder(order), false],
];

export function bindOrderCards(panel, root) {
  for (const [attribute, act, redraw] of CARD_ACTIONS) {
    each(root, `[${attribute}]`, (element) => {
      element.addEventListener('click', () => {
        const order = findOrder(panel, element.getAttribute(attribute));
        if (!order) return;
        const done = run(() => act(panel, order, element));
        if (redraw) done.finally(() => requestRender(root));
      });
    });
  }
}

function typing(root, selector, write) {
  each(root, selector, (element) => {
    element.addEventListener('input', () => write(element.value));
  });
}

function pressing(root, selector, act) {
  each(root, selector, (element) => {
    element.addEventListener('click', () => run(act));
  });
}

function bindDiscountDialog(panel, root) {
  const draft = panel.discountDraft;
  if (panel.modal !== 'discount' || !draft) return;
  const type = root.querySelector('#panel-discount-type');
  type?.addEventListener('change', () => {
    draft.type = type.value === 'amount' ? 'amount' : 'percent';
    const value = root.querySelector('#panel-discount-value');
    if (value) value.placeholder = discountPlaceholder(draft.type);
  });
  typing(root, '#panel-discount-value', (value) => {
    draft.value = value;
  });
  pressing(root, '#panel-apply-discount', () => panel.applyDiscountDraft());
  pressing(root, '#panel-remove-discount', () => panel.removeDiscountDraft());
}

function bindSettleDialog(panel, root) {
  const draft = panel.settleDraft;
  if (panel.modal !== 'settle' || !draft) return;
  each(root, '#panel-settle-method', (select) => {
    select.addEventListener('change', () => {
      draft.method = select.value;
      requestRender(root);
    });
  });
  typing(root, '#panel-settle-cash', (value) => {
    draft.cash = value;
  });
  typing(root, '#panel-settle-card', (value) => {
    draft.card = value;
  });
  typing(root, '#panel-settle-transfer', (value) => {
    draft.transfer = value;
  });
  pressing(root, '#panel-submit-settle', () => panel.submitSettle());
}

function bindTrashDialog(panel, root) {
  const draft = panel.trashDraft;
  if (panel.modal !== 'trash' || !draft) return;
  each(root, '[data-trash-qty]', (button) => {
    button.addEventListener('click', () => {
      const most = Math.max(1, Number(draftLine(draft)?.qty) || 0);
      const next = (Number(draft.qty) || 0) + Number(button.getAttribute('data-trash-qty'));
      draft.qty = Math.min(most, Math.max(1, next));
      requestRender(root);
    });
  });
  typing(root, '#panel-trash-reason', (value) => {
    draft.reason = value;
  });
  typing(root, '#panel-trash-card', (value) => {
    draft.cardNumber = value;
  });
  typing(root, '#panel-trash-first', (value) => {
    draft.cardFirst = value;
  });
  typing(root, '#panel-trash-last', (value) => {
    draft.cardLast = value;
  });
  pressing(root, '#panel-submit-trash', () => panel.submitTrash());
}

function bindAssignDialog(panel, root) {
  const draft = panel.assignDraft;
  if (panel.modal !== 'assign' || !draft) return;
  each(root, 'input[name="panel-staff"]', (radio) => {
    radio.addEventListener('change', () => {
      draft.selected = Number(radio.value);
    });
  });
  pressing(root, '#panel-submit-assign', () => panel.submitAssign());
}

function bindPagerDialog(panel, root) {
  const draft = panel.pagerDraft;
  if (panel.modal !== 'pager' || !draft) return;
  typing(root, '#panel-pager-value', (value) => {
    draft.value = value;
  });
  pressing(root, '#panel-submit-pager', () => panel.submitPager());
}

export function bindOrderDialogs(panel, root) {
  bindDiscountDialog(panel, root);
  bindSettleDialog(panel, root);
  bindTrashDialog(panel, root);
  bindAssignDialog(panel, root);
  bindPagerDialog(panel, root);
}
