// The events of the payroll and report pages and of the payroll entry dialog. Typed fields
// write into their draft without a redraw, so focus and caret stay where they are; buttons run
// the controller's methods, which redraw when they end.

import { each, onClick, one } from '../shared/dom.js';

// The plan field of a staff member, found by its id among the page's plan fields.
function planField(root, staffId) {
  return [...root.querySelectorAll('[data-acc-plan-input]')].find(
    (input) => input.getAttribute('data-acc-plan-input') === staffId,
  );
}

function bindPayroll(panel, root) {
  onClick(root, '[data-acc-payroll-shift]', (b) =>
    panel.accPayrollShift(Number(b.getAttribute('data-acc-payroll-shift'))),
  );
  onClick(root, '[data-acc-payroll-apply]', () => panel.accApplyPayrollMonth());
  onClick(root, '[data-acc-payroll-open]', (b) =>
    panel.accOpenPayroll(
      b.getAttribute('data-acc-payroll-open'),
      b.getAttribute('data-acc-payroll-type') ?? '',
    ),
  );
  onClick(root, '[data-acc-payroll-delete]', (b) =>
    panel.accDeletePayrollEntry(b.getAttribute('data-acc-payroll-delete')),
  );
  each(root, '[data-acc-plan-input]', (input) => {
    input.addEventListener('input', () => {
      if (!panel.accPlanDrafts || typeof panel.accPlanDrafts !== 'object') panel.accPlanDrafts = {};
      panel.accPlanDrafts[input.getAttribute('data-acc-plan-input')] = input.value;
    });
  });
  onClick(root, '[data-acc-plan-save]', (b) => {
    const staffId = b.getAttribute('data-acc-plan-save');
    return panel.accSavePayrollPlan(staffId, planField(root, staffId)?.value ?? '');
  });
}

function bindPayrollDialog(panel, root) {
  if (panel.modal !== 'acc-payroll') return;
  one(root, '#acc-payroll-type', (select) => {
    select.addEventListener('change', () => {
      if (!panel.accPayrollDraft) return;
      panel.accPayrollDraft.type = select.value;
      panel.rerender();
    });
  });
  for (const [id, member] of [
    ['acc-payroll-amount', 'amount'],
    ['acc-payroll-note', 'note'],
  ]) {
    one(root, `#${id}`, (input) => {
      input.addEventListener('input', () => {
        if (panel.accPayrollDraft) panel.accPayrollDraft[member] = input.value;
      });
    });
  }
  onClick(root, '#acc-payroll-save', () => panel.accSavePayroll());
}

// The payroll binders in the order they run.
export const ACC_PAYROLL_BINDERS = [bindPayroll, bindPayrollDialog];
