// What the panel's refresh timers share: whether a tick may ask the server anything, and whether
// the page or the panel is in a state in which a list must not change under the user.

const TYPING_TAGS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

// True while the register is not unlocked: the page hands the controller the locked status as
// soon as it has it, and every panel tick returns at once on it.
function registerLocked(panel) {
  return panel.status?.unlocked !== true;
}

// A tick runs only for a live controller on an unlocked register with the server in reach.
export function tickAllowed(panel) {
  return !panel.disposed && !registerLocked(panel) && panel.online;
}

export function pageHidden() {
  return globalThis.document?.visibilityState === 'hidden';
}

export function typingInField() {
  const focused = globalThis.document?.activeElement;
  return Boolean(focused && TYPING_TAGS.has(focused.tagName));
}

// A dialog is open or an action runs: no list may change under the user.
export function panelInUse(panel) {
  return Boolean(panel.modal) || Boolean(panel.busy);
}

// Something on the panel must not change under the user: a dialog, an order being edited or a
// running action.
export function panelOccupied(panel) {
  return panelInUse(panel) || Boolean(panel.order?.editingOrderId);
}

// Runs one turn of a timer unless its last turn, marked by `key` on `holder`, is still out: on a
// slow or hung server a timer never sends again while its own last request waits, so requests
// never pile up behind one another.
export async function unlessOut(holder, key, turn) {
  if (holder[key] === true) return;
  holder[key] = true;
  try {
    await turn();
  } finally {
    holder[key] = false;
  }
}

// A list's value in a form two reads can be compared by.
export function compact(value) {
  return JSON.stringify(value ?? null);
}
