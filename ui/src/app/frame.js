// Markup of the page frame drawn around every screen: the header with the status chip, the
// warning banners, the queue card under the panel, the toast and the error card that stands in
// for a screen that failed to draw. Every value from the native side or the server goes through
// `html`, class names and ids included.

import { html, raw } from '../core/html.js';
import { icon } from '../core/icons.js';
import { persianDigits } from '../core/digits.js';
import * as T from '../core/texts/frame.js';
import * as A from '../core/texts/app.js';
import { text } from '../core/values.js';

const APP_ICON = '/assets/quvra-app-icon.svg';

function count(value) {
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? Math.trunc(n) : 0;
}

export function stateClass(status) {
  switch (status?.state) {
    case 'offline_blocked':
    case 'sync_conflict':
      return 'is-danger';
    case 'online_synced':
      return 'is-ok';
    case 'online_degraded':
      return 'is-warn';
    default:
      return 'is-offline';
  }
}

// The chip's icon per sync state. Only a synced register shows the check mark: a cashier must
// tell at a glance that sales pile up unsent (the crossed-out cloud), that the register is
// still sending (the turning arrows), that the server refused some of them (the warning) or
// that the permit has run out and nothing may be recorded (the ban).
const STATE_ICONS = {
  online_synced: 'check-circle',
  online_degraded: 'refresh',
  offline_pending: 'cloud-off',
  sync_conflict: 'warning',
  offline_blocked: 'ban',
};

// A state this page does not know reads as an alarm rather than as success.
function stateIcon(status) {
  const state = status?.state;
  return typeof state === 'string' && Object.hasOwn(STATE_ICONS, state)
    ? STATE_ICONS[state]
    : 'alert-circle';
}

function statusChip(status) {
  const pending = count(status?.pending_operations);
  const queue =
    pending > 0
      ? [T.LIST_SEPARATOR, persianDigits(pending), T.QUEUE_OPERATIONS, T.QUEUE_SUFFIX]
      : null;
  return html`<button type="button" class="status-chip ${stateClass(status)}" id="open-status">${icon(
    stateIcon(status),
    16,
  )}<span>${text(status?.state_label)}${queue}</span></button>`;
}

// `bell` is the notification bell's markup, drawn only while a panel description is at hand;
// `chip` is the status the chip draws (app/online.js), the register's own when not given.
export function header(status, unlocked, version, bell, chip = status) {
  const title = text(status?.business_name) || T.APP_TITLE;
  const who = unlocked ? T.CASHIER_PREFIX + text(status?.current_user?.user_name) : T.LOCKED;
  const badge = version
    ? html`<span class="version-badge" title="${T.VERSION_TITLE}">${T.VERSION_PREFIX}${persianDigits(version)}</span>`
    : null;
  const tools = unlocked
    ? html`
      ${statusChip(chip)}
      <span class="iran-clock" id="iran-clock" title="${T.CLOCK_TITLE}" data-live>
      </span>
      ${bell}
      <button type="button" class="ghost" id="lock">
        ${icon('lock', 16)}
        ${T.LOCK_BUTTON}
      </button>
      <button type="button" class="ghost" id="logout">
        ${icon('log-out', 16)}
        ${T.LOGOUT_BUTTON}
      </button>
    `
    : null;
  return html`
    <header class="topbar">
      <div class="brand">
        <img src="${APP_ICON}" alt="" width="34" height="34">
        <div>
          <strong>${title}</strong>
          <span>${who}</span>
        </div>
        ${badge}
      </div>
      ${tools}
    </header>
  `;
}

function printerNoticeText(notice) {
  return (
    T.PRINTER_UNKNOWN_HEAD +
    text(notice.unknown) +
    T.PRINTER_UNKNOWN_MIDDLE +
    text(notice.used) +
    T.PRINTER_UNKNOWN_TAIL
  );
}

// A session the server refused is mended only by signing in online again: the banner offers it
// (the page's root listens for the click, whichever redraw drew the banner).
function signInAgainButton() {
  return html`
    <button type="button" class="secondary" data-sign-in-again>
      ${icon('log-in', 16)}
      ${T.SIGN_IN_AGAIN}
    </button>
  `;
}

// The banners of an unlocked register, in a strip under the header that is always there and
// always as high as one banner: a banner that appears (a receipt printed elsewhere, the panel's
// stored copy, a refused session) moves no control under the cashier's pointer. The dangers come
// first; banners beyond the first scroll inside the strip. `printerNotice`: where the last
// receipt went when the saved printer was unknown, or null; `panelBanner`: the panel's own
// banner markup, or null.
export function warnings(status, unlocked, printerNotice = null, panelBanner = null) {
  if (!unlocked) return null;
  const parts = [];
  if (status.update_required === true) {
    const min = text(status.min_app_version);
    parts.push(
      html`
        <div class="warnings">
          <div class="warning danger">
            ${icon('alert-circle', 16)}
            <span>
              ${T.UPDATE_REQUIRED}
              ${min ? T.MIN_VERSION_PREFIX + persianDigits(min) : ''}
            </span>
          </div>
        </div>
      `,
    );
  }
  const list = Array.isArray(status.warnings) ? status.warnings : [];
  if (list.length > 0) {
    const items = list.map(
      (warning) =>
        html`
          <div class="warning ${text(warning?.level)}">
            ${icon('warning', 16)}
            <span>${text(warning?.text)}</span>
            ${warning?.code === 'session_refused' ? signInAgainButton() : null}
          </div>
        `,
    );
    parts.push(html`<div class="warnings">${items}</div>`);
  }
  if (printerNotice) {
    parts.push(
      html`
        <div class="warnings printer-notice">
          <div class="warning warning">
            ${icon('printer', 16)}
            <span>${printerNoticeText(printerNotice)}</span>
          </div>
        </div>
      `,
    );
  }
  if (panelBanner) parts.push(panelBanner);
  return html`<div class="banner-strip">${parts}</div>`;
}

// The collapsible card under the panel with today's ledger and the sync queue.
export function queueCard(status, open, body) {
  const queued = count(status?.pending_operations) + count(status?.conflicts);
  return html`
    <section class="card">
      <div
        class="card-head collapsible"
        id="toggle-queue"
        role="button"
        tabindex="0"
        aria-expanded="${open ? 'true' : 'false'}"
      >
        <h2>${A.QUEUE_HEADING}</h2>
        <span class="card-head-meta">
          <span class="muted">
            ${persianDigits(queued)}${T.QUEUE_OPERATIONS}${T.QUEUE_SUFFIX}
          </span>
          <span class="card-toggle">${icon(open ? 'minus' : 'plus', 18)}</span>
        </span>
      </div>
      <div class="card-body" id="queue-body"${open ? '' : raw(' style="display:none"')}>${body}</div>
    </section>
  `;
}

// A toast is a manual popover: shown (render.js), it stands in the top layer above any open
// dialog, which the page's own stacking cannot reach.
export function toastMarkup(toast) {
  if (!toast) return null;
  return html`<div class="toast ${text(toast.kind)}" popover="manual">${text(toast.text)}</div>`;
}

// Stands in for a screen that threw while drawing or binding, so the rest of the page lives on.
export function errorCard(error) {
  const message = error && typeof error.message === 'string' ? error.message : text(error);
  return html`
    <div class="card narrow render-error" role="alert">
      <div class="warning danger">
        ${icon('alert-circle', 16)}
        <span>${A.RENDER_FAILED}</span>
      </div>
      ${message ? html`<p class="muted">${message}</p>` : null}
    </div>
  `;
}

// `main` is the whole main area, `<main class="content">` and what it holds.
export function shell(head, banners, main, toast) {
  return html`<div class="shell">${head}${banners}${main}${toast}</div>`;
}
