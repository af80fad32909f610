// A server that stops answering, as the panel meets it. The first load that fails for lack of a
// connection begins an outage: the panel says so once (the failure's own text, then that the
// stored copy is shown) and asks the page for its stored copy at once, which the register reads
// from its own store without waiting on the server. Offline, the refresh timers stop, so the
// later ticks send nothing and show nothing. A load the server answers ends the outage, and so
// does an online description: the page's poll asks for one while the outage lasts (app/start.js).
// A refusal by the server is no outage: it is shown as every failure is.

const isError = (error) => error !== null && typeof error === 'object';

// The request was refused before anything left the register (its queue of server calls was
// full): nothing happened, and the server may be answering as ever.
export function notSent(error) {
  return isError(error) && error.delivery === 'not_sent';
}

// The request got no answer: the server could not be reached, timed out or cut the link. A
// request refused before it was sent is none: it says nothing of the server.
export function connectionLost(error) {
  return isError(error) && error.code === 'network' && !notSent(error);
}

// The answer did not say what happened: none came (above), or what came was not the server's
// word (a gateway's page, an answer past the bound). A write so answered may have arrived.
export function lostAnswer(error) {
  return connectionLost(error) || (isError(error) && error.delivery === 'lost');
}
