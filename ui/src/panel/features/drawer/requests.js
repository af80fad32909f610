// The shift drawer's server paths.

import { request, read } from '../../shared/relay.js';
import { paymentAmounts, wholeFrom } from '../../shared/amounts.js';
import { text } from '../../../core/values.js';

export const drawerRequests = {
  // The open drawer, the handovers waiting for this user, the receivers and the recent drawers.
  fetchDrawer() {
    return read('/cash-drawer/current');
  },

  postDrawerOpen(write = null) {
    return request('/cash-drawer/open', { opening_amount: 0 }, write);
  },

  // `drawerId`: the drawer she counted; the server holding it refuses to close another.
  postDrawerClose(draft, drawerId = null, write = null) {
    const body = {
      counted: paymentAmounts(draft?.counted),
      receiver_user_id: wholeFrom(draft?.receiverId),
      shift_label: text(draft?.shiftLabel),
      note: text(draft?.note),
    };
    if (drawerId !== null && drawerId !== undefined) body.drawer_id = drawerId;
    return request('/cash-drawer/close', body, write);
  },

  postHandoverConfirm(handoverId, draft, write = null) {
    return request(
      '/cash-drawer/confirm',
      {
        handover_id: handoverId,
        received: paymentAmounts(draft?.received),
        note: text(draft?.note),
      },
      write,
    );
  },
};
