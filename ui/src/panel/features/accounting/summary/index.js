// The accounting summary: today's and this month's figures and the stock and supplier accounts,
// read in one request. It has no filters, dialogs or controls of its own.

import { request } from '../../../shared/relay.js';
import { AccountingSection } from '../section.js';
import { renderSummaryBody } from './view.js';

export class SummarySection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'summary');
  }

  fetch() {
    return request('/accounting/summary');
  }

  body() {
    return renderSummaryBody(this);
  }
}
