// The accounting section's activity log ("activity"): the business's log entries one page at a
// time under a group, user, date and text filter. The sub-section owns the filters and the page
// asked for; the page the answer says it holds becomes the page shown. Any change of a filter
// (a date picked included) reads the log again from its first page.

import { AccountingSection } from '../section.js';
import { isRecord } from '../../../../core/values.js';
import { activityRequests } from './requests.js';
import { emptyActivityFilters, renderActivityBody } from './view.js';
import { bindActivity } from './wiring.js';

export class ActivitySection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'activity');
    this.requests = activityRequests;
    this.filters = emptyActivityFilters();
    this.page = 1;
  }

  fetch() {
    const filters = isRecord(this.filters) ? this.filters : {};
    return this.requests.fetchActivity({ ...filters, page: this.page });
  }

  receive(answer) {
    super.receive(answer);
    if (!isRecord(answer) || !isRecord(answer.pagination)) return;
    const page = Number(answer.pagination.page);
    if (Number.isFinite(page) && page >= 1) this.page = page;
  }

  isFilterDate(path) {
    return path === 'filters.from' || path === 'filters.to';
  }

  filterDateChanged() {
    return this.reloadFirstPage();
  }

  // Back to the first page, then the log loads again.
  reloadFirstPage() {
    this.page = 1;
    return this.accounting.reload(this.key);
  }

  // Every filter emptied, from the first page.
  clearFilters() {
    this.filters = emptyActivityFilters();
    return this.reloadFirstPage();
  }

  // The page `step` pages away (never before the first), loaded.
  turnPage(step) {
    const page = Number(this.page);
    this.page = Math.max(
      1,
      (Number.isFinite(page) ? page : 1) + (Number.isFinite(step) ? step : 0),
    );
    return this.accounting.reload(this.key);
  }

  body() {
    return renderActivityBody(this);
  }

  bind(root) {
    bindActivity(this, root);
  }
}
