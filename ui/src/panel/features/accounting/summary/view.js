// The accounting summary: today's and this month's sales, expenses, purchases and payroll, and
// the stock and supplier accounts, as three groups of label and value rows. Rows of a
// sub-section the user is not granted (purchases, inventory, suppliers) are left out.

import { html } from '../../../../core/html.js';
import { persianDigits } from '../../../../core/digits.js';
import * as T from '../../../../core/texts/accounting.js';
import { recordOf, accMoney, accQty } from '../shared.js';
import { currentJalaliMonth } from '../calendar.js';
import { isRecord } from '../../../../core/values.js';

const numberOf = (value) => {
  const n = Number(value ?? 0);
  return Number.isFinite(n) ? n : 0;
};

// One row; `mark` is "good", "bad" or nothing.
function row(label, value, mark = '') {
  return html`<div class="acc-srow"><span>${label}</span><strong class="${mark}">${value}</strong></div>`;
}

function group(title, rows) {
  return html`<div class="acc-summary-group"><h4>${title}</h4>${rows}</div>`;
}

// Sales, expenses, purchases (with the purchases sub-section) and payroll of one period.
function periodRows(summary, period) {
  const total = (name) => recordOf(period[name]).total;
  return [
    row(T.SUMMARY_SALES, accMoney(total('sales')), 'good'),
    row(T.SUMMARY_EXPENSES, accMoney(total('expenses'))),
    summary.accounting.visible('purchases')
      ? row(T.SUMMARY_PURCHASES, accMoney(total('purchases')))
      : null,
    row(T.SUMMARY_PAYROLL, accMoney(total('payroll'))),
  ];
}

function accountRows(summary, answer) {
  const rows = [];
  if (summary.accounting.visible('inventory')) {
    const stock = recordOf(answer.inventory);
    const low = numberOf(stock.low_count);
    rows.push(
      row(T.SUMMARY_STOCK_VALUE, accMoney(stock.value), 'good'),
      row(T.SUMMARY_ITEM_COUNT, accQty(numberOf(stock.count)) + T.UNIT_ITEM),
      low > 0
        ? row(T.SUMMARY_LOW_ITEMS, accQty(low) + T.UNIT_ITEM, 'bad')
        : row(T.SUMMARY_LOW_ITEMS, T.SUMMARY_NONE, 'good'),
    );
  }
  if (summary.accounting.visible('suppliers')) {
    const suppliers = recordOf(answer.suppliers);
    const payable = numberOf(suppliers.payable);
    rows.push(
      row(T.SUMMARY_SUPPLIER_COUNT, accQty(numberOf(suppliers.count)) + T.UNIT_SUPPLIER),
      row(T.SUMMARY_PAYABLE, accMoney(payable), payable > 0 ? 'bad' : 'good'),
    );
  }
  return rows;
}

export function renderSummaryBody(summary) {
  const answer = summary.answer;
  if (!isRecord(answer)) return summary.loadState(T.SUMMARY_EMPTY);
  const today = recordOf(answer.today);
  const month = recordOf(answer.month);
  const period =
    typeof month.period === 'string' && month.period !== ''
      ? month.period
      : currentJalaliMonth(summary.accounting.now());
  const accounts = accountRows(summary, answer);
  return html`<div class="acc-summary">${group(T.SUMMARY_TODAY, periodRows(summary, today))}${group(
    T.SUMMARY_MONTH_PREFIX + persianDigits(period) + T.SUMMARY_MONTH_SUFFIX,
    [...periodRows(summary, month), row(T.SUMMARY_PAYROLL_BASE, accMoney(month.payroll_base))],
  )}${accounts.length > 0 ? group(T.SUMMARY_STOCK, accounts) : null}</div>`;
}
