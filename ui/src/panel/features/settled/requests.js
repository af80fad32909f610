// The settled tab's server path.

import { requestList } from '../../shared/relay.js';

export const settledRequests = {
  // Today's settled orders.
  fetchSettled() {
    return requestList('/settled-orders');
  },
};
