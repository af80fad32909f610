// The page's one notion of whether the server is in reach, read by everything that shows it:
// the status chip, the banners and the panel. The register's own status says so after its
// heartbeats went unanswered; the panel learns it sooner, when one of its own requests gets no
// answer and it goes over to its stored copy. Either one is enough for the whole page to show
// offline, so the chip never reads online over a panel that works on its stored copy, nor the
// panel shows the server's lists under a chip that reads offline (the poll puts the stored copy
// in with the status that found the server out of reach, app/start.js).
//
// Pure functions over the status and the panel controller; main thread only.

import { HELD_BEHIND_FAILED_STATE, OFFLINE_STATE } from '../core/texts/frame.js';

// The sync states in which the register itself finds the server out of reach.
const OFFLINE_STATES = new Set(['offline_pending', 'offline_blocked']);
// The states a lost connection turns into offline; a conflict or an unknown state stays as it is.
const ONLINE_STATES = new Set(['online_synced', 'online_degraded']);

export function statusOffline(status) {
  return OFFLINE_STATES.has(status?.state);
}

// Offline when the register's status says so or the panel drawn works on its stored copy.
export function pageOffline(status, panel) {
  if (statusOffline(status)) return true;
  return panel !== null && panel !== undefined && panel.online !== true;
}

// The status the chip draws: the register's own, or, while the page is offline and the status
// still reads online, the same status told as offline. A status that already names something
// worse (a refused session, a conflict) is drawn as it is.
export function chipStatus(status, offline) {
  if (!offline || status?.red === true || !ONLINE_STATES.has(status?.state)) return status;
  return { ...status, state: 'offline_pending', state_label: OFFLINE_STATE };
}

// The chip of a register that is online and sending, while one of today's orders has changes held
// behind an edit the server keeps answering "failed" (`stuck_note`): it names that, with the
// warning of a refusal, instead of reading as a sync under way that never ends.
export function heldChainChip(chip, today) {
  if (chip?.state !== 'online_degraded') return chip;
  const documents = Array.isArray(today?.documents) ? today.documents : [];
  const held = documents.some(
    (doc) => typeof doc?.stuck_note === 'string' && doc.stuck_note !== '',
  );
  return held ? { ...chip, state: 'sync_conflict', state_label: HELD_BEHIND_FAILED_STATE } : chip;
}
