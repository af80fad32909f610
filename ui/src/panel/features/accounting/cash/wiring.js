// The events of the drawer overview and of its drawer detail dialog. The filters and the
// detail's fields write into the overview's state as the user types or chooses, without a redraw
// (focus and caret stay); only the apply button reloads the list. Buttons run the overview's
// actions, which redraw when they end.

import { each, one, onClick } from '../../../shared/dom.js';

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
  each(root, '[data-modal-panel] [data-acc-drawer-received]', (input) => {
    input.addEventListener('input', () => {
      const current = cash.draft;
      if (!current) return;
      current.received = {
        ...(current.received ?? {}),
        [input.getAttribute('data-acc-drawer-received')]: input.value,
      };
    });
  });
  for (const [id, member, type] of [
    ['acc-drawer-receiver-note', 'receiverNote', 'input'],
    ['acc-drawer-manager-note', 'managerNote', 'input'],
    ['acc-drawer-reassign', 'reassignTo', 'change'],
  ]) {
    one(root, `#${id}`, (field) => {
      field.addEventListener(type, () => {
        if (cash.draft) cash.draft[member] = field.value;
      });
    });
  }
  onClick(root, '#acc-drawer-confirm', () => cash.confirmHandover());
  onClick(root, '#acc-drawer-reassign-save', () => cash.reassign());
  onClick(root, '#acc-drawer-resolve', () => cash.resolve());
}

// In this order: the overview's controls, then its dialog's.
export function bindCash(cash, root) {
  bindOverview(cash, root);
  bindDetail(cash, root);
}
