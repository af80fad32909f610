// The work session: the attendance answer the bar shows, the work actions (start with a role and,
// where presence is required, the device's position; pause; resume; end), the heartbeat that
// tells the server whether the user is active, and the idle countdown that pauses the work of a
// user who stopped responding. The heartbeat runs exactly while an attendance is open and the
// panel is online; neither it nor the countdown does anything while the register is locked.

import {
  activity,
  noteActivity,
  stopIdleCountdownTimer,
  takeActivitySeen,
} from '../../../core/activity.js';
import { WORK_DEFAULTS } from '../../../core/defaults.js';
import * as T from '../../../core/texts/work.js';
import { tickAllowed } from '../../shared/ticks.js';
import {
  availableRoles,
  durationText,
  elapsedSeconds,
  isWorking,
  openSession,
  presenceNeeded,
  startWorkTimerTick,
  renderWorkBar,
  renderIdleModal,
} from './bar.js';
import { workRequests } from './requests.js';
import { bindWorkControls } from './wiring.js';
import { text } from '../../../core/values.js';
import { describedWrite } from '../../shared/writes.js';
import * as W from '../../../core/texts/panel_writes.js';

const MIN_HEARTBEAT_SECONDS = 10;
const POSITION_TIMEOUT_MS = 12000;
// Activity this recent when the countdown runs out means the user came back in time.
const RETURN_GRACE_MS = 3000;
// The reading failed because the device has no position to give (as opposed to a refusal or a
// time-out): a system without a position service answers this way.
const POSITION_UNAVAILABLE = 2;

// The attendance state of a controller: the last answer, the chosen role, a running action and
// the seconds left on the idle countdown.
export function emptyWork(role = '') {
  return { data: null, role, busy: false, idleRemaining: null };
}

// The device's position as {lat, lng, accuracy}, read afresh with high accuracy.
export function readPosition() {
  const geolocation = globalThis.navigator?.geolocation;
  if (!geolocation || typeof geolocation.getCurrentPosition !== 'function') {
    return Promise.reject({ message: T.NO_POSITION_SERVICE });
  }
  return new Promise((resolve, reject) => {
    const failed = (error) =>
      reject({
        message: error?.code === POSITION_UNAVAILABLE ? T.NO_POSITION_SERVICE : T.POSITION_REFUSED,
      });
    try {
      geolocation.getCurrentPosition(
        ({ coords }) =>
          resolve({ lat: coords.latitude, lng: coords.longitude, accuracy: coords.accuracy }),
        failed,
        { enableHighAccuracy: true, timeout: POSITION_TIMEOUT_MS, maximumAge: 0 },
      );
    } catch (error) {
      failed(error);
    }
  });
}

async function startBody(attendance) {
  const body = {};
  if (attendance.work.role) body.role = attendance.work.role;
  if (presenceNeeded(attendance.work.data)) Object.assign(body, await readPosition());
  return body;
}

function endToast(answer) {
  const active = Number(answer?.summary?.active_seconds);
  if (active > 0) return T.WORK_ENDED_AFTER + durationText(active);
  return text(answer?.message) || T.WORK_ENDED;
}

// The attendance is forgotten (offline, or the load failed): the bar offers a retry.
function dropWork(attendance) {
  attendance.stopHeartbeat();
  attendance.work = emptyWork(attendance.work.role);
}

// The server closed the attendance: the bar goes back to "not working", roles and notices kept.
function closeSession(attendance) {
  const wasOpen = openSession(attendance.work.data) !== null;
  attendance.stopHeartbeat();
  if (wasOpen) attendance.panel.host.toast(T.WORK_CLOSED, 'error');
  const { session: _closed, ...rest } = attendance.work.data ?? {};
  attendance.work.data = rest;
  attendance.work.busy = false;
  attendance.panel.rerender();
}

async function applyHeartbeat(attendance, answer) {
  const session = openSession(answer);
  if (!session) {
    closeSession(attendance);
    return;
  }
  const work = attendance.work;
  const before = openSession(work.data)?.status;
  const hadCountdown = work.idleRemaining !== null;
  work.data = {
    ...(work.data ?? {}),
    session,
    attendance_config: answer.attendance_config ?? answer.config ?? work.data?.attendance_config,
  };
  const idle = Math.max(0, Number(answer.idle_seconds) || 0);
  const config = attendance.config();
  if (isWorking(session) && idle >= config.idle_warn_seconds) {
    const remaining = config.idle_countdown_seconds - (idle - config.idle_warn_seconds);
    if (remaining <= 0 || answer.should_pause === true) {
      attendance.hideIdleCountdown();
      await attendance.pauseForIdle();
    } else {
      attendance.showIdleCountdown(remaining);
    }
  } else {
    attendance.hideIdleCountdown();
  }
  const now = openSession(attendance.work.data);
  if (now?.status !== before || hadCountdown !== (attendance.work.idleRemaining !== null)) {
    attendance.panel.rerender();
  } else {
    attendance.syncTimer(now);
  }
}

// One second of the idle countdown; it stands still while the register is locked.
function countdownTick(attendance) {
  if (!tickAllowed(attendance.panel)) return;
  const work = attendance.work;
  if (work.idleRemaining === null) {
    stopIdleCountdownTimer();
    return;
  }
  work.idleRemaining -= 1;
  if (work.idleRemaining <= 0) {
    work.idleRemaining = null;
    stopIdleCountdownTimer();
    attendance.panel.rerender();
    attendance.pauseForIdle().catch(() => {});
    return;
  }
  const shown = globalThis.document?.querySelector('[data-idle-remaining]');
  if (shown) shown.textContent = durationText(work.idleRemaining);
}

// The state each work step leads to (none: the session ended).
const STEP_TARGETS = Object.freeze({
  start: 'active',
  pause: 'paused',
  resume: 'active',
  end: null,
});

// Her work session's state as the bar shows it and as a step depends on it: its status (null
// without a session open) with its words.
function workFields(data, target = null) {
  const status = text(openSession(data)?.status) || null;
  const label = status === 'active' ? T.WORKING : status === 'paused' ? T.PAUSED : W.WORK_NONE;
  return { status, target, labels: { status: label } };
}

// A work step as a write (shared/writes.js): based on the session as the bar showed it, read
// again just before the send; moved meanwhile (on another device), nothing is sent and the bar
// shows the session as it now stands; already where the step leads, it is told as done there.
function workWrite(attendance, action) {
  const target = Object.hasOwn(STEP_TARGETS, action) ? STEP_TARGETS[action] : null;
  return {
    basis: {
      seen: workFields(attendance.work.data, target),
      read: async () => workFields(await attendance.requests.fetchWorkPanel(), target),
      moved: () => attendance.load().then(() => attendance.panel.rerender()),
    },
    reload: () => attendance.load(),
    elsewhereText: () => W.DONE_ELSEWHERE,
  };
}

export class AttendanceFeature {
  constructor(panel) {
    this.panel = panel;
    this.dialogs = [];
    this.requests = workRequests;
    this.work = emptyWork();
    // The bar's height while usable (bar.js), kept by its offline placeholder; 0 until drawn.
    this.keptHeight = 0;
    this.heartbeatTimer = null;
    this.heartbeatBusy = false;
  }

  async load() {
    if (!this.panel.online) {
      dropWork(this);
      return;
    }
    try {
      const data = await this.requests.fetchWorkPanel();
      const session = openSession(data);
      this.work.data = data;
      this.work.role =
        text(session?.role) || text(availableRoles(data)[0]?.value) || this.work.role;
      this.work.busy = false;
      if (session) this.startHeartbeat();
      else this.stopHeartbeat();
    } catch {
      dropWork(this);
    }
  }

  // The heartbeat and idle timing in seconds; what the server leaves out takes the defaults.
  config() {
    const config = this.work?.data?.attendance_config;
    const pick = (key) => {
      const value = config?.[key];
      return value === null || value === undefined ? WORK_DEFAULTS[key] : Number(value);
    };
    return {
      heartbeat_seconds: pick('heartbeat_seconds'),
      idle_warn_seconds: pick('idle_warn_seconds'),
      idle_countdown_seconds: pick('idle_countdown_seconds'),
    };
  }

  startHeartbeat() {
    if (this.heartbeatTimer || this.panel.disposed) return;
    const seconds = this.config().heartbeat_seconds;
    const every = Math.max(MIN_HEARTBEAT_SECONDS, Number.isFinite(seconds) ? seconds : 60);
    this.heartbeatTimer = setInterval(() => {
      this.heartbeat().catch(() => {});
    }, every * 1000);
  }

  // Stops the heartbeat and ends a running idle countdown: without a heartbeat nothing would
  // ever end it.
  stopHeartbeat() {
    if (this.heartbeatTimer) clearInterval(this.heartbeatTimer);
    this.heartbeatTimer = null;
    this.hideIdleCountdown();
  }

  async heartbeat() {
    if (!tickAllowed(this.panel) || !openSession(this.work.data) || this.heartbeatBusy) return;
    this.heartbeatBusy = true;
    try {
      const answer = await this.requests.postWorkHeartbeat(takeActivitySeen());
      await applyHeartbeat(this, answer);
    } catch {
      // a missed heartbeat is made up by the next one
    } finally {
      this.heartbeatBusy = false;
    }
  }

  // Runs one work action; true when the server accepted it.
  async action(action) {
    const panel = this.panel;
    if (!panel.online || this.work.busy) return false;
    this.work.busy = true;
    panel.rerender();
    try {
      const body = action === 'start' ? await startBody(this) : {};
      const write = workWrite(this, action);
      const answer = await describedWrite(write, (w) =>
        this.requests.postWorkAction(action, body, w),
      );
      if (action === 'end') panel.host.toast(endToast(answer));
      noteActivity(false);
      this.hideIdleCountdown();
      await this.load();
      return true;
    } catch (error) {
      panel.fail(error);
      return false;
    } finally {
      this.work.busy = false;
      panel.rerender();
    }
  }

  showIdleCountdown(seconds) {
    this.work.idleRemaining = Math.max(0, Math.ceil(Number(seconds) || 0));
    if (activity.idleCountdownTimer !== null) return;
    activity.idleCountdownTimer = setInterval(() => countdownTick(this), 1000);
  }

  hideIdleCountdown() {
    if (this.work) this.work.idleRemaining = null;
    stopIdleCountdownTimer();
  }

  stopIdleCountdown() {
    stopIdleCountdownTimer();
  }

  async pauseForIdle() {
    if (this.work.busy || !tickAllowed(this.panel)) return;
    if (Date.now() - activity.lastActivityAt < RETURN_GRACE_MS) {
      activity.activitySeen = true;
      await this.heartbeat();
      return;
    }
    if (await this.action('pause')) this.panel.host.toast(T.IDLE_PAUSED, 'error');
  }

  // Writes the attendance's elapsed seconds into the bar's timer without a re-render.
  syncTimer(session) {
    const element = globalThis.document?.querySelector('[data-work-timer]');
    if (!element) return;
    const seconds = elapsedSeconds(session);
    element.setAttribute('data-work-timer', String(seconds));
    element.textContent = durationText(seconds);
    startWorkTimerTick(globalThis.document);
  }

  // Stops the heartbeat and the idle countdown of a controller that is let go.
  dispose() {
    this.stopHeartbeat();
  }

  // The bar above the tabs and the idle dialog; the shell draws both.
  bar() {
    return renderWorkBar(this);
  }

  idleDialog() {
    return renderIdleModal(this);
  }

  bind(root) {
    bindWorkControls(this, root);
  }
}
