// The accounting section's drawer overview: the shift drawers of the business across its staff
// with their counts, differences and receivers, under a status, date and difference filter; and
// the controller methods of a drawer's detail, where the receiver of a pending handover confirms
// it and a manager with the drawer report reassigns it or records a review note. Every change goes
// to the server; a refusal leaves the detail open with its draft as typed.

import { html } from '../../core/html.js';
import { persianDigits } from '../../core/digits.js';
import * as T from '../../core/texts/accounting_activity.js';
import { drawerStatusLabel } from '../features/drawer/view.js';
import {
  number,
  recordOf,
  accDateField,
  accLoadState,
  accMoney,
} from '../features/accounting/shared.js';
import { isRecord, listOf, text } from '../../core/values.js';
import { refuse, sendShowing, whileBusy } from '../shared/busy.js';

export const emptyDrawerFilter = () => ({ status: '', from: '', to: '', onlyDiff: false });
export const emptyActivityFilters = () => ({ group: '', userId: '0', from: '', to: '', q: '' });

// The drawer overview's and the activity log's filters and the drawer detail, as a new
// controller starts them. `accDrawerReceivers` stays null until the receivers have been asked for.
export function accActivityFields() {
  return {
    accDrawerFilter: emptyDrawerFilter(),
    accDrawerDetail: null,
    accDrawerDetailDraft: null,
    accDrawerReceivers: null,
    accActivityFilters: emptyActivityFilters(),
  };
}

const STATUS_CHOICES = [
  ['', T.DRAWER_ALL],
  ['open', T.DRAWER_OPEN],
  ['pending', T.DRAWER_PENDING],
  ['closed', T.DRAWER_CLOSED],
  ['disputed', T.DRAWER_DISPUTED],
];

// A difference of the table: above 0 is a shortfall of the receiver's books ("bad"), below 0 a
// surplus to look at ("warn").
export function diffMark(value) {
  const diff = number(value);
  if (diff > 0) return 'bad';
  return diff < 0 ? 'warn' : '';
}

// A total's difference: any difference is "bad".
export const totalDiffMark = (value) => (number(value) === 0 ? 'good' : 'bad');

function toolbar(panel) {
  const filter = isRecord(panel.accDrawerFilter) ? panel.accDrawerFilter : emptyDrawerFilter();
  const chosen = text(filter.status);
  const options = STATUS_CHOICES.map(
    ([value, label]) =>
      html`<option value="${value}" ${value === chosen ? 'selected' : ''}>${label}</option>`,
  );
  return html`<div class="acc-toolbar"><div class="acc-filters"><label class="acc-field"><span>${T.DRAWER_STATUS}</span><select id="acc-drawer-status">${options}</select></label>${accDateField(panel, 'drawerFrom', T.DATE_FROM, filter.from)}${accDateField(panel, 'drawerTo', T.DATE_TO, filter.to)}<label class="acc-check"><input type="checkbox" id="acc-drawer-only-diff" ${filter.onlyDiff === true ? 'checked' : ''}><span>${T.ONLY_DIFF}</span></label><button type="button" class="ghost acc-apply" data-acc-drawer-apply>${T.APPLY}</button></div></div><p class="acc-note">${T.DRAWER_NOTE}</p>`;
}

function totalsBlock(totals) {
  const box = (label, value, mark = '') =>
    html`<div><span>${label}</span><strong class="${mark}">${value}</strong></div>`;
  return html`<div class="acc-drawer-totals">${box(T.TOTAL_EXPECTED, accMoney(totals.total_expected))}${box(T.TOTAL_COUNTED, accMoney(totals.total_counted))}${box(T.TOTAL_DIFF, accMoney(totals.total_diff), totalDiffMark(totals.total_diff))}${box(T.DIFF_COUNT, persianDigits(String(number(totals.disputed_count))))}</div>`;
}

function drawerRow(drawer) {
  const id = text(drawer.id);
  const shift = text(drawer.shift_label);
  const receiver = text(drawer.receiver_name);
  return html`<tr data-acc-drawer-row="${id}"><td>${T.ID_PREFIX}${persianDigits(id)}</td><td>${text(drawer.holder_name)}</td><td>${shift === '' ? T.NONE : shift}</td><td>${drawerStatusLabel(drawer.status)}</td><td>${accMoney(drawer.total_expected)}</td><td>${accMoney(drawer.total_counted)}</td><td class="${diffMark(drawer.total_diff)}">${accMoney(drawer.total_diff)}</td><td>${receiver === '' ? T.NONE : receiver}</td><td><button type="button" class="ghost" data-acc-drawer-detail="${id}">${T.DETAILS}</button></td></tr>`;
}

export function renderDrawerOverviewBody(panel) {
  const answer = panel.accDrawerOverview;
  if (!isRecord(answer))
    return html`${toolbar(panel)}${accLoadState(panel, 'cash', T.DRAWER_EMPTY)}`;
  const drawers = listOf(answer.drawers).filter(isRecord);
  const totals = totalsBlock(recordOf(answer.totals));
  if (drawers.length === 0) {
    return html`${toolbar(panel)}${totals}${accLoadState(panel, 'cash', T.DRAWER_EMPTY)}`;
  }
  const head = [
    '#',
    T.COL_HOLDER,
    T.COL_SHIFT,
    T.COL_STATUS,
    T.COL_EXPECTED,
    T.COL_COUNTED,
    T.COL_DIFF,
    T.COL_RECEIVER,
    '',
  ];
  return html`${toolbar(panel)}${totals}<div class="table-wrap"><table class="lines acc-table acc-drawer-table"><thead><tr>${head.map((label) => html`<th>${label}</th>`)}</tr></thead><tbody>${drawers.map(drawerRow)}</tbody></table></div>`;
}

// The handover of the shown detail, or null.
export function detailHandover(panel) {
  const drawer = recordOf(recordOf(panel.accDrawerDetail).drawer);
  return isRecord(drawer.handover) ? drawer.handover : null;
}

// The detail's draft: the handover's manager note, everything else empty.
function detailDraft(drawerId, handover) {
  return {
    drawerId,
    managerNote: text(handover?.manager_note),
    reassignTo: '0',
    received: { cash: '', card: '', transfer: '' },
    receiverNote: '',
  };
}

// The receivers a handover may be given to: everyone but its sender, who cannot receive their
// own drawer. The sender is known by the handover's sender id, else by the drawer holder's id,
// and only when neither is given by name.
export function reassignReceivers(panel, handover) {
  const drawer = recordOf(recordOf(panel.accDrawerDetail).drawer);
  const senderId = text(handover?.from_user_id ?? drawer.user_id);
  const senderName = text(handover?.from_name ?? drawer.holder_name);
  const isSender = (receiver) =>
    senderId !== ''
      ? text(receiver.id) === senderId
      : senderName !== '' && text(receiver.name) === senderName;
  return listOf(panel.accDrawerReceivers).filter(
    (receiver) => isRecord(receiver) && !isSender(receiver),
  );
}

// Whether the signed-in user is the receiver of the shown detail's pending handover.
export function isPendingReceiver(panel, handover) {
  const user = recordOf(panel.bootstrap?.user);
  return (
    isRecord(handover) &&
    handover.status === 'pending' &&
    text(user.id) !== '' &&
    text(handover.to_user_id) === text(user.id)
  );
}

export const drawerOverviewMethods = {
  // Loads a drawer's detail (and, for a manager looking at a pending handover, the possible
  // receivers once), then opens its dialog. A detail that fails to load opens nothing.
  async accOpenDrawerDetail(id) {
    if (!this.accCanView()) return false;
    const drawerId = number(id);
    let answer;
    try {
      answer = await this.fetchAccDrawerDetail(drawerId);
    } catch (error) {
      this.fail(error);
      return false;
    }
    this.accDrawerDetail = isRecord(answer) ? answer : {};
    const handover = detailHandover(this);
    if (
      handover?.status === 'pending' &&
      this.accCap('drawerReport') &&
      this.accDrawerReceivers === null
    ) {
      this.accDrawerReceivers = await this.fetchAccReceivers();
    }
    this.accDrawerDetailDraft = detailDraft(drawerId, handover);
    this.modal = 'acc-drawer-detail';
    this.rerender();
    return true;
  },

  // Loads the open detail again after a change; its draft starts afresh from the new handover.
  // A failure is shown and keeps what the dialog shows.
  async accRefreshDrawerDetail() {
    const draft = this.accDrawerDetailDraft;
    if (!isRecord(draft)) return;
    try {
      const answer = await this.fetchAccDrawerDetail(draft.drawerId);
      this.accDrawerDetail = isRecord(answer) ? answer : {};
      this.accDrawerDetailDraft = detailDraft(draft.drawerId, detailHandover(this));
    } catch (error) {
      this.fail(error);
    }
  },

  // One change of the shown handover: one at a time; on success its toast, then the detail and
  // the overview load again. A refusal shows the server's message and keeps the draft.
  async accDrawerChange(send, success) {
    const done = await whileBusy(this, () => {
      this.rerender();
      return sendShowing(this, send, success);
    });
    this.rerender();
    if (done !== true) return false;
    await this.accRefreshDrawerDetail();
    await this.accReload('cash');
    return true;
  },

  // The receiver's confirmation: each method's amount as a whole number, never below 0.
  accConfirmHandoverFromDetail() {
    const handover = detailHandover(this);
    const draft = this.accDrawerDetailDraft;
    if (!isPendingReceiver(this, handover) || !isRecord(draft)) return false;
    return this.accDrawerChange(
      () =>
        this.drawer.requests.postHandoverConfirm(handover.id, {
          received: draft.received,
          note: draft.receiverNote,
        }),
      T.HANDOVER_RECEIVED,
    );
  },

  accReassignHandover() {
    const handover = detailHandover(this);
    const draft = this.accDrawerDetailDraft;
    if (!this.accCap('drawerReport') || !handover || !isRecord(draft)) return false;
    const receiver = number(draft.reassignTo);
    if (receiver <= 0) return refuse(this, T.RECEIVER_REQUIRED);
    return this.accDrawerChange(
      () => this.postAccHandoverReassign(handover.id, receiver),
      T.RECEIVER_CHANGED,
    );
  },

  accResolveHandover() {
    const handover = detailHandover(this);
    const draft = this.accDrawerDetailDraft;
    if (!this.accCap('drawerReport') || !handover || !isRecord(draft)) return false;
    return this.accDrawerChange(
      () => this.postAccHandoverResolve(handover.id, draft.managerNote),
      T.REVIEW_SAVED,
    );
  },
};
