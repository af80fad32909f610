// One short message at the foot of the page. Each toast stays its full 3.2 s: its timer takes
// away only the toast it started with, so an earlier toast's timer never cuts a later one short.
// A failure may carry a technical detail (the HTTP client's English words): it is drawn under
// the Persian message, smaller and left to right, and never stands in for it.

import { uiState } from './state.js';
import { renderApp, removeToastNode } from './render.js';

const TOAST_MS = 3200;

export function showToast(text, kind = 'ok', detail = '') {
  const shown = { text, kind };
  if (typeof detail === 'string' && detail !== '') shown.detail = detail;
  uiState.toast = shown;
  renderApp();
  setTimeout(() => {
    if (uiState.toast !== shown) return;
    uiState.toast = null;
    removeToastNode();
  }, TOAST_MS);
}
