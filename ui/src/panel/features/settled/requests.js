// The settled tab's server path.

import { readList } from '../../shared/relay.js';

export const settledRequests = {
  // Today's settled orders.
  fetchSettled() {
    return readList('/settled-orders');
  },
};
