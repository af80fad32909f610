// The purchase invoices' server paths: the list by status, one invoice's detail, an invoice
// recorded or deleted, a payment recorded or deleted, and the stock items the invoice lines are
// matched to by name. Each takes the values of its form (typed texts or numbers) and builds the
// body members the server reads.

import { request, read } from '../../../shared/relay.js';
import { wholeFrom } from '../../../shared/amounts.js';
import { listOf, text } from '../../../../core/values.js';

const numberOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

export const purchaseRequests = {
  fetchInvoices(status) {
    return read('/accounting/invoices/list', { status: text(status) });
  },

  fetchInvoice(id) {
    return read('/accounting/invoices/get', { id });
  },

  // Every stock item, unfiltered: the names an invoice line may take.
  fetchStockItems() {
    return read('/accounting/inventory/list', { search: '', category: '' });
  },

  postInvoiceSave(values, write) {
    return request(
      '/accounting/invoices/save',
      {
        invoice_no: text(values?.invoiceNo).trim(),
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
      },
      write,
    );
  },

  postInvoiceDelete(id, write) {
    return request('/accounting/invoices/delete', { id }, write);
  },

  postInvoicePay(values, write) {
    return request(
      '/accounting/invoices/pay',
      {
        invoice_id: values?.invoiceId,
        amount: wholeFrom(values?.amount),
        method: text(values?.method),
        date: text(values?.date),
        note: text(values?.note),
      },
      write,
    );
  },

  postPaymentDelete(paymentId, write) {
    return request('/accounting/invoices/payment-delete', { payment_id: paymentId }, write);
  },
};
