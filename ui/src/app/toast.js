// One short message at the foot of the page. Each toast stays its full 3.2 s: its timer takes
// away only the toast it started with, so an earlier toast's timer never cuts a later one short.
// A toast says its message in Persian only: an error's technical detail goes to the log and to
// the status dialog's detail line, never here. It belongs to the cashier the page worked for when
// it was shown (visibleToast).

import { uiState, pageCashier } from './state.js';
import { renderApp, removeToastNode } from './render.js';

const TOAST_MS = 3200;

export function showToast(text, kind = 'ok') {
  putToast(text, kind);
  renderApp();
}

// The toast set for the next render, which the caller brings about.
export function putToast(text, kind = 'ok') {
  const shown = { text, kind, cashier: pageCashier() };
  uiState.toast = shown;
  setTimeout(() => {
    if (uiState.toast !== shown) return;
    uiState.toast = null;
    removeToastNode();
  }, TOAST_MS);
}
