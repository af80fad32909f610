// Markup of the main area while the register is locked: the cashier list with the PIN form,
// or the first online login on a device that has no cashier yet.

import { uiState } from '../app/state.js';
import { escapeHtml, icon } from '../core/format.js';
import * as T from '../core/texts/frame.js';

function loginForm(buttonClass, buttonText) {
  const disabled = uiState.busy ? ' disabled' : '';
  return `<form id="login-form" class="form-grid">
  <label>${T.LOGIN_USERNAME}<input name="username" autocomplete="username" required></label>
  <label>${T.LOGIN_PASSWORD}<input name="password" type="password" autocomplete="current-password" required></label>
  <label>${T.LOGIN_PIN}<input name="pin" inputmode="numeric" autocomplete="new-password" minlength="4" maxlength="6" required></label>
  <button class="${buttonClass}" type="submit"${disabled}>${buttonText}</button>
</form>`;
}

export function selectedCashierId() {
  const cashiers = uiState.boot?.cashiers ?? [];
  if (uiState.selectedCashier !== null) return uiState.selectedCashier;
  return cashiers.length > 0 ? cashiers[0].user_id : null;
}

export function lockScreen() {
  const cashiers = Array.isArray(uiState.boot?.cashiers) ? uiState.boot.cashiers : [];
  if (cashiers.length === 0) {
    return `<div class="card narrow">
<h2>${T.FIRST_LOGIN_HEADING}</h2>
<p class="muted">${T.FIRST_LOGIN_NOTE}</p>
${loginForm('primary', T.FIRST_LOGIN_SUBMIT)}
</div>`;
  }
  const selected = selectedCashierId();
  const buttons = cashiers
    .map((c) => {
      const cls = c.user_id === selected ? 'cashier selected' : 'cashier';
      const lockNote = c.locked ? `<small>${icon('lock', 14)}${T.TEMP_LOCK}</small>` : '';
      return `<button type="button" class="${cls}" data-cashier="${c.user_id}">${icon('user', 18)}<span>${escapeHtml(c.user_name)}</span>${lockNote}</button>`;
    })
    .join('');
  const disabled = uiState.busy ? ' disabled' : '';
  const loginClass = uiState.loginOpen ? 'login-panel' : 'login-panel hidden';
  return `<div class="card narrow">
<h2>${T.UNLOCK_HEADING}</h2>
<p class="muted">${T.UNLOCK_NOTE}</p>
<div class="cashier-list">${buttons}</div>
<form id="unlock-form" class="form-grid">
  <label>PIN<input name="pin" type="password" inputmode="numeric" autocomplete="current-password" minlength="4" maxlength="6" required autofocus></label>
  <button class="primary" type="submit"${disabled}>${T.UNLOCK_SUBMIT}</button>
</form>
<button type="button" class="link" id="show-login">${T.SHOW_LOGIN}</button>
<div id="login-panel" class="${loginClass}">${loginForm('secondary', T.LOGIN_SUBMIT)}</div>
</div>`;
}

// Cashier choice and the login toggle; the form handlers arrive with the unlock flow.
export function bindLockScreen(root, rerender) {
  for (const button of root.querySelectorAll('[data-cashier]')) {
    button.addEventListener('click', () => {
      uiState.selectedCashier = Number(button.getAttribute('data-cashier'));
      rerender();
    });
  }
  root.querySelector('#show-login')?.addEventListener('click', () => {
    uiState.loginOpen = !uiState.loginOpen;
    rerender();
  });
  // The page is never reloaded: a form is never submitted to the origin.
  for (const form of root.querySelectorAll('#unlock-form, #login-form')) {
    form.addEventListener('submit', (event) => event.preventDefault());
  }
}
