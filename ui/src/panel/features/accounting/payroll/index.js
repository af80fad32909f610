// The accounting section's payroll ("payroll"): one month's board of the staff with their salary
// plans, figures and entries. The sub-section owns the month chosen (empty for the current one;
// the month the answer is for becomes the chosen one), the entry dialog's draft and the plans
// typed since the last answer, by staff id.

import { AccountingSection } from '../section.js';
import { isRecord } from '../../../../core/values.js';
import { declareDraft } from '../../../../app/drafts.js';
import { payrollRequests } from './requests.js';
import { chosenMonth } from './board.js';
import { renderPayrollBody } from './view.js';
import { PAYROLL_DIALOGS } from './dialogs.js';
import { bindPayroll } from './wiring.js';
import { applyMonth, deleteEntry, openEntry, saveEntry, savePlan, shiftMonth } from './actions.js';

declareDraft('accPayroll', { staffId: 0, type: '', amount: '', date: '', period: '', note: '' });

export class PayrollSection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'payroll');
    this.requests = payrollRequests;
    this.period = '';
    // The entry dialog's draft once opened: each opening begins the declared draft anew.
    this.draft = null;
    this.planDrafts = declareDraft('accPlan', {}, { keyed: true });
    this.dialogs = PAYROLL_DIALOGS;
  }

  fetch() {
    return this.requests.fetchBoard(chosenMonth(this));
  }

  receive(answer) {
    super.receive(answer);
    if (isRecord(answer) && typeof answer.period === 'string') this.period = answer.period;
  }

  shift(months) {
    return shiftMonth(this, months);
  }

  open(staffId, type) {
    openEntry(this, staffId, type);
  }

  save() {
    return saveEntry(this);
  }

  savePlan(staffId, typed) {
    return savePlan(this, staffId, typed);
  }

  deleteEntry(id) {
    deleteEntry(this, id);
  }

  applyMonth() {
    applyMonth(this);
  }

  body() {
    return renderPayrollBody(this);
  }

  bind(root) {
    bindPayroll(this, root);
  }
}
