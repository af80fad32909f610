// The accounting summary: today's and this month's figures and the stock and supplier accounts,
// read in one request. It has no filters, dialogs or controls of its own.

import { read } from '../../../shared/relay.js';
import { AccountingSection } from '../section.js';
import { renderSummaryBody } from './view.js';

export const summaryRequests = {
  fetchSummary() {
    return read('/accounting/summary');
  },
};

export class SummarySection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'summary');
    this.requests = summaryRequests;
  }

  fetch() {
    return this.requests.fetchSummary();
  }

  body() {
    return renderSummaryBody(this);
  }
}
