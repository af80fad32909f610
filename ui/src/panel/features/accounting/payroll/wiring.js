// The events of the payroll and of its entry dialog. Typed fields keep the payroll's drafts (the
// typed plans, the entry's) through the page's draft binder, without a redraw, so focus and
// caret stay where they are; a new entry type redraws the dialog; buttons run the payroll's
// actions, which redraw when they end.

import { onClick, one } from '../../../shared/dom.js';

// The plan field of a staff member, found by its id among the page's plan fields.
function planField(root, staffId) {
  return [...root.querySelectorAll('[data-acc-plan-input]')].find(
    (input) => input.getAttribute('data-acc-plan-input') === staffId,
  );
}

function bindBoard(payroll, root) {
  onClick(root, '[data-acc-payroll-shift]', (b) =>
    payroll.shift(Number(b.getAttribute('data-acc-payroll-shift'))),
  );
  onClick(root, '[data-acc-payroll-apply]', () => payroll.applyMonth());
  onClick(root, '[data-acc-payroll-open]', (b) =>
    payroll.open(
      b.getAttribute('data-acc-payroll-open'),
      b.getAttribute('data-acc-payroll-type') ?? '',
    ),
  );
  onClick(root, '[data-acc-payroll-delete]', (b) =>
    payroll.deleteEntry(b.getAttribute('data-acc-payroll-delete')),
  );
  onClick(root, '[data-acc-plan-save]', (b) => {
    const staffId = b.getAttribute('data-acc-plan-save');
    return payroll.savePlan(staffId, planField(root, staffId)?.value ?? '');
  });
}

function bindEntryDialog(payroll, root) {
  const panel = payroll.panel;
  if (panel.modal !== 'acc-payroll') return;
  one(root, '#acc-payroll-type', (select) => {
    select.addEventListener('change', () => panel.rerender());
  });
  onClick(root, '#acc-payroll-save', () => payroll.save());
}

// In this order: the payroll's controls, then its dialog's.
export function bindPayroll(payroll, root) {
  bindBoard(payroll, root);
  bindEntryDialog(payroll, root);
}
