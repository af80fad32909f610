// A server that stops answering, as the panel meets it. The first load that fails for lack of a
// connection begins an outage: the panel says so once (the failure's own text, then that the
// stored copy is shown) and asks the page for its stored copy at once, which the register reads
// from its own store without waiting on the server. Offline, the refresh timers stop, so the
// later ticks send nothing and show nothing. A load the server answers ends the outage, and so
// does an online description: the page's poll asks for one while the outage lasts (app/start.js).
// A refusal by the server is no outage: it is shown as every failure is.

import { errorDetail } from '../core/errors.js';
import { OUTAGE_STORED_COPY } from '../core/texts/panel.js';
import { errorText } from './format.js';

// The request got no answer: the server could not be reached, timed out or cut the link.
export function connectionLost(error) {
  return error !== null && typeof error === 'object' && error.code === 'network';
}

export const outageMethods = {
  // The failure of a list's load from the server.
  loadFailed(error) {
    if (!connectionLost(error)) {
      this.fail(error);
      return;
    }
    if (this.outage) return;
    this.outage = true;
    this.host?.toast?.(`${errorText(error)}\n${OUTAGE_STORED_COPY}`, 'error', errorDetail(error));
    Promise.resolve()
      .then(() => this.host?.useStoredPanel?.())
      .catch(() => {});
  },

  // A load the server answered. One that comes back after the panel went over to its stored
  // copy leaves the outage to the online description that ends it.
  serverAnswered() {
    if (this.online) this.outage = false;
  },
};
