// The page's activity record: when the user last did something, whether anything happened since
// the last work heartbeat, and the live management panel that the activity listeners reach.
// One per page; the panel's work session reads and clears `activitySeen` with each heartbeat.

// Mouse moves count at most once per this many milliseconds.
const MOVE_INTERVAL_MS = 5000;

export const activity = {
  lastActivityAt: Date.now(),
  activitySeen: false,
  listenersInstalled: false,
  // The panel's idle countdown timer (an interval handle), page-wide so that at most one runs.
  idleCountdownTimer: null,
  lastMouseMoveAt: 0,
};

let livePanel = null;

// The most recently constructed panel controller, or null.
export function currentPanel() {
  return livePanel;
}

export function setCurrentPanel(panel) {
  livePanel = panel ?? null;
}

// A disposed panel lets go of the page only if it is still the live one.
export function clearCurrentPanel(panel) {
  if (livePanel === panel) livePanel = null;
}

export function stopIdleCountdownTimer() {
  if (activity.idleCountdownTimer !== null) {
    clearInterval(activity.idleCountdownTimer);
    activity.idleCountdownTimer = null;
  }
}

// Reads and clears `activitySeen`, as the work heartbeat reports it.
export function takeActivitySeen() {
  const seen = activity.activitySeen;
  activity.activitySeen = false;
  return seen;
}

function sendWorkHeartbeat(panel) {
  const attendance = panel?.attendance;
  if (typeof attendance?.heartbeat !== 'function') return;
  try {
    Promise.resolve(attendance.heartbeat()).catch(() => {});
  } catch {
    // the heartbeat reports its own failures
  }
}

// Records activity now. With `reset`, a running idle countdown of the live panel ends: the
// countdown is hidden, the page redrawn and a work heartbeat tells the server the user is back.
export function noteActivity(reset = false) {
  activity.lastActivityAt = Date.now();
  activity.activitySeen = true;
  const panel = livePanel;
  const attendance = panel?.attendance;
  const countdown = attendance?.work?.idleRemaining;
  if (!reset || countdown === null || countdown === undefined) return;
  if (typeof attendance.hideIdleCountdown === 'function') {
    attendance.hideIdleCountdown();
  } else {
    attendance.work.idleRemaining = null;
    stopIdleCountdownTimer();
  }
  if (typeof panel.host?.rerender === 'function') panel.host.rerender();
  sendWorkHeartbeat(panel);
}

// Installs the page's activity listeners once (the first panel controller does this).
export function installActivityListeners(doc = globalThis.document) {
  if (activity.listenersInstalled || !doc) return;
  activity.listenersInstalled = true;
  const passive = { passive: true };
  const active = () => noteActivity(true);
  doc.addEventListener('pointerdown', active, passive);
  doc.addEventListener('keydown', active, passive);
  doc.addEventListener('wheel', active, passive);
  doc.addEventListener(
    'mousemove',
    () => {
      const now = Date.now();
      if (now - activity.lastMouseMoveAt < MOVE_INTERVAL_MS) return;
      activity.lastMouseMoveAt = now;
      noteActivity(true);
    },
    passive,
  );
  // Scrolling of any element, not only the page, reaches the document in the capture phase.
  doc.addEventListener('scroll', () => noteActivity(false), { passive: true, capture: true });
  doc.addEventListener('visibilitychange', () => {
    if (doc.visibilityState !== 'visible') return;
    noteActivity(true);
    sendWorkHeartbeat(livePanel);
  });
}
