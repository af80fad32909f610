// The accounting section's requests, one method per path like the panel's other requests
// (requests.js): `fetch…` reads, `post…` changes. Each takes the values of its form (typed
// texts or numbers) and builds the body members the server reads; whether the user may send
// it (the section's view rule, the capability of a save) is the calling action's concern.

import { asciiDigits } from '../core/digits.js';
import { wholeFrom, decimalFrom } from './shared/amounts.js';
import { isRecord, listOf, text } from '../core/values.js';
import { fetchInventory } from './features/accounting/inventory/requests.js';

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

  // The stock items, which the purchase invoice offers by name in its lines.
  fetchAccInventory(filters) {
    return fetchInventory(filters);
  },

  // Suppliers.
  fetchAccSuppliers(search) {
    return this.request('/accounting/suppliers/list', { search: typedDigits(search) });
  },

  postAccSupplierSave(values) {
    return this.request('/accounting/suppliers/save', {
      id: numberOf(values?.id),
      name: trimmed(values?.name),
      company: trimmed(values?.company),
      phone: typedDigits(values?.phone).trim(),
      description: trimmed(values?.description),
    });
  },

  postAccSupplierDelete(id) {
    return this.request('/accounting/suppliers/delete', { id });
  },

  // Purchase invoices and their payments.
  fetchAccInvoices(status) {
    return this.request('/accounting/invoices/list', { status: text(status) });
  },

  fetchAccInvoice(id) {
    return this.request('/accounting/invoices/get', { id });
  },

  postAccInvoiceSave(values) {
    return this.request('/accounting/invoices/save', {
      invoice_no: trimmed(values?.invoiceNo),
      supplier_id: numberOf(values?.supplierId),
      warehouse_id: numberOf(values?.warehouseId),
      invoice_date: text(values?.invoiceDate),
      discount_amount: wholeFrom(values?.discountAmount),
      note: text(values?.note),
      items: listOf(values?.items).map((line) => ({
        inventory_item_id: line?.inventory_item_id,
        name: line?.name,
        unit: line?.unit,
        grams_per_unit: line?.grams_per_unit,
        quantity: line?.quantity,
        unit_price: line?.unit_price,
      })),
    });
  },

  postAccInvoiceDelete(id) {
    return this.request('/accounting/invoices/delete', { id });
  },

  postAccInvoicePay(values) {
    return this.request('/accounting/invoices/pay', {
      invoice_id: values?.invoiceId,
      amount: wholeFrom(values?.amount),
      method: text(values?.method),
      date: text(values?.date),
      note: text(values?.note),
    });
  },

  postAccPaymentDelete(paymentId) {
    return this.request('/accounting/invoices/payment-delete', { payment_id: paymentId });
  },

  // Recipe pricing.
  fetchAccPricing() {
    return this.request('/accounting/pricing/data');
  },

  postAccPricingSave(values) {
    return this.request('/accounting/pricing/save', {
      menu_item_id: values?.menuItemId,
      auto_price: flag(values?.autoPrice),
      profit_percent: decimalFrom(values?.profitPercent),
      ingredients: listOf(values?.ingredients).map((entry) => ({
        inventory_item_id: entry?.inventory_item_id,
        grams: entry?.grams,
      })),
    });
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
