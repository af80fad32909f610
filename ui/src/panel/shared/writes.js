// The one guard of the panel's writes. Every request that changes something on the server goes
// through `guardedWrite` (relay.js sends every request that is not a read through it), so a write
// added later cannot miss it.
//
// A write whose answer did not say what happened (no answer, a time-out, a cut link, a gateway's
// page instead of the server's answer, an answer past the bound) may have been carried out, now or
// later: the manager is told so at once, the list it belongs to is read again, and the send is
// remembered by its key, with its time, its figures and the draft it was sent from. The same send
// pressed again (from its draft not ended since, or a write without a draft of its own) is judged
// first on what the server holds after reading it again, never on what the page drew before: found
// done, it is told as done and not sent; found gone or past a limit, it is told so and not sent;
// otherwise the manager is asked, with the list to check on screen and the send named by its time
// and figures (and, when the server's state cannot tell, with what it holds), before it goes again,
// rebuilt on what the server now holds. A later write with the same figures from a draft ended
// since (sent, reset) or begun anew is a write of its own and goes unasked. While the list cannot
// be seen (the server still out of reach, the panel on its stored copy) nothing is sent and nothing
// is recorded in its place. A write that never left the register (its queue of server calls full,
// the server refusing the connection, a client or a header that could not be built) is told as not
// sent: nothing happened.
//
// What a write is, when its feature says more than its path and body: `describedWrite(write,
// send)` calls `send(write)`, and the requests module passes `write` on to the relay, which hands
// it to the guard as its last argument: {key, reload(), seen?(), judge?() or
// already?(), rebase?(body), label?, alreadyText?, texts?: {title, message, maybe}, back?,
// sent?, elsewhereText?()}. `judge()` gives {state: 'done' | 'open' | 'unclear' | 'refused',
// text?, elsewhere?} from the lists as reloaded ('unclear' asks with `text` before the question,
// 'refused' tells `text` and sends nothing, ends the write and closes its dialog; 'done' with
// `elsewhere` is done by another device's write, told by that text, never as hers); `already()`
// true is 'done' and anything else 'open'. A write the server refused that the reloaded lists
// show done was done elsewhere: `elsewhereText()` tells how, when the write can say. `rebase(body)` gives the body
// the send carries again, built on the reloaded lists. Without a description the key is the path
// and the body, and the list read again is the shown tab's.
//
// What a write is based on: `basis: {seen, read(), moved?(now), of?}` — the record as its form or
// dialog showed it when it opened and how to read it now. Just before every send, the first one
// too, the guard reads it again and the write's kind (write_kinds.js, by its path) judges: the
// send goes (with her changes over the fresh copy when the record moved only elsewhere), or
// nothing is sent, `moved(now)` puts the newer copy beside what she typed and the moved figure is
// named. A lost send is remembered with the record it was sent over: once the record has moved
// on, a later write of the same figures is a write of its own; a basis that names its record
// (`of`) also ends the question when any write reads that record in another state meanwhile.
//
// Main thread only, like the page.

import * as W from '../../core/texts/panel_writes.js';
import { RESEND_LABEL } from '../../core/texts/panel_actions.js';
import { draftEdition, draftsOf, keepNoteFor, senderPresent } from '../../app/drafts.js';
import { sendLost } from '../../app/sends.js';
import { serverDateLabel } from '../../core/dates.js';
import { connectionLost, lostAnswer, lostAnswerText, notSent } from '../outage.js';
import { errorText } from './format.js';
import { refuse } from './busy.js';
import { writeKindOf } from './write_kinds.js';

// The sends whose answer never came, by key, for the page's life: {at (the time it was sent),
// label (its figures), draft and edition (the draft it was sent from as it stood then; none for
// a write without a draft of its own)}. The register's, not one cashier's, since the server may
// hold the write whoever presses again.
const unsure = new Map();

// Whether `write` (described, its draft and that draft's edition now) presses again the send
// `record` remembers: a write without a draft of its own always does; one with a draft only from
// that draft, not ended since.
function sameSend(record, write) {
  if (!record) return false;
  if (record.over !== overOf(write)) return false;
  if (record.draft === null) return true;
  return write.draft === record.draft && write.edition === record.edition;
}

// The record a write was based on, as one text (none for a write based on none).
const overOf = (write) => (write.basis ? stableText(write.basis.seen) : null);

// The draft a write is sent from, as it stands now: {draft, edition}; a write without a draft of
// its own has none.
function sendOf(write) {
  const edition = write.sent ? draftEdition(write.sent.draft) : null;
  return { draft: edition === null ? null : write.sent.draft, edition };
}

// The line that names a send whose answer never came: its time and its figures.
function sendLine(record) {
  const at = serverDateLabel(new Date(record.at).toISOString(), true);
  return record.label ? `${W.SENT_AT}${at}${W.SENT_FIGURES}${record.label}` : `${W.SENT_AT}${at}`;
}

// The panel whose writes go now (the controller installs itself).
let current = null;

export function guardPanelWrites(panel) {
  current = panel;
}

export function releasePanelWrites(panel) {
  if (current === panel) current = null;
}

// Runs `send(write)`: the requests module passes `write` to the relay, and the relay to the
// guard, as the request's last argument.
export function describedWrite(write, send) {
  return send(write);
}

// Shows `text` to the cashier who sent `sent` (drafts.js draftsOf): now when her session is on
// the page, else once she unlocks again. Without `sent` it is shown now.
export function tellSender(panel, sent, text, kind = 'ok') {
  if (!sent || senderPresent(sent)) panel?.host?.toast?.(text, kind);
  else keepNoteFor(sent, { text, kind });
}

// A write's failure shown to the cashier who sent it: at once when she is on the page (the
// panel's own `fail`), else kept for her until she unlocks again. Nothing when she was told.
export function failToSender(panel, sent, error) {
  if (alreadyTold(error)) return;
  if (!sent || senderPresent(sent)) panel?.fail?.(error);
  else keepNoteFor(sent, { text: errorText(error), kind: 'error' });
}

// The list can be read from the server: online, and the last load was answered.
const serverSeen = (panel) => panel.online && panel.outage !== true;
const listVisible = (panel, write) => serverSeen(panel) && write.seen?.() !== false;

// The list a write belongs to, read again: its own, else the shown tab's lists.
async function reloadFor(panel, write) {
  try {
    if (typeof write.reload === 'function') await write.reload();
    else await panel.reloadShown?.();
  } catch {
    // a list that cannot be read is seen as not visible below
  }
}

// The refusals the guard ends a write with. Each is an error value the panel's `fail` knows:
// `told` says the manager was told already, `already` that the write was found done.
const told = (error) => ({ ...error, told: true });
// A write the guard ended for good (what it was about is gone, or done otherwise): its dialog
// has nothing left to send.
const ended = (error) => ({ ...told(error), ended: true });

// Asks the manager before the same write goes again, from over the dialog it was sent from.
// Resolves true when she asks for it to go.
function askResend(panel, write, record, unclear) {
  const question = write.texts?.message ?? W.WRITE_RESEND_MESSAGE;
  const message = [sendLine(record), unclear, question].filter(Boolean).join('\n');
  return new Promise((resolve) => {
    let answered = false;
    const answer = (yes) => {
      if (answered) return;
      answered = true;
      resolve(yes);
    };
    panel.openConfirm({
      title: write.texts?.title ?? W.WRITE_RESEND_TITLE,
      message,
      label: RESEND_LABEL,
      danger: false,
      back: write.back ?? (panel.modal !== 'confirm' ? (panel.modal ?? undefined) : undefined),
      // The write that asks holds the panel busy until she answers.
      asking: true,
      dropped: () => answer(false),
      run: () => {
        answer(true);
        panel.closeModal();
      },
    });
    panel.rerender();
  });
}

// What the server now holds says of the write: {state, text?} (see above).
function judged(write) {
  if (typeof write.judge === 'function') return write.judge() ?? { state: 'open' };
  return { state: write.already?.() === true ? 'done' : 'open' };
}

// Found done: by this write, as far as the lists can tell, or, with `elsewhere`, by another
// device's write, which is told as such and ends the write as a refusal would.
const alreadyDone = (write, elsewhere = null) =>
  typeof elsewhere === 'string' && elsewhere !== ''
    ? { message: elsewhere, code: 'done_elsewhere', told: false, ended: true }
    : { message: write.alreadyText ?? W.ALREADY_DONE, code: 'already_done', already: true };

// The same send again, after it got no answer: judged on the server's state read now. Resolves
// with the body to send when it may go; rejects with the panel's refusal otherwise.
async function checkedResend(panel, write, key, record, body) {
  if (!serverSeen(panel)) throw told(refusalOf(panel, W.RESEND_WAITS));
  await reloadFor(panel, write);
  if (!listVisible(panel, write)) throw told(refusalOf(panel, W.RESEND_WAITS));
  const found = judged(write);
  if (found.state === 'done') {
    unsure.delete(key);
    throw alreadyDone(write, found.elsewhere);
  }
  if (found.state === 'refused') {
    unsure.delete(key);
    throw ended(refusalOf(panel, found.text ?? W.RESEND_WAITS));
  }
  const unclear = found.state === 'unclear' ? found.text : null;
  if (!(await askResend(panel, write, record, unclear))) {
    throw { message: '', code: 'declined', told: true };
  }
  if (typeof write.rebase !== 'function') return body;
  const rebased = write.rebase(body);
  if (rebased === null || rebased === undefined) {
    unsure.delete(key);
    throw ended(refusalOf(panel, write.goneText ?? W.RESEND_GONE));
  }
  return rebased;
}

function refusalOf(panel, text) {
  refuse(panel, text);
  return { message: text, code: 'resend_waits' };
}

// Said at once, within the send's own time-out: the list's reload that follows may meet the
// server gone too and say so (outage.js); the write's word is then said again, to stay last.
// The write is named by its figures, so that it cannot go again unnoticed.
function tellMaybeArrived(panel, write, error) {
  const maybe = write.texts?.maybe ?? W.WRITE_MAYBE_ARRIVED;
  const said = [lostAnswerText(error), write.label, maybe].filter(Boolean).join('\n');
  tellSender(panel, write.sent, said, 'error');
  const outageBefore = panel.outage === true;
  Promise.resolve()
    .then(() => reloadFor(panel, write))
    .then(() => {
      if (panel.outage === true && !outageBefore) tellSender(panel, write.sent, said, 'error');
      panel.rerender();
    })
    .catch(() => {});
}

function stableText(value) {
  try {
    return JSON.stringify(value) ?? '';
  } catch {
    return String(value);
  }
}

// A record read now in a state other than the one a lost send went over has moved on since that
// send (it arrived, or another write changed the record): a later write of the same figures over
// the record is a write of its own, not that send again. Only a basis that names its record
// (`of`: the record and the fields it reads) is compared, since only then are the two in the same
// terms.
function forgetMovedOn(basis, now) {
  if (typeof basis.of !== 'string') return;
  const state = stableText(now ?? null);
  for (const [key, record] of unsure) {
    if (record.of === basis.of && record.over !== state) unsure.delete(key);
  }
}

// The first send of a write based on a record, judged on that record read just before it: gives
// the body to send; rejects with the panel's refusal when nothing may go.
async function judgedFirst(panel, write, path, body) {
  const basis = write.basis;
  const kind = writeKindOf(path);
  if (!basis || !kind) return body;
  let now;
  try {
    now = await basis.read();
  } catch (error) {
    throw { ...error, message: `${errorText(error)}\n${W.WRITE_NOT_SENT}` };
  }
  forgetMovedOn(basis, now);
  const verdict = kind.judge({ seen: basis.seen, now: now ?? null, body });
  if (verdict.stop === undefined) return verdict.go ?? body;
  // Done by another device's write (the record gone, or marked done by the judge): a write that
  // can say how is told so, from the lists read again, and ends as a refusal would.
  const gone = now === null || now === undefined;
  if ((gone || verdict.elsewhere === true) && typeof write.elsewhereText === 'function') {
    await reloadFor(panel, write);
    const said = write.elsewhereText();
    if (typeof said === 'string' && said !== '') throw alreadyDone(write, said);
  }
  basis.moved?.(now ?? null, verdict);
  throw told(refusalOf(panel, verdict.stop));
}

// Sends the write `send` to `path` with `body` through the guard (`send(body)` sends the body
// given, which a resend may have rebuilt), as `described` says it is (see above): resolves with
// the server's answer once it answered; rejects with the failure, marked for the panel's `fail`.
export async function guardedWrite(path, body, send, described = null) {
  const panel = current;
  const write = { ...(described ?? {}) };
  if (!panel) return send(body);
  // The panel on its stored copy shows what the server held, not what it holds: nothing is
  // written to it from there.
  if (!panel.online) throw told(refusalOf(panel, W.WRITE_NEEDS_SERVER));
  const key = write.key ?? `${path} ${stableText(body)}`;
  Object.assign(write, sendOf(write));
  // The cashier who sends: the word that it may have arrived is hers, whoever is on the page.
  if (!write.sent) write.sent = draftsOf({}, []);
  const record = unsure.get(key);
  const retry = sameSend(record, write);
  const sending = retry
    ? await checkedResend(panel, write, key, record, body)
    : await judgedFirst(panel, write, path, body);
  try {
    const answer = await send(sending);
    if (retry || sameSend(unsure.get(key), write)) unsure.delete(key);
    return answer;
  } catch (error) {
    if (notSent(error)) {
      throw { ...error, message: `${errorText(error)}\n${W.WRITE_NOT_SENT}` };
    }
    if (lostAnswer(error)) {
      unsure.set(key, {
        at: Date.now(),
        label: write.label ?? null,
        draft: write.draft,
        edition: write.edition,
        over: overOf(write),
        of: write.basis?.of ?? null,
      });
      sendLost(write.sent);
      tellMaybeArrived(panel, write, error);
      throw { ...error, told: true, maybeArrived: true };
    }
    // A refusal of the same write sent again that the server shows done (a removal that finds
    // nothing left to remove) is told as done. A first send refused over a record the server
    // shows done was done elsewhere, and a write that can say so (`elsewhereText`) is told so.
    const judgeable = typeof write.judge === 'function' || typeof write.already === 'function';
    if (judgeable && (retry || typeof write.elsewhereText === 'function')) {
      await reloadFor(panel, write);
      const found = judged(write);
      if (found.state === 'done') {
        unsure.delete(key);
        const elsewhere = found.elsewhere ?? (retry ? null : elsewhereOf(write));
        throw alreadyDone(write, elsewhere);
      }
    }
    throw error;
  }
}

// What a write found done by another device's write says: its own words, else the plain ones.
function elsewhereOf(write) {
  const said = typeof write.elsewhereText === 'function' ? write.elsewhereText() : null;
  return typeof said === 'string' && said !== '' ? said : W.DONE_ELSEWHERE;
}

// A described write sent, as its feature reads the outcome: {done, answer}; {done: true,
// already: true} for a write found done (told here; the feature ends its form as for a send);
// {done: false, unsure: true} for one whose answer never came (told by the guard); {done:
// false} for anything else (shown).
export async function sendWrite(panel, write, send) {
  try {
    const answer = await describedWrite(write, send);
    return { done: true, answer };
  } catch (error) {
    if (error?.already === true) {
      tellSender(panel, write.sent, error.message);
      return { done: true, already: true };
    }
    if (error?.maybeArrived === true) return { done: false, unsure: true };
    failToSender(panel, write.sent, error);
    return { done: false, ended: error?.ended === true };
  }
}

// Whether the write may go now: not while its last send got no answer and the server cannot be
// asked (offline, or on the stored copy), since nothing may be recorded in its place. The check
// against the server and the question come with the send itself (`guardedWrite`).
export async function mayGo(panel, write) {
  const record = unsure.get(write.key);
  if (record && !serverSeen(panel) && sameSend(record, { ...write, ...sendOf(write) })) {
    return refuse(panel, W.RESEND_WAITS);
  }
  return true;
}

// Whether the write `key` may have arrived (its last send got no answer).
export function mayHaveArrived(key) {
  return unsure.has(key);
}

// Whether `error` ended a write the manager has been told about already (asked, waited, may
// have arrived), so nothing more is to be shown.
export function alreadyTold(error) {
  return error !== null && typeof error === 'object' && error.told === true;
}

export { connectionLost };
