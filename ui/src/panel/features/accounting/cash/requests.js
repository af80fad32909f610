// The drawer overview's server paths: the drawers under the overview's filters, one drawer's
// detail, the receivers a handover may be given to, and a manager's review note and reassignment
// of a handover. The receiver's confirmation is the drawer feature's (panel.drawer.requests).

import { request, read } from '../../../shared/relay.js';
import { isRecord, listOf, text } from '../../../../core/values.js';

const numberOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};
const flag = (value) => (value === true || value === 1 || value === '1' ? 1 : 0);

export const cashRequests = {
  fetchOverview({ status, from, to, onlyDiff } = {}) {
    return read('/cash-drawer/overview', {
      status: text(status),
      from: text(from),
      to: text(to),
      only_diff: flag(onlyDiff),
    });
  },

  fetchDetail(drawerId) {
    return read('/cash-drawer/detail', { drawer_id: drawerId });
  },

  // The possible receivers of a handover; a failure counts as none.
  // The receivers, or null when they could not be read (asked again at the next detail).
  async fetchReceivers() {
    try {
      const answer = await read('/cash-drawer/receivers');
      return isRecord(answer) ? listOf(answer.receivers) : [];
    } catch {
      return null;
    }
  },

  postHandoverResolve(handoverId, note, write = null) {
    return request('/cash-drawer/resolve', { handover_id: handoverId, note: text(note) }, write);
  },

  postHandoverReassign(handoverId, receiverUserId, write = null) {
    return request(
      '/cash-drawer/reassign',
      { handover_id: handoverId, receiver_user_id: numberOf(receiverUserId) },
      write,
    );
  },
};
