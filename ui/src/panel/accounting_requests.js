// The accounting section's requests, one method per path like the panel's other requests
// (requests.js): `fetch…` reads, `post…` changes. Each takes the values of its form (typed
// texts or numbers) and builds the body members the server reads; whether the user may send
// it (the section's view rule, the capability of a save) is the calling action's concern.

import { asciiDigits } from '../core/digits.js';
import { wholeFrom, decimalFrom } from './shared/amounts.js';
import { listOf, text } from '../core/values.js';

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
};
