// The main area while the register is locked: the cashier list with the PIN form, or the first
// online login on a device that has no cashier yet; and the logout that leaves the working
// screens. Screens change `uiState` and redraw through the actions the page hands them
// (`actions.rerender`, `actions.toast`, `actions.loadUnlockedData`, `actions.refreshLockedState`,
// `actions.disposePanel`).

import { uiState } from '../app/state.js';
import { html, raw } from '../core/html.js';
import { commands } from '../core/commands.js';
import { icon, hydrateIcons } from '../core/icons.js';
import { reportError } from '../core/errors.js';
import { requiredFilled } from '../core/forms.js';
import { declareDraft, resetDraft, clearSessionDrafts } from '../app/drafts.js';
import { focusStartField } from '../app/view_snapshot.js';
import * as T from '../core/texts/lock.js';

const disabledWhileBusy = () => (uiState.busy ? raw(' disabled') : null);

// The fields keep what is typed across redraws (drafts.js); they belong to whoever is signing
// in, not to a session. The secrets (password and PINs) go when a sign-in succeeds, and also
// when one is refused: a refused secret is typed anew.
const login = declareDraft('login', { username: '', password: '', pin: '' }, { session: false });
const unlock = declareDraft('unlock', { pin: '' }, { session: false });
const LOGIN_SECRETS = ['password', 'pin'];

// The offline PIN is a secret like the unlock PIN: it is never shown in clear while typed.
// `first`: the form is the screen's only one, so its first field takes the focus.
function loginForm(buttonClass, buttonText, first) {
  const focus = first ? raw(' data-autofocus') : null;
  return html`
    <form id="login-form" class="form-grid" novalidate>
      <label>
        ${T.LOGIN_USERNAME}
        <input
          id="login-username"
          name="username"
          autocomplete="username"
          required
          data-draft="login.username"
          value="${login.username}"${focus}
        >
      </label>
      <label>
        ${T.LOGIN_PASSWORD}
        <input
          id="login-password"
          name="password"
          type="password"
          autocomplete="current-password"
          required
          data-draft="login.password"
          value="${login.password}"
        >
      </label>
      <label>
        ${T.LOGIN_PIN}
        <input
          id="login-pin"
          name="pin"
          type="password"
          inputmode="numeric"
          autocomplete="new-password"
          maxlength="6"
          required
          data-draft="login.pin"
          value="${login.pin}"
        >
      </label>
      <button class="${buttonClass}" type="submit"${disabledWhileBusy()}>${buttonText}</button>
    </form>
  `;
}

function cashierList() {
  return Array.isArray(uiState.boot?.cashiers) ? uiState.boot.cashiers : [];
}

// The cashier the PIN is for: the one chosen on this screen, or the device's only cashier. With
// several and none chosen there is none, also right after a lock: whoever comes to the register
// next names herself, since a PIN typed for a cashier picked by default would count as that
// cashier's wrong PIN and could lock her out.
export function selectedCashierId() {
  const cashiers = cashierList();
  const chosen = uiState.selectedCashier;
  if (chosen !== null && cashiers.some((cashier) => cashier?.user_id === chosen)) return chosen;
  return cashiers.length === 1 ? (cashiers[0]?.user_id ?? null) : null;
}

function cashierButton(cashier, selected) {
  const lockNote =
    cashier?.locked === true ? html`<small>${icon('lock', 14)}${T.TEMP_LOCK}</small>` : null;
  return html`
    <button
      type="button"
      class="cashier${selected ? ' selected' : ''}"
      data-cashier="${cashier?.user_id}"
    >
      ${icon('user', 18)}
      <span>${cashier?.user_name}</span>
      ${lockNote}
    </button>
  `;
}

export function lockScreen() {
  const cashiers = cashierList();
  if (cashiers.length === 0) {
    return html`
      <div class="card narrow">
        <h2>${T.FIRST_LOGIN_HEADING}</h2>
        <p class="muted">${T.FIRST_LOGIN_NOTE}</p>
        ${loginForm('primary', T.FIRST_LOGIN_SUBMIT, true)}
      </div>
    `;
  }
  const selected = selectedCashierId();
  // The focus goes where the next key is meant: the online sign-in when it was opened for one
  // (a refused session), else the PIN, also while nobody is chosen: a cashier who comes to the
  // register types her PIN first, and a PIN sent with no name chosen is answered with the request
  // to choose one and kept for her. A name holding the focus would swallow the digits, and Enter
  // would choose that name without a word.
  const focusLogin = uiState.loginOpen;
  const focusPin = !focusLogin;
  const buttons = cashiers.map((cashier) => cashierButton(cashier, cashier?.user_id === selected));
  return html`
    <div class="card narrow">
      <h2>${T.UNLOCK_HEADING}</h2>
      <p class="muted">${T.UNLOCK_NOTE}</p>
      <div class="cashier-list">${buttons}</div>
      <form id="unlock-form" class="form-grid" novalidate>
        <label>
          PIN
          <input
            id="unlock-pin"
            name="pin"
            type="password"
            inputmode="numeric"
            autocomplete="current-password"
            maxlength="6"
            required${focusPin ? raw(' data-autofocus') : null}
            data-draft="unlock.pin"
            value="${unlock.pin}"
          >
        </label>
        <button class="primary" type="submit"${disabledWhileBusy()}>${T.UNLOCK_SUBMIT}</button>
      </form>
      <button type="button" class="link" id="show-login">${T.SHOW_LOGIN}</button>
      <div id="login-panel" class="login-panel${uiState.loginOpen ? '' : ' hidden'}">${loginForm('secondary', T.LOGIN_SUBMIT, focusLogin)}</div>
    </div>
  `;
}

const PIN_DIGIT = /^[0-9\u06f0-\u06f9\u0660-\u0669]$/;

// The page's own check of a first-login PIN: 4 to 6 digits, ASCII, Persian or Arabic-Indic.
// The native side converts the digits and checks its rule again.
export function isPinFormat(text) {
  const pin = [...String(text ?? '').trim()];
  return pin.length >= 4 && pin.length <= 6 && pin.every((c) => PIN_DIGIT.test(c));
}

function fieldValue(form, name) {
  const field = form?.elements?.namedItem(name);
  return field && typeof field.value === 'string' ? field.value : '';
}

export async function submitUnlock(event, actions) {
  event.preventDefault();
  if (uiState.busy) return;
  const form = event.currentTarget;
  if (!requiredFilled(form, actions.toast)) return;
  // The PIN goes as typed: the native side normalises its digits and blanks.
  const pin = fieldValue(form, 'pin');
  const userId = selectedCashierId();
  if (userId === null || userId === undefined) {
    // Nothing is sent, so the PIN counts against nobody; it stays in its field, which keeps the
    // focus, for when she has chosen her name. It is selected, so a PIN typed again replaces it.
    const field = form.elements.namedItem('pin');
    field?.focus();
    field?.select?.();
    actions.toast(T.CHOOSE_CASHIER, 'error');
    return;
  }
  // The button shows at once that the PIN is being checked.
  uiState.busy = true;
  actions.rerender();
  try {
    uiState.status =
      userId === uiState.status?.current_user?.user_id
        ? await commands.unlock(pin)
        : await commands.unlockUser(userId, pin);
    resetDraft(unlock);
    await actions.loadUnlockedData();
  } catch (error) {
    resetDraft(unlock);
    reportError(error, actions.toast);
    // A lock-out shows at once beside the cashier's name.
    if (error?.code === 'locked') await refreshCashiers();
  } finally {
    uiState.busy = false;
    actions.rerender();
  }
}

async function refreshCashiers() {
  try {
    uiState.boot = await commands.bootstrap();
  } catch {
    // The list keeps its marks until the next read.
  }
}

// The header's lock: nobody is chosen when the lock screen shows, so that the next PIN typed is
// checked against the cashier who names herself, not against the one who left. A refused lock
// leaves the page as it was.
export async function lockRegister(actions) {
  try {
    await commands.lock();
  } catch {
    return;
  }
  uiState.selectedCashier = null;
  await actions.refreshLockedState();
}

export async function submitLogin(event, actions) {
  event.preventDefault();
  if (uiState.busy) return;
  const form = event.currentTarget;
  if (!requiredFilled(form, actions.toast)) return;
  const pin = fieldValue(form, 'pin').trim();
  if (!isPinFormat(pin)) {
    form.elements.namedItem('pin')?.focus();
    actions.toast(T.PIN_FORMAT, 'error');
    return;
  }
  const credentials = {
    username: fieldValue(form, 'username'),
    password: fieldValue(form, 'password'),
    pin,
    businessId: null,
  };
  uiState.busy = true;
  actions.rerender();
  try {
    uiState.status = await commands.login(credentials);
    resetDraft(login);
    uiState.loginOpen = false;
    uiState.boot = await commands.bootstrap();
    await actions.loadUnlockedData();
  } catch (error) {
    // The user name stays for the next try; the refused secrets are typed anew.
    resetDraft(login, ...LOGIN_SECRETS);
    reportError(error, actions.toast);
  } finally {
    uiState.busy = false;
    actions.rerender();
  }
}

// A digit typed while a name holds the focus (reached by Tab) is the PIN's: the focus moves to the
// PIN field before the key's character is put in, so it lands there.
function sendDigitsToPin(root, button) {
  button.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey || !PIN_DIGIT.test(event.key)) return;
    root.querySelector('#unlock-pin')?.focus();
  });
}

export function bindLockScreen(root, actions) {
  for (const button of root.querySelectorAll('[data-cashier]')) {
    // Chosen by a click or by Enter or Space on the name: the redraw gives the focus to the PIN.
    button.addEventListener('click', () => {
      uiState.selectedCashier = Number(button.getAttribute('data-cashier'));
      actions.rerender();
    });
    sendDigitsToPin(root, button);
  }
  // Opened, the online sign-in takes the focus in its first field, where the next key is meant;
  // closed, the PIN field takes it back.
  root.querySelector('#show-login')?.addEventListener('click', () => {
    uiState.loginOpen = !uiState.loginOpen;
    actions.rerender();
    document.getElementById(uiState.loginOpen ? 'login-username' : 'unlock-pin')?.focus();
  });
  root.querySelector('#unlock-form')?.addEventListener('submit', (event) => {
    submitUnlock(event, actions);
  });
  root.querySelector('#login-form')?.addEventListener('submit', (event) => {
    submitLogin(event, actions);
  });
}

function logoutDialogMarkup() {
  return html`
    <h2>${T.LOGOUT_HEADING}</h2>
    <p class="muted">${T.LOGOUT_NOTE}</p>
    <div class="actions">
      <button type="button" class="secondary" id="logout-cancel">${T.LOGOUT_CANCEL}</button>
      <button type="button" class="danger" id="logout-confirm">
        ${icon('log-out', 16)}
        ${T.LOGOUT_CONFIRM}
      </button>
    </div>
  `;
}

async function logOut(dialog, actions) {
  try {
    await commands.logout();
    actions.disposePanel();
    uiState.panel = null;
    uiState.loginOpen = true;
    uiState.selectedCashier = null;
    // Everything typed and not sent belongs to the session that typed it (the invoice lines,
    // the order being entered or edited, every field): the next sign-in may be another
    // cashier's or another business's.
    clearSessionDrafts();
    await actions.refreshLockedState();
    actions.toast(T.LOGGED_OUT);
  } catch (error) {
    reportError(error, actions.toast);
  } finally {
    dialog.close();
    // The dialog gives the focus back to the logout button, which is gone: the sign-in form's
    // first field takes it.
    focusStartField(document.getElementById('app'));
  }
}

// The server refused this device's session: the register locks and opens the online sign-in
// under the lock screen, so a cashier signs in again (or unlocks with a PIN to go on offline).
// Nothing is erased: the queue and every cashier's PIN stay.
export async function signInAgain(actions) {
  try {
    await commands.lock();
  } catch (error) {
    reportError(error, actions.toast);
    return;
  }
  uiState.loginOpen = true;
  uiState.selectedCashier = null;
  await actions.refreshLockedState();
}

// The logout confirmation. However the dialog closes (cancel, Escape, after the logout), it
// leaves the page.
export function confirmLogout(actions) {
  const dialog = document.createElement('dialog');
  dialog.className = 'status-dialog';
  dialog.innerHTML = logoutDialogMarkup().text;
  document.body.append(dialog);
  dialog.addEventListener('close', () => dialog.remove());
  dialog.querySelector('#logout-cancel').addEventListener('click', () => dialog.close());
  const confirm = dialog.querySelector('#logout-confirm');
  confirm.addEventListener('click', () => {
    // A second click while the logout runs would log out twice.
    if (confirm.disabled) return;
    confirm.disabled = true;
    logOut(dialog, actions);
  });
  dialog.showModal();
  hydrateIcons(dialog);
  return dialog;
}
