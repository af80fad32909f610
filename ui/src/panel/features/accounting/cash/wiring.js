// The events of the drawer overview and of its drawer detail dialog. The filters write into the
// overview's state as the user chooses, and the detail's fields keep its draft through the
// page's draft binder, without a redraw (focus and caret stay); only the apply button reloads
// the list. Buttons run the overview's
// actions, which redraw when they end.

import { one, onClick } from '../../../shared/dom.js';

function bindOverview(cash, root) {
  const filterMember = (member, value) => {
    cash.filter = {
      ...(cash.filter !== null && typeof cash.filter === 'object' ? cash.filter : {}),
      [member]: value,
    };
  };
  one(root, '#acc-drawer-status', (select) => {
    select.addEventListener('change', () => filterMember('status', select.value));
  });
  one(root, '#acc-drawer-only-diff', (box) => {
    box.addEventListener('change', () => filterMember('onlyDiff', box.checked));
  });
  onClick(root, '[data-acc-drawer-apply]', () => cash.accounting.reload(cash.key));
  onClick(root, '[data-acc-drawer-detail]', (b) =>
    cash.openDetail(b.getAttribute('data-acc-drawer-detail')),
  );
}

function bindDetail(cash, root) {
  if (cash.panel.modal !== 'acc-drawer-detail') return;
  onClick(root, '#acc-drawer-confirm', () => cash.confirmHandover());
  onClick(root, '#acc-drawer-reassign-save', () => cash.reassign());
  onClick(root, '#acc-drawer-resolve', () => cash.resolve());
}

// In this order: the overview's controls, then its dialog's.
export function bindCash(cash, root) {
  bindOverview(cash, root);
  bindDetail(cash, root);
}
