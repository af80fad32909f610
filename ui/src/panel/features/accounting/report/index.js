// The accounting section's financial report over a preset range of dates (today, this week, this
// month, ...): the preset chosen, the report's answer, and the chips that choose the preset.

import { read } from '../../../shared/relay.js';
import { text } from '../../../../core/values.js';
import { onClick } from '../../../shared/dom.js';
import { AccountingSection } from '../section.js';
import { presetRange } from '../calendar.js';
import { renderReportBody } from './view.js';

export const reportRequests = {
  fetchReport(from, to) {
    return read('/accounting/report', { from: text(from), to: text(to) });
  },
};

export class ReportSection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'report');
    this.requests = reportRequests;
    this.preset = 'today';
  }

  fetch() {
    const range = presetRange(this.preset, this.accounting.now());
    return this.requests.fetchReport(range.from, range.to);
  }

  // A preset chosen: the report of its range.
  choose(preset) {
    this.preset = preset || 'today';
    return this.accounting.reload(this.key);
  }

  body() {
    return renderReportBody(this);
  }

  bind(root) {
    onClick(root, '[data-acc-report]', (chip) => this.choose(chip.getAttribute('data-acc-report')));
  }
}
