// A server that stops answering, as the panel meets it. The first load that fails for lack of a
// connection begins an outage: the panel says so once (the failure's own text, then that the
// stored copy is shown) and asks the page for its stored copy at once, which the register reads
// from its own store without waiting on the server. Offline, the refresh timers stop, so the
// later ticks send nothing and show nothing. A load the server answers ends the outage, and so
// does an online description: the page's poll asks for one while the outage lasts (app/start.js).
// A refusal by the server is no outage: it is shown as every failure is.

import { NETWORK_PREFIX } from '../core/texts/panel_writes.js';
import { errorText } from './shared/format.js';

const isError = (error) => error !== null && typeof error === 'object';

// Nothing of the request left the register, so nothing happened: refused before it was sent
// (its queue of server calls full, a client or a header that could not be built) or never
// connected (the server refused the connection, its address was not found, no secure link).
export function notSent(error) {
  return isError(error) && (error.delivery === 'not_sent' || error.delivery === 'unreached');
}

// The server could not be reached: no connection, a time-out or a cut link. A request the
// register held back itself is none: it says nothing of the server.
export function connectionLost(error) {
  return isError(error) && error.code === 'network' && error.delivery !== 'not_sent';
}

// The answer did not say what happened: none came, or what came was not the server's word (a
// gateway's page, an answer past the bound). A write so answered may have arrived; one that
// never left did not.
export function lostAnswer(error) {
  if (!isError(error) || notSent(error)) return false;
  return error.delivery === 'lost' || error.code === 'network';
}

// The words of a write whose answer was lost, for the line before "it may have arrived": what
// became of the answer (cut, timed out, never came), without the opening that says no connection
// was made, which the request that went out belies.
export function lostAnswerText(error) {
  const said = errorText(error);
  if (!isError(error) || error.code !== 'network' || !said.startsWith(NETWORK_PREFIX)) return said;
  const rest = said.slice(NETWORK_PREFIX.length).trim();
  return rest === '' ? said : rest;
}
