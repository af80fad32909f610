// The main area while the register is locked: the cashier list with the PIN form, or the first
// online login on a device that has no cashier yet; and the logout that leaves the working
// screens. Screens change `uiState` and redraw through the actions the page hands them
// (`actions.rerender`, `actions.toast`, `actions.refreshLockedState`, `actions.disposePanel`).

import { uiState } from '../app/state.js';
import { html, raw } from '../core/html.js';
import { commands } from '../core/commands.js';
import { icon, reportError } from '../core/format.js';
import * as T from '../core/texts/frame.js';
import * as A from '../core/texts/app.js';

const disabledWhileBusy = () => (uiState.busy ? raw(' disabled') : null);

function loginForm(buttonClass, buttonText) {
  return html`<form id="login-form" class="form-grid"><label>${T.LOGIN_USERNAME}<input name="username" autocomplete="username" required></label><label>${T.LOGIN_PASSWORD}<input name="password" type="password" autocomplete="current-password" required></label><label>${T.LOGIN_PIN}<input name="pin" inputmode="numeric" autocomplete="new-password" minlength="4" maxlength="6" required></label><button class="${buttonClass}" type="submit"${disabledWhileBusy()}>${buttonText}</button></form>`;
}

function cashierList() {
  return Array.isArray(uiState.boot?.cashiers) ? uiState.boot.cashiers : [];
}

export function selectedCashierId() {
  if (uiState.selectedCashier !== null) return uiState.selectedCashier;
  const cashiers = cashierList();
  return cashiers.length > 0 ? cashiers[0]?.user_id ?? null : null;
}

function cashierButton(cashier, selected) {
  const lockNote = cashier?.locked === true
    ? html`<small>${raw(icon('lock', 14))}${T.TEMP_LOCK}</small>`
    : null;
  return html`<button type="button" class="cashier${selected ? ' selected' : ''}" data-cashier="${cashier?.user_id}">${raw(icon('user', 18))}<span>${cashier?.user_name}</span>${lockNote}</button>`;
}

export function lockScreen() {
  const cashiers = cashierList();
  if (cashiers.length === 0) {
    return html`<div class="card narrow"><h2>${T.FIRST_LOGIN_HEADING}</h2><p class="muted">${T.FIRST_LOGIN_NOTE}</p>${loginForm('primary', T.FIRST_LOGIN_SUBMIT)}</div>`;
  }
  const selected = selectedCashierId();
  const buttons = cashiers.map((cashier) => cashierButton(cashier, cashier?.user_id === selected));
  return html`<div class="card narrow"><h2>${T.UNLOCK_HEADING}</h2><p class="muted">${T.UNLOCK_NOTE}</p><div class="cashier-list">${buttons}</div><form id="unlock-form" class="form-grid"><label>PIN<input name="pin" type="password" inputmode="numeric" autocomplete="current-password" minlength="4" maxlength="6" required autofocus></label><button class="primary" type="submit"${disabledWhileBusy()}>${T.UNLOCK_SUBMIT}</button></form><button type="button" class="link" id="show-login">${T.SHOW_LOGIN}</button><div id="login-panel" class="login-panel${uiState.loginOpen ? '' : ' hidden'}">${loginForm('secondary', T.LOGIN_SUBMIT)}</div></div>`;
}

// Cashier choice and the login toggle; the form handlers arrive with the unlock flow.
export function bindLockScreen(root, actions) {
  for (const button of root.querySelectorAll('[data-cashier]')) {
    button.addEventListener('click', () => {
      uiState.selectedCashier = Number(button.getAttribute('data-cashier'));
      actions.rerender();
    });
  }
  root.querySelector('#show-login')?.addEventListener('click', () => {
    uiState.loginOpen = !uiState.loginOpen;
    actions.rerender();
  });
  // The page is never reloaded: a form is never submitted to the origin.
  for (const form of root.querySelectorAll('#unlock-form, #login-form')) {
    form.addEventListener('submit', (event) => event.preventDefault());
  }
}

// Logout from the header. The confirmation dialog arrives with the lock screen's flows; until
// then the button logs out at once.
export async function confirmLogout(actions) {
  try {
    await commands.logout();
    actions.disposePanel();
    uiState.panel = null;
    uiState.loginOpen = true;
    await actions.refreshLockedState();
    actions.toast(A.LOGGED_OUT);
  } catch (error) {
    reportError(error, actions.toast);
  }
}
