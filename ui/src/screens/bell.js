// The notification bell in the header, drawn while a panel description is at hand: the unread
// count the server keeps for the signed-in user, a drop-down panel that lists the notifications,
// marks them read one by one or all at once, and switches the user's notification channels.
// Everything goes to the server through the panel relay; offline the bell is disabled. The
// bell's state lives in `uiState` (notifOpen, notifItems, notifUnread, notifPrefs,
// notifPrefsOpen).

import { html } from '../core/html.js';
import { icon } from '../core/icons.js';
import { persianDigits } from '../core/digits.js';
import { reportError } from '../core/errors.js';
import { commands } from '../core/commands.js';
import { uiState } from '../app/state.js';
import * as B from '../core/texts/bell.js';
import { isRecord, text } from '../core/values.js';

const LIST_LIMIT = 30;

// The notifications read so far; none while their request is held.
const loadedItems = () => (Array.isArray(uiState.notifItems) ? uiState.notifItems : []);

function request(path, body = {}) {
  return commands.panelRequest('POST', path, body);
}

// The answer's unread count, never below 0; `fallback` when the answer has none.
function unreadFrom(answer, fallback = 0) {
  const value = isRecord(answer) ? answer.unread_count : undefined;
  if (value === undefined || value === null) return Math.max(0, fallback);
  const n = Number(value);
  return Number.isFinite(n) ? Math.max(0, n) : 0;
}

function itemsFrom(answer) {
  const items = isRecord(answer) ? answer.items : undefined;
  return Array.isArray(items) ? items.filter(isRecord) : [];
}

function descriptionOnline() {
  return isRecord(uiState.panel) && uiState.panel.online === true;
}

// Usable while the panel description is fresh from the server and the register's permit holds.
export function bellUsable() {
  return descriptionOnline() && uiState.status?.state !== 'offline_blocked';
}

function notificationsActive() {
  const controls =
    isRecord(uiState.panel) && Array.isArray(uiState.panel.controls) ? uiState.panel.controls : [];
  const control = controls.find((entry) => isRecord(entry) && entry.key === 'notification');
  return control?.state === 'active';
}

function bellLabel(count) {
  return count > 0
    ? B.LABEL_PREFIX + persianDigits(String(count)) + B.LABEL_UNREAD_SUFFIX
    : B.LABEL;
}

function itemMarkup(item) {
  const read = item.read === true;
  const title = text(item.title) || text(item.label);
  const critical =
    item.priority === 'critical' ? html`<span class="notif-critical">${B.CRITICAL}</span>` : null;
  return html`
    <button
      type="button"
      class="notif-item ${read ? 'is-read' : 'is-unread'}"
      data-notif-read="${text(item.uuid)}"
    >
      <span class="notif-item-top">
        <strong>${title}</strong>
        ${critical}
      </span>
      <span class="notif-body">${text(item.body)}</span>
      <span class="notif-time">${text(item.created_label)}</span>
    </button>
  `;
}

// The list while its request is held says so: "no new notifications" only once the server said
// there are none.
function listMarkup(usable) {
  const items = uiState.notifItems;
  if (items === null && usable) {
    return html`<div class="notif-list"><div class="notif-empty">${B.PREFS_LOADING}</div></div>`;
  }
  if (!Array.isArray(items) || items.length === 0) {
    return html`<div class="notif-list"><div class="notif-empty">${usable ? B.EMPTY : B.OFFLINE_EMPTY}</div></div>`;
  }
  return html`<div class="notif-list">${items.map(itemMarkup)}</div>`;
}

function prefMarkup(pref) {
  const channel = text(pref.channel);
  const bypass = pref.critical_bypass === true ? html`<small>${B.CRITICAL_BYPASS}</small>` : null;
  return html`
    <label class="notif-pref">
      <span>
        ${text(pref.label)}
        ${bypass}
      </span>
      <input
        type="checkbox"
        data-notif-pref="${channel}"
        ${pref.enabled === true ? 'checked' : ''}
        ${channel === 'inapp' ? 'disabled' : ''}
      >
    </label>
  `;
}

function prefsMarkup() {
  const open = uiState.notifPrefsOpen === true;
  let body;
  if (uiState.notifPrefs === null) body = html`<div class="notif-empty">${B.PREFS_LOADING}</div>`;
  else if (uiState.notifPrefs.length === 0)
    body = html`<div class="notif-empty">${B.PREFS_EMPTY}</div>`;
  else body = uiState.notifPrefs.map(prefMarkup);
  return html`
    <div class="notif-card">
      <button
        type="button"
        class="notif-card-head"
        id="notif-prefs-toggle"
        aria-expanded="${open ? 'true' : 'false'}"
      >
        <span>${B.PREFS_TITLE}</span>
        ${icon(open ? 'minus' : 'plus', 18)}
      </button>
      <div class="notif-card-body" ${open ? '' : 'hidden'}>${body}</div>
    </div>
  `;
}

function panelMarkup(usable) {
  const anyUnread = loadedItems().some((item) => item.read !== true);
  return html`
    <div class="notif-panel" role="dialog" aria-label="${B.PANEL_LABEL}">
      <div class="notif-head">
        <h3>${B.HEADING}</h3>
        <div class="notif-head-actions">
          <button type="button" class="ghost" id="notif-read-all" ${anyUnread ? '' : 'disabled'}>
            ${icon('check-check', 16)}
            ${B.READ_ALL}
          </button>
          <button type="button" class="ghost" id="notif-close" aria-label="${B.CLOSE}">${icon('close', 16)}</button>
        </div>
      </div>
      ${listMarkup(usable)}
      ${prefsMarkup()}
    </div>
  `;
}

export function notificationBell() {
  const usable = bellUsable();
  const count = unreadFrom({ unread_count: uiState.notifUnread });
  const open = uiState.notifOpen === true;
  return html`
    <div class="notif-bell">
      <button
        type="button"
        class="ghost notif-btn"
        id="open-notifs"
        aria-haspopup="dialog"
        aria-expanded="${open ? 'true' : 'false'}"
        aria-label="${bellLabel(count)}"
        ${usable ? '' : 'disabled'}
      >
        ${icon('bell', 18)}
        <span class="notif-badge" ${count > 0 ? '' : 'hidden'}>${persianDigits(String(count))}</span>
      </button>
      ${open ? panelMarkup(usable) : null}
    </div>
  `;
}

// Refreshes `uiState.notifUnread` when the user's notifications can be asked for. A failure
// keeps the count; the caller renders.
export async function refreshUnreadCount() {
  if (!bellUsable() || !notificationsActive()) return;
  try {
    uiState.notifUnread = unreadFrom(await request('/notifications/unread'));
  } catch {
    // The count stays as it was; the next poll asks again.
  }
}

async function loadList(actions) {
  if (!descriptionOnline()) {
    uiState.notifItems = [];
    return;
  }
  try {
    const answer = await request('/notifications/list', { limit: LIST_LIMIT });
    uiState.notifItems = itemsFrom(answer);
    uiState.notifUnread = unreadFrom(answer);
  } catch (error) {
    uiState.notifItems = [];
    reportError(error, actions.toast);
  }
  actions.rerender();
}

async function markRead(uuid, actions) {
  const item = loadedItems().find((entry) => text(entry.uuid) === uuid);
  if (uuid === '' || !item || item.read === true) return;
  try {
    const answer = await request('/notifications/read', { uuid });
    item.read = true;
    uiState.notifUnread = unreadFrom(answer, uiState.notifUnread - 1);
  } catch (error) {
    reportError(error, actions.toast);
  }
  actions.rerender();
}

async function markAllRead(actions) {
  try {
    await request('/notifications/read-all');
    for (const item of loadedItems()) item.read = true;
    uiState.notifUnread = 0;
    actions.toast(B.ALL_READ);
  } catch (error) {
    reportError(error, actions.toast);
  }
  actions.rerender();
}

async function loadPrefs(actions) {
  try {
    uiState.notifPrefs = itemsFrom(await request('/notifications/preferences'));
  } catch (error) {
    uiState.notifPrefs = [];
    reportError(error, actions.toast);
  }
  actions.rerender();
}

async function savePref(box, actions) {
  const channel = box.getAttribute('data-notif-pref') ?? '';
  const enabled = box.checked;
  try {
    await request('/notifications/preferences/save', { channel, enabled });
    for (const pref of uiState.notifPrefs ?? []) {
      if (text(pref.channel) === channel) pref.enabled = enabled;
    }
    actions.toast(B.PREF_SAVED);
  } catch (error) {
    box.checked = !enabled;
    reportError(error, actions.toast);
  }
}

// Escape closes the open panel, like its close button, and gives the focus back to the bell.
// One listener for the page, put in at the first bind; it acts only while the panel is open.
let escapeActions = null;

function closeOnEscape(event) {
  if (event.key !== 'Escape' || uiState.notifOpen !== true || escapeActions === null) return;
  if (document.querySelector('dialog[open]')) return;
  event.preventDefault();
  uiState.notifOpen = false;
  escapeActions.rerender();
  document.getElementById('open-notifs')?.focus();
}

// Binds the bell after each render of the header: the bell button always, the panel's
// controls while it is open. `actions` gives the page's `toast` and `rerender`.
export function bindBell(root, actions) {
  const bell = root.querySelector('#open-notifs');
  if (!bell) return;
  if (escapeActions === null) document.addEventListener('keydown', closeOnEscape);
  escapeActions = actions;
  bell.addEventListener('click', () => {
    uiState.notifOpen = !uiState.notifOpen;
    if (uiState.notifOpen) {
      // Not read yet: the list says it is loading until the answer comes.
      uiState.notifItems = null;
      loadList(actions);
    }
    actions.rerender();
  });
  if (!uiState.notifOpen) return;
  root.querySelector('#notif-close')?.addEventListener('click', () => {
    uiState.notifOpen = false;
    actions.rerender();
  });
  root.querySelector('#notif-read-all')?.addEventListener('click', () => markAllRead(actions));
  for (const item of root.querySelectorAll('[data-notif-read]')) {
    item.addEventListener('click', () =>
      markRead(item.getAttribute('data-notif-read') ?? '', actions),
    );
  }
  root.querySelector('#notif-prefs-toggle')?.addEventListener('click', () => {
    uiState.notifPrefsOpen = !uiState.notifPrefsOpen;
    if (uiState.notifPrefsOpen && uiState.notifPrefs === null) loadPrefs(actions);
    actions.rerender();
  });
  for (const box of root.querySelectorAll('[data-notif-pref]')) {
    box.addEventListener('change', () => savePref(box, actions));
  }
}
