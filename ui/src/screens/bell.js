// The notification bell in the header, drawn while a panel description is at hand. Its list,
// unread count and channel switches arrive with the notification flows; until then the bell is
// drawn without a count and does nothing.

import { html, raw } from '../core/html.js';
import { icon } from '../core/format.js';
import { uiState } from '../app/state.js';
import * as A from '../core/texts/app.js';

export function notificationBell() {
  return html`<div class="notif-bell"><button type="button" class="ghost notif-btn" id="open-notifs" aria-haspopup="dialog" aria-expanded="${uiState.notifOpen ? 'true' : 'false'}" aria-label="${A.BELL_LABEL}">${raw(icon('bell', 18))}</button></div>`;
}

export function bindBell(_root, _actions) {}

// Refreshes `uiState.notifUnread`; resolves when done and never rejects.
export async function refreshUnreadCount() {}
