// One short message at the foot of the page. Every toast starts its own 3.2 s timer, and each
// timer clears whatever toast is shown when it fires: a second toast shown 1 s after a first
// leaves 2.2 s later, with the first one's timer.

import { uiState } from './state.js';
import { renderApp, removeToastNode } from './render.js';

const TOAST_MS = 3200;

function expireToast() {
  uiState.toast = null;
  removeToastNode();
}

export function showToast(text, kind = 'ok') {
  uiState.toast = { text, kind };
  renderApp();
  setTimeout(expireToast, TOAST_MS);
}
