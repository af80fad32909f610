// `renderApp` draws the whole page from `uiState`: the header, the warnings, the main area and
// the toast. `showToast` shows one short message for 3.2 s.

import { uiState } from './state.js';
import { escapeHtml, icon, hydrateIcons, persianDigits, iranClockText } from '../core/format.js';
import { lockScreen, bindLockScreen } from '../screens/lock.js';
import * as T from '../core/texts/frame.js';

export const pageRoot = document.getElementById('app');
if (!pageRoot) throw new Error('app root missing');

const TOAST_MS = 3200;
let clockTimer = null;

function stateClass(status) {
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

function statusChip(status) {
  const pending = Number(status.pending_operations) || 0;
  const queue = pending > 0 ? ` · ${persianDigits(pending)}${T.QUEUE_SUFFIX}` : '';
  const mark = icon(status.red ? 'alert-circle' : 'check-circle', 16);
  return `<button type="button" class="status-chip ${stateClass(status)}" id="open-status">${mark}<span>${escapeHtml(status.state_label)}${queue}</span></button>`;
}

function header(status, unlocked) {
  const title = status?.business_name ? escapeHtml(status.business_name) : T.APP_TITLE;
  const who = unlocked ? T.CASHIER_PREFIX + escapeHtml(status.current_user?.user_name) : T.LOCKED;
  const version = uiState.version
    ? `<span class="version-badge" title="${T.VERSION_TITLE}">${T.VERSION_PREFIX}${persianDigits(uiState.version)}</span>`
    : '';
  let tools = '';
  if (unlocked) {
    tools = `${statusChip(status)}<span class="iran-clock" id="iran-clock" title="${T.CLOCK_TITLE}"></span>
<button type="button" class="ghost" id="lock">${icon('lock', 16)}${T.LOCK_BUTTON}</button>
<button type="button" class="ghost" id="logout">${icon('log-out', 16)}${T.LOGOUT_BUTTON}</button>`;
  }
  return `<header class="topbar">
<div class="brand"><img src="/assets/quvra-app-icon.svg" alt="" width="34" height="34"><div><strong>${title}</strong><span>${who}</span></div>${version}</div>
${tools}
</header>`;
}

function warnings(status, unlocked) {
  if (!unlocked) return '';
  let out = '';
  if (status.update_required === true) {
    const min = status.min_app_version
      ? T.MIN_VERSION_PREFIX + persianDigits(status.min_app_version)
      : '';
    out += `<div class="warnings"><div class="warning danger">${icon('alert-circle', 16)}<span>${T.UPDATE_REQUIRED}${min}</span></div></div>`;
  }
  if (Array.isArray(status.warnings) && status.warnings.length > 0) {
    const items = status.warnings
      .map((w) => `<div class="warning ${escapeHtml(w.level)}">${icon('warning', 16)}<span>${escapeHtml(w.text)}</span></div>`)
      .join('');
    out += `<div class="warnings">${items}</div>`;
  }
  return out;
}

function toast() {
  const t = uiState.toast;
  if (!t) return '';
  return `<div class="toast ${escapeHtml(t.kind)}">${escapeHtml(t.text)}</div>`;
}

function startClock() {
  const write = () => {
    const el = document.getElementById('iran-clock');
    if (el) el.textContent = iranClockText();
  };
  write();
  if (clockTimer === null) clockTimer = setInterval(write, 1000);
}

export function renderApp() {
  const status = uiState.status;
  const unlocked = status?.unlocked === true;
  // The working screens of an unlocked register arrive with the cashier tabs and the panel.
  const main = unlocked ? '' : lockScreen();
  pageRoot.innerHTML = `<div class="shell">
${header(status, unlocked)}
${warnings(status, unlocked)}
<main class="content">${main}</main>
${toast()}
</div>`;
  startClock();
  if (!unlocked) bindLockScreen(pageRoot, renderApp);
  hydrateIcons(document);
}

export function showToast(text, kind = 'ok') {
  uiState.toast = { text, kind };
  renderApp();
  setTimeout(() => {
    uiState.toast = null;
    renderApp();
  }, TOAST_MS);
}
