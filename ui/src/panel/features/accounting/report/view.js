// The accounting section's financial report: the preset chips, the range with the money that
// went out, one box per flow (sales, running expenses, purchases, salaries paid and the cash
// balance) and a detail block per flow listing its first entries. Purchases are left out for a
// user without the purchases sub-section.

import { html } from '../../../../core/html.js';
import { persianDigits } from '../../../../core/digits.js';
import { serverDateLabel } from '../../../../core/dates.js';
import * as T from '../../../../core/texts/accounting_payroll.js';
import { statusLabel } from '../../../shared/order_labels.js';
import { number, recordOf, count, accMoney } from '../shared.js';
import { DATE_PRESETS } from '../calendar.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

// A detail block lists at most this many entries; its title still counts them all.
export const REPORT_BLOCK_LIMIT = 40;

const dateOf = (value, withTime = false) => persianDigits(serverDateLabel(text(value), withTime));
const optional = (prefix, value) => (text(value) === '' ? '' : prefix + text(value));

function presetChips(report) {
  const chosen = DATE_PRESETS.some((p) => p.key === report.preset) ? report.preset : 'today';
  const chips = DATE_PRESETS.map(({ key, label }) => {
    const active = key === chosen;
    return html`<button type="button" class="acc-chip${active ? ' active' : ''}" aria-pressed="${active ? 'true' : 'false'}" data-acc-report="${key}">${label}</button>`;
  });
  return html`<div class="acc-chips">${chips}</div><p class="acc-note">${T.REPORT_NOTE}</p>`;
}

function box(name, title, side, value, mark = '') {
  return html`
    <div class="acc-rpt-box${name === 'net' ? ' acc-rpt-net' : ''}" data-acc-report-box="${name}">
      <div class="acc-rpt-head">
        <span>${title}</span>
        <small>${side}</small>
      </div>
      <div class="acc-rpt-value ${mark}">${value}</div>
    </div>
  `;
}

// The flows of the report: the answer's member, the box, and how one entry of the detail block
// reads (its description and amount).
const FLOWS = [
  {
    name: 'sales',
    title: T.BOX_SALES,
    block: T.BLOCK_SALES,
    side: (panel, flow) => `${count(flow.count)} ${panel.word('order')}`,
    line: (e) => [
      dateOf(e.date, true) +
        T.DASH_JOIN +
        text(e.source) +
        T.COMMA_JOIN +
        statusLabel({ status: e.status }),
      e.total,
    ],
  },
  {
    name: 'expenses',
    title: T.BOX_EXPENSES,
    block: T.BLOCK_EXPENSES,
    side: (panel, flow) => count(flow.count) + T.UNIT_ENTRY,
    line: (e) => [
      dateOf(e.date, true) + T.DASH_JOIN + text(e.category) + optional(T.COMMA_JOIN, e.description),
      e.amount,
    ],
  },
  {
    name: 'purchases',
    title: T.BOX_PURCHASES,
    block: T.BLOCK_PURCHASES,
    only: 'purchases',
    side: (panel, flow) => count(flow.count) + T.UNIT_INVOICE,
    line: (e) => [
      dateOf(e.date) + T.DASH_JOIN + text(e.supplier) + optional(T.INVOICE_MIDDLE, e.invoice_no),
      e.total,
    ],
  },
  {
    name: 'payroll',
    title: T.BOX_PAYROLL,
    block: T.BLOCK_PAYROLL,
    side: (panel, flow) => count(flow.count) + T.UNIT_PAYMENT,
    line: (e) => [
      dateOf(e.date) +
        T.DASH_JOIN +
        text(e.staff_name) +
        T.COMMA_JOIN +
        text(e.type_label) +
        optional(T.COMMA_JOIN, e.note),
      e.amount,
    ],
  },
];

function detailBlock(flow, answer) {
  const entries = listOf(answer.list).filter(isRecord);
  if (entries.length === 0) return null;
  const lines = entries.slice(0, REPORT_BLOCK_LIMIT).map((entry) => {
    const [description, amount] = flow.line(entry);
    return html`<div class="acc-details-item"><span>${description}</span><strong>${accMoney(amount)}</strong></div>`;
  });
  return html`
    <div class="acc-rpt-details" data-acc-report-block="${flow.name}">
      <h4 class="acc-block-title">${flow.block + count(answer.count) + T.BLOCK_CLOSE}</h4>
      ${lines}
    </div>
  `;
}

export function renderReportBody(report) {
  const panel = report.panel;
  const answer = report.answer;
  if (!isRecord(answer)) return html`${presetChips(report)}${report.loadState(T.REPORT_EMPTY)}`;
  const flows = FLOWS.filter((flow) => !flow.only || report.accounting.visible(flow.only));
  const net = number(answer.net);
  const range =
    T.RANGE_PREFIX +
    dateOf(answer.from) +
    T.RANGE_TO +
    dateOf(answer.to) +
    T.RANGE_CASH_OUT +
    accMoney(answer.cash_out);
  const boxes = flows.map((flow) => {
    const part = recordOf(answer[flow.name]);
    return box(flow.name, flow.title, flow.side(panel, part), accMoney(part.total));
  });
  boxes.push(box('net', T.BOX_NET, '', accMoney(net), net >= 0 ? 'good' : 'bad'));
  return html`
    ${presetChips(report)}
    <p class="acc-count-line" id="acc-report-range">${range}</p>
    <div class="acc-rpt-grid">${boxes}</div>
    ${flows.map((flow) => detailBlock(flow, recordOf(answer[flow.name])))}
  `;
}
