// The work-session markup: the attendance bar at the top of the panel (status, role list,
// elapsed time, start/pause/resume/end, wallet and idle notices) and the idle dialog that asks a
// quiet user whether they are still at work. The panel's frame places both; its binder wires
// their controls and calls `startWorkTimerTick` after each render. Also the duration and
// "how long ago" texts they show.

import { html, raw } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import { persianDigits } from '../../../core/digits.js';
import { formatMoney } from '../../../core/format.js';
import * as T from '../../../core/texts/work.js';
import { text } from '../../../core/values.js';

const MINUTE = 60;
const HOUR = 3600;
const DAY = 86400;

// Whole, non-negative seconds of any value; what is not a finite number counts as 0.
export function wholeSeconds(value) {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) && n > 0 ? Math.floor(n) : 0;
}

const twoDigits = (n) => String(n).padStart(2, '0');

// "h:mm:ss" from one hour on, else "m:ss" (ASCII digits; callers show them in Persian digits).
export function formatDuration(seconds) {
  const total = wholeSeconds(seconds);
  const hours = Math.floor(total / HOUR);
  const minutes = Math.floor((total % HOUR) / MINUTE);
  const rest = twoDigits(total % MINUTE);
  return hours > 0 ? `${hours}:${twoDigits(minutes)}:${rest}` : `${minutes}:${rest}`;
}

// How long ago, in whole minutes, hours or days, in Persian digits.
export function formatAgo(seconds) {
  const total = wholeSeconds(seconds);
  if (total < MINUTE) return T.AGO_NOW;
  if (total < HOUR) return persianDigits(Math.floor(total / MINUTE)) + T.AGO_MINUTES;
  if (total < DAY) return persianDigits(Math.floor(total / HOUR)) + T.AGO_HOURS;
  return persianDigits(Math.floor(total / DAY)) + T.AGO_DAYS;
}

export const durationText = (seconds) => persianDigits(formatDuration(seconds));

// The user's open attendance in an attendance answer, or null.
export function openSession(data) {
  const session = data?.session;
  return session !== null && typeof session === 'object' ? session : null;
}

export const isWorking = (session) => session?.status === 'active';

// The seconds the bar counts: active time while working, paused time otherwise.
export function elapsedSeconds(session) {
  return wholeSeconds(isWorking(session) ? session.active_seconds : session?.paused_seconds);
}

export function availableRoles(data) {
  const roles = Array.isArray(data?.available_roles) ? data.available_roles : [];
  return roles.filter((role) => role !== null && typeof role === 'object');
}

// Work may start only with the device's position while presence is required and not yet
// confirmed today.
export function presenceNeeded(data) {
  return data?.presence_gps_required === true && data?.presence_confirmed_today !== true;
}

// The one-second tick that advances the bar's elapsed time between renders; one for the page.
let workTick = null;

export function stopWorkTimerTick() {
  if (workTick !== null) clearInterval(workTick);
  workTick = null;
}

// A redraw that left the bar as it was finds no new timer and leaves the running tick alone; the
// tick ends by itself once its element has left the page.
// The height the bar has while usable, noted where it is drawn anew (a layout read there), for
// its offline placeholder to keep.
export function noteWorkBarHeight(attendance, root) {
  const bar = root?.querySelector?.('.work-session-bar[data-pos-offline="active"]');
  if (bar) attendance.keptHeight = bar.offsetHeight;
}

export function startWorkTimerTick(root) {
  const element = root?.querySelector?.('[data-work-timer]');
  if (!element) return;
  stopWorkTimerTick();
  const base = wholeSeconds(element.getAttribute('data-work-timer'));
  const start = Date.now();
  const handle = setInterval(() => {
    if (!element.isConnected) {
      clearInterval(handle);
      if (workTick === handle) workTick = null;
      return;
    }
    element.textContent = durationText(base + Math.floor((Date.now() - start) / 1000));
  }, 1000);
  workTick = handle;
}

function walletNotice(data) {
  const wallet = data?.wallet_warning;
  const message = text(wallet?.message);
  if (wallet?.negative !== true || message === '') return '';
  const classes =
    wallet.blocked === true ? 'ws-wallet-warning ws-wallet-blocked' : 'ws-wallet-warning';
  return html`
    <div class="${classes}">
      ${icon('alert-circle', 16)}
      <span>
        ${message}
        ${T.WALLET_BALANCE}
        ${formatMoney(wallet.balance)}
      </span>
    </div>
  `;
}

function unavailableRow(control) {
  const reason = text(control.reason) || T.WORK_NEEDS_SERVER;
  return html`<div class="ws-row"><span class="ws-status">${icon('lock', 16)}${reason}</span></div>`;
}

function unreadRow(disabled) {
  return html`
    <div class="ws-row">
      <span class="ws-status">${T.WORK_UNREAD}</span>
      <button type="button" class="ghost" data-work-retry ${disabled}>${T.RETRY}</button>
    </div>
  `;
}

function idleRows(attendance, data, disabled) {
  const roles = availableRoles(data);
  const chosen = attendance.work.role;
  const options = roles.map((role) => {
    const value = text(role.value);
    return html`<option value="${value}" ${value === chosen ? 'selected' : ''}>${text(role.label)}</option>`;
  });
  const list = roles.length
    ? html`<select id="panel-work-role" class="ws-role-select" ${disabled}>${options}</select>`
    : '';
  const hint = presenceNeeded(data)
    ? html`<div class="ws-hint">${icon('location', 16)}${T.PRESENCE_HINT}</div>`
    : '';
  return html`
    <div class="ws-row">
      <span class="ws-status">${T.NOT_WORKING}</span>
      ${list}
      <button type="button" class="primary" data-work-action="start" ${disabled}>
        ${icon('play', 16)}
        ${T.START_LABEL}
      </button>
    </div>
    ${hint}
  `;
}

function roleLabel(attendance, data, session) {
  const own = text(session.role_label) || text(session.role);
  if (own) return own;
  const chosen = availableRoles(data).find((role) => text(role.value) === attendance.work.role);
  return chosen ? text(chosen.label) : '';
}

function idleHint(attendance, session) {
  if (attendance.work.idleRemaining !== null || !session.last_activity_at) return '';
  const idle = Number(session.idle_seconds);
  if (!(idle >= attendance.config().idle_warn_seconds)) return '';
  const outcome = isWorking(session) ? T.PAUSED : T.IDLE_HINT_ENDS;
  return html`
    <div class="ws-idle-hint">
      ${icon('clock', 16)}
      ${T.IDLE_HINT_PREFIX}
      ${formatAgo(idle)}
      ${T.IDLE_HINT_MIDDLE}
      ${outcome}
      ${T.IDLE_HINT_SUFFIX}
    </div>
  `;
}

function sessionRows(attendance, data, session, disabled) {
  const working = isWorking(session);
  const seconds = elapsedSeconds(session);
  const toggle = working
    ? html`
      <button type="button" class="ghost" data-work-action="pause" ${disabled}>
        ${icon('pause', 16)}
        ${T.PAUSE_LABEL}
      </button>
    `
    : html`
      <button type="button" class="primary" data-work-action="resume" ${disabled}>
        ${icon('play', 16)}
        ${T.RESUME_LABEL}
      </button>
    `;
  const status = html`
    <span class="ws-status ${working ? 'ws-active' : 'ws-paused'}">
      ${working ? T.WORKING : T.PAUSED}
      ${T.STATUS_SEPARATOR}
      ${roleLabel(attendance, data, session)}
    </span>
  `;
  const timer = html`<span class="ws-timer" data-work-timer="${seconds}" data-live>${durationText(seconds)}</span>`;
  const end = html`
    <button type="button" class="ghost danger" data-work-action="end" ${disabled}>
      ${icon('log-out', 16)}
      ${T.END_LABEL}
    </button>
  `;
  return html`<div class="ws-row">${status}${timer}${toggle}${end}</div>${idleHint(attendance, session)}`;
}

// The attendance bar; nothing when the control "work_session" is missing or hidden.
export function renderWorkBar(attendance) {
  const panel = attendance.panel;
  const control = panel.control('work_session');
  if (!control || control.state === 'hidden') return html``;
  const usable = control.state === 'active' && panel.online;
  const disabled = !usable || attendance.work.busy ? 'disabled' : '';
  const data = attendance.work.data;
  const session = openSession(data);
  let body;
  if (!usable) body = unavailableRow(control);
  else if (!data) body = unreadRow(disabled);
  else if (!session) body = idleRows(attendance, data, disabled);
  else body = sessionRows(attendance, data, session, disabled);
  // The placeholder, and the row shown while the bar's data is not read (as when the server has
  // just come back and its answer is on the way), keep the height the bar last had with its
  // controls, so the tabs under it stay put.
  const kept = attendance.keptHeight;
  const height = (!usable || !data) && kept > 0 ? raw(` style="min-height: ${kept}px"`) : null;
  return html`
    ${walletNotice(data)}
    <section
      class="work-session-bar"
      data-pos-permission="${text(control.permission)}"
      data-pos-offline="${usable ? 'active' : 'disabled'}"${height}
    >
      ${body}
    </section>
  `;
}

// The idle dialog, shown while an idle countdown runs.
export function renderIdleModal(attendance) {
  const panel = attendance.panel;
  const remaining = attendance.work?.idleRemaining;
  if (remaining === null || remaining === undefined || panel.stateOf('work_session') === 'hidden') {
    return html``;
  }
  const note = html`
    <p>
      ${T.IDLE_TEXT_START}
      <b>${T.PAUSED}</b>
      ${T.IDLE_TEXT_MIDDLE}
      ${panel.word('order')}
      ${T.IDLE_TEXT_END}
    </p>
  `;
  const left = html`
    <div class="ws-idle-countdown">
      ${T.IDLE_REMAINING}
      <b data-idle-remaining>${durationText(remaining)}</b>
    </div>
  `;
  const confirm = html`
    <button type="button" class="primary" id="ws-idle-confirm">
      ${icon('check', 16)}
      ${T.IDLE_CONFIRM}
    </button>
  `;
  return html`
    <div
      class="ws-idle-modal active"
      id="ws-idle-modal"
      role="dialog"
      aria-modal="true"
      aria-label="${T.IDLE_TITLE}"
    >
      <div class="ws-idle-card">
        <div class="ws-idle-icon">${icon('hourglass', 28)}</div>
        <h3>${T.IDLE_TITLE}</h3>
        ${note}${left}${confirm}
      </div>
    </div>
  `;
}
