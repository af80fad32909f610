// The accounting section's requests, one method per path like the panel's other requests
// (requests.js): `fetch…` reads, `post…` changes. Each takes the values of its form (typed
// texts or numbers) and builds the body members the server reads; whether the user may send
// it (the section's view rule, the capability of a save) is the calling action's concern.

import { asciiDigits } from '../core/digits.js';
import { wholeFrom, decimalFrom } from './shared/amounts.js';
import { isRecord, listOf, text } from '../core/values.js';

const trimmed = (value) => text(value).trim();
// What a person typed to search by or to dial: Persian and Arabic-Indic digits go to the server
// as the ASCII digits it stores and matches.
const typedDigits = (value) => asciiDigits(text(value));
const numberOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};
const flag = (value) => (value === true || value === 1 || value === '1' ? 1 : 0);

export const accountingRequestMethods = {
  fetchAccSummary() {
    return this.request('/accounting/summary');
  },

  // Inventory, stock movements and waste.
  fetchAccInventory({ search, category } = {}) {
    return this.request('/accounting/inventory/list', {
      search: typedDigits(search),
      category: text(category),
    });
  },

  postAccInventorySave(values) {
    return this.request('/accounting/inventory/save', {
      id: numberOf(values?.id),
      name: trimmed(values?.name),
      unit: trimmed(values?.unit),
      category: trimmed(values?.category),
      grams_per_unit: decimalFrom(values?.gramsPerUnit),
      reorder_level: decimalFrom(values?.reorderLevel),
      notes: trimmed(values?.notes),
    });
  },

  postAccInventoryDelete(id) {
    return this.request('/accounting/inventory/delete', { id });
  },

  postAccStock(values) {
    return this.request('/accounting/inventory/stock', {
      item_id: values?.itemId,
      mode: values?.mode,
      amount: decimalFrom(values?.amount),
      unit_price: wholeFrom(values?.unitPrice),
      note: text(values?.note),
    });
  },

  fetchAccMovements(itemId) {
    return this.request('/accounting/inventory/movements', { item_id: itemId });
  },

  fetchAccWaste({ reason, from, to } = {}) {
    return this.request('/accounting/waste/list', {
      reason: text(reason),
      from: text(from),
      to: text(to),
    });
  },

  postAccWasteRegister(values) {
    return this.request('/accounting/waste/register', {
      item_id: values?.itemId,
      qty: decimalFrom(values?.qty),
      reason: text(values?.reason),
      date: text(values?.date),
      note: text(values?.note),
    });
  },

  postAccWasteDelete(movementId) {
    return this.request('/accounting/waste/delete', { movement_id: movementId });
  },

  // Payroll and the financial report.
  fetchAccPayroll(period) {
    return this.request('/accounting/payroll/board', { period: text(period) });
  },

  postAccPayrollEntry(values) {
    return this.request('/accounting/payroll/entry-save', {
      staff_id: values?.staffId,
      type: text(values?.type),
      amount: wholeFrom(values?.amount),
      date: text(values?.date),
      period: text(values?.period),
      note: text(values?.note),
    });
  },

  postAccPayrollPlan(staffId, baseSalary) {
    return this.request('/accounting/payroll/plan-save', {
      staff_id: staffId,
      base_salary: wholeFrom(baseSalary),
    });
  },

  postAccPayrollEntryDelete(id) {
    return this.request('/accounting/payroll/entry-delete', { id });
  },

  postAccPayrollApplyMonth(period) {
    return this.request('/accounting/payroll/apply-month', { period: text(period) });
  },

  fetchAccReport(from, to) {
    return this.request('/accounting/report', { from: text(from), to: text(to) });
  },

  // Drawer overview, handovers under review and the activity log.
  fetchAccDrawerOverview({ status, from, to, onlyDiff } = {}) {
    return this.request('/cash-drawer/overview', {
      status: text(status),
      from: text(from),
      to: text(to),
      only_diff: flag(onlyDiff),
    });
  },

  fetchAccDrawerDetail(drawerId) {
    return this.request('/cash-drawer/detail', { drawer_id: drawerId });
  },

  // The possible receivers of a handover; a failure counts as none.
  async fetchAccReceivers() {
    try {
      const answer = await this.request('/cash-drawer/receivers');
      return isRecord(answer) ? listOf(answer.receivers) : [];
    } catch {
      return [];
    }
  },

  postAccHandoverResolve(handoverId, note) {
    return this.request('/cash-drawer/resolve', { handover_id: handoverId, note: text(note) });
  },

  postAccHandoverReassign(handoverId, receiverUserId) {
    return this.request('/cash-drawer/reassign', {
      handover_id: handoverId,
      receiver_user_id: numberOf(receiverUserId),
    });
  },

  fetchAccActivity({ group, userId, from, to, q, page } = {}) {
    return this.request('/activity-log', {
      group: text(group),
      user_id: numberOf(userId),
      from: text(from),
      to: text(to),
      q: typedDigits(q),
      page: numberOf(page) || 1,
    });
  },
};
