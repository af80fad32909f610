// The events of the drawer overview, its drawer detail dialog and the activity log. Filters and
// draft fields write into the controller's state as the user types or chooses, without a redraw
// (focus and caret stay); only the apply buttons, Enter in the search, a group chip and the pager
// reload a list. Buttons run the controller's methods, which redraw when they end.

import { each, one, onClick, run } from '../shared/dom.js';
import { emptyActivityFilters } from './drawer_overview.js';

function filterMember(panel, field, member, value) {
  const current = panel[field];
  panel[field] = {
    ...(current !== null && typeof current === 'object' ? current : {}),
    [member]: value,
  };
}

function bindDrawerOverview(panel, root) {
  one(root, '#acc-drawer-status', (select) => {
    select.addEventListener('change', () =>
      filterMember(panel, 'accDrawerFilter', 'status', select.value),
    );
  });
  one(root, '#acc-drawer-only-diff', (box) => {
    box.addEventListener('change', () =>
      filterMember(panel, 'accDrawerFilter', 'onlyDiff', box.checked),
    );
  });
  onClick(root, '[data-acc-drawer-apply]', () => panel.accReload('cash'));
  onClick(root, '[data-acc-drawer-detail]', (b) =>
    panel.accOpenDrawerDetail(b.getAttribute('data-acc-drawer-detail')),
  );
}

function bindDrawerDetail(panel, root) {
  if (panel.modal !== 'acc-drawer-detail') return;
  const draft = () => panel.accDrawerDetailDraft;
  each(root, '[data-modal-panel] [data-acc-drawer-received]', (input) => {
    input.addEventListener('input', () => {
      const current = draft();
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
        if (draft()) draft()[member] = field.value;
      });
    });
  }
  onClick(root, '#acc-drawer-confirm', () => panel.accConfirmHandoverFromDetail());
  onClick(root, '#acc-drawer-reassign-save', () => panel.accReassignHandover());
  onClick(root, '#acc-drawer-resolve', () => panel.accResolveHandover());
}

// Back to the first page, then the log loads again.
function reloadActivity(panel) {
  panel.accActivityPage = 1;
  return panel.accReload('activity');
}

function bindActivity(panel, root) {
  one(root, '#acc-act-group', (select) => {
    select.addEventListener('change', () =>
      filterMember(panel, 'accActivityFilters', 'group', select.value),
    );
  });
  one(root, '#acc-act-user', (select) => {
    select.addEventListener('change', () =>
      filterMember(panel, 'accActivityFilters', 'userId', select.value),
    );
  });
  one(root, '#acc-act-q', (input) => {
    input.addEventListener('input', () =>
      filterMember(panel, 'accActivityFilters', 'q', input.value),
    );
    input.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter') return;
      event.preventDefault();
      run(() => reloadActivity(panel));
    });
  });
  onClick(root, '[data-acc-act-apply]', () => reloadActivity(panel));
  onClick(root, '[data-acc-act-clear]', () => {
    panel.accActivityFilters = emptyActivityFilters();
    return reloadActivity(panel);
  });
  onClick(root, '[data-acc-act-group]', (chip) => {
    filterMember(
      panel,
      'accActivityFilters',
      'group',
      chip.getAttribute('data-acc-act-group') ?? '',
    );
    return reloadActivity(panel);
  });
  onClick(root, '[data-acc-act-page]', (button) => {
    const step = Number(button.getAttribute('data-acc-act-page'));
    const page = Number(panel.accActivityPage);
    panel.accActivityPage = Math.max(
      1,
      (Number.isFinite(page) ? page : 1) + (Number.isFinite(step) ? step : 0),
    );
    // The new page is read from its top, as a page turned in a book.
    return panel.accReload('activity').then(() => {
      root.querySelector('.acc-activity')?.scrollIntoView({ block: 'start' });
    });
  });
}

// The binders of these pages in the order they run.
export const ACC_ACTIVITY_BINDERS = [bindDrawerOverview, bindDrawerDetail, bindActivity];
