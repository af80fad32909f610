// The accounting section's drawer overview ("cash"): the shift drawers of the business across its
// staff under a status, date and difference filter, and one drawer's detail in a dialog, where
// the receiver of a pending handover confirms it and a manager with the drawer report reassigns
// it or records a review note. The sub-section owns the filter, the detail shown with its draft
// and the receivers (null until asked for); the confirmation goes through the drawer feature's
// request, the same one the drawer tab sends.

import { AccountingSection } from '../section.js';
import { isRecord } from '../../../../core/values.js';
import { cashRequests } from './requests.js';
import { emptyDrawerFilter, renderCashBody } from './view.js';
import { CASH_DIALOGS } from './dialogs.js';
import { bindCash } from './wiring.js';
import {
  confirmHandover,
  openDrawerDetail,
  reassignHandover,
  refreshDrawerDetail,
  resolveHandover,
} from './actions.js';

export class CashSection extends AccountingSection {
  constructor(accounting) {
    super(accounting, 'cash');
    this.requests = cashRequests;
    this.filter = emptyDrawerFilter();
    // The drawer whose detail is shown, as the server gave it, and the draft of its dialog.
    this.detail = null;
    this.draft = null;
    // The receivers a handover may be given to, asked for once; null until then.
    this.receivers = null;
    this.dialogs = CASH_DIALOGS;
  }

  fetch() {
    return this.requests.fetchOverview(isRecord(this.filter) ? this.filter : {});
  }

  // The filter's dates: a pick reloads the overview.
  isFilterDate(path) {
    return path === 'filter.from' || path === 'filter.to';
  }

  openDetail(id) {
    return openDrawerDetail(this, id);
  }

  refreshDetail() {
    return refreshDrawerDetail(this);
  }

  confirmHandover() {
    return confirmHandover(this);
  }

  reassign() {
    return reassignHandover(this);
  }

  resolve() {
    return resolveHandover(this);
  }

  body() {
    return renderCashBody(this);
  }

  bind(root) {
    bindCash(this, root);
  }
}
