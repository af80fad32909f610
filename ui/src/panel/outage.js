// A server that stops answering, as the panel meets it. The first load that fails for lack of a
// connection begins an outage: the panel says so once (the failure's own text, then that the
// stored copy is shown) and asks the page for its stored copy at once, which the register reads
// from its own store without waiting on the server. Offline, the refresh timers stop, so the
// later ticks send nothing and show nothing. A load the server answers ends the outage, and so
// does an online description: the page's poll asks for one while the outage lasts (app/start.js).
// A refusal by the server is no outage: it is shown as every failure is.

// The request got no answer: the server could not be reached, timed out or cut the link.
export function connectionLost(error) {
  return error !== null && typeof error === 'object' && error.code === 'network';
}
