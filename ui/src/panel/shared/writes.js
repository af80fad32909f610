// The panel's writes whose answer may never come. A request that got no answer (time-out, cut
// link) may have been carried out by the server, now or later: the manager is told so, the list
// it belongs to is reloaded, and the same write is remembered by its key. Pressed again, it is
// checked first: found done in the reloaded list, it is told as done and not sent; otherwise the
// manager is asked before it goes again. While the list cannot be seen (the server still out of
// reach, the panel on its stored copy) nothing is sent and nothing is recorded in its place: the
// resend waits for the server. A send that ends after its cashier locked and another unlocked
// speaks to its own cashier, when she is back (drafts.js).
//
// Main thread only, like the page.

import * as W from '../../core/texts/panel_writes.js';
import { RESEND_LABEL } from '../../core/texts/panel_actions.js';
import { keepNoteFor, senderPresent } from '../../app/drafts.js';
import { connectionLost } from '../outage.js';
import { errorText } from './format.js';
import { refuse } from './busy.js';

// The keys of the writes whose last send got no answer, for the page's life: the register's, not
// one cashier's, since the server may hold the write whoever presses again.
const unsure = new Set();

// Shows `text` to the cashier who sent `sent` (drafts.js draftsOf): now when her session is on
// the page, else once she unlocks again. Without `sent` it is shown now.
export function tellSender(panel, sent, text, kind = 'ok') {
  if (!sent || senderPresent(sent)) panel.host?.toast?.(text, kind);
  else keepNoteFor(sent, { text, kind });
}

// The list can be read from the server: online, the last load was answered, and the write's own
// list (when it says) was seen.
const serverSeen = (panel) => panel.online && panel.outage !== true;
const listVisible = (panel, write) => serverSeen(panel) && write.seen?.() !== false;

// Whether the write may go now. `write`: {key, reload(), seen?(), already?(), alreadyText?,
// ended?(), texts?: {title, message, maybe}, back?}. A write whose last send was answered goes at once. One that may
// have arrived is checked against its reloaded list: done already, it is said so and `ended()`
// runs; else, unless `confirmed`, the manager is asked and `resend` runs on her answer. Offline,
// or with the list out of sight, it waits for the server. Gives true only when it may go now.
export async function mayGo(panel, write, resend, { confirmed = false } = {}) {
  if (!unsure.has(write.key)) return true;
  if (!serverSeen(panel)) return refuse(panel, W.RESEND_WAITS);
  if (!confirmed) {
    await write.reload?.();
    if (!listVisible(panel, write)) return refuse(panel, W.RESEND_WAITS);
    if (write.already?.() === true) {
      unsure.delete(write.key);
      panel.host?.toast?.(write.alreadyText ?? W.ALREADY_DONE);
      await write.ended?.();
      panel.rerender();
      return false;
    }
    panel.openConfirm({
      title: write.texts?.title ?? W.WRITE_RESEND_TITLE,
      message: write.texts?.message ?? W.WRITE_RESEND_MESSAGE,
      label: RESEND_LABEL,
      danger: false,
      back: write.back,
      run: async () => {
        panel.closeModal();
        await resend();
      },
    });
    panel.rerender();
    return false;
  }
  return true;
}

// Sends the write: {done, answer} once the server answered. Without an answer the write may
// have arrived: it is said so (the write's own text, or the panel's; to the cashier who sent it
// when the write names her form as `sent`), remembered and its list reloaded. A refusal of a write sent again that its reloaded list shows done is told as done.
export async function sendWrite(panel, write, send) {
  const retry = unsure.has(write.key);
  try {
    const answer = await send();
    unsure.delete(write.key);
    return { done: true, answer };
  } catch (error) {
    if (connectionLost(error)) {
      unsure.add(write.key);
      // Said after the reload, so that a reload which finds the server gone too (and says so)
      // leaves this the last word: the write may have arrived.
      await write.reload?.();
      const said = `${errorText(error)}\n${write.texts?.maybe ?? W.WRITE_MAYBE_ARRIVED}`;
      tellSender(panel, write.sent, said, 'error');
      return { done: false, unsure: true };
    }
    if (retry && typeof write.already === 'function') {
      await write.reload?.();
      if (write.already() === true) {
        unsure.delete(write.key);
        panel.host?.toast?.(write.alreadyText ?? W.ALREADY_DONE);
        return { done: true, already: true };
      }
    }
    panel.fail(error);
    return { done: false };
  }
}

// Whether the write `key` may have arrived (its last send got no answer).
export function mayHaveArrived(key) {
  return unsure.has(key);
}
