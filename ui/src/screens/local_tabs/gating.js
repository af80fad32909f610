// What the device's offline permit lets the local tabs offer: the verdict per operation, the
// notice that stands in for a form the permit refuses, and the tab bar that leaves out the
// tabs the permit does not allow.

import { uiState } from '../../app/state.js';
import { currentPanel } from '../../app/panel_slot.js';
import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import * as T from '../../core/texts/local_tabs.js';

export const VIEW_CASHIER = 'cashier';
export const VIEW_ORDERS = 'orders';
export const VIEW_EXPENSE = 'expense';
export const VIEW_MENU = 'menu';
export const VIEW_HISTORY = 'history';

function lease() {
  const value = uiState.status?.lease;
  return value !== null && typeof value === 'object' ? value : null;
}

export function leaseAllowlist() {
  const list = lease()?.allowlist;
  return Array.isArray(list) ? list : [];
}

export function leaseProfile() {
  const profile = lease()?.profile;
  return typeof profile === 'string' ? profile : '';
}

// The verdict on one operation: the panel description's own control while a panel is at hand,
// else the permit's allowlist.
export function controlState(key) {
  const panel = currentPanel();
  const controls = panel?.bootstrap?.controls;
  if (panel && Array.isArray(controls)) {
    const control = controls.find((entry) => entry?.key === key);
    return typeof control?.state === 'string' ? control.state : 'hidden';
  }
  return leaseAllowlist().includes(key) ? 'active' : 'hidden';
}

export function blockedNotice(text) {
  return html`<div class="blocked">${icon('alert-circle', 18)}<span>${text}</span></div>`;
}

// The register's own profile rule: orders and menu changes run only under the full food
// profile, a quick invoice never does. A tab whose every action the register would refuse is
// not offered.
export const FULL_FOOD_PROFILE = 'food_full';

export function ordersAllowed() {
  return leaseProfile() === FULL_FOOD_PROFILE && leaseAllowlist().includes('order.create');
}

// Whether the register records a quick invoice at all, online or not: its invoices are its own
// local documents, which the full food profile never takes.
export function registerRecordsInvoices() {
  return leaseProfile() !== FULL_FOOD_PROFILE;
}

export function invoiceAllowed() {
  return registerRecordsInvoices() && controlState('invoice.create') === 'active';
}

// The expense form has a tab of its own only while the quick-invoice tab, which holds it
// otherwise, is not offered.
export function expenseTabAllowed() {
  return !invoiceAllowed() && controlState('expense.create') === 'active';
}

// The tab to draw. A view the permit took away falls back to a tab that works: the orders tab,
// else the expense tab, else the orders tab, which explains itself when orders are refused too.
export function gatedView() {
  const view = uiState.view;
  const lost =
    (view === VIEW_CASHIER && !invoiceAllowed()) || (view === VIEW_EXPENSE && !expenseTabAllowed());
  if (lost) {
    if (invoiceAllowed()) uiState.view = VIEW_CASHIER;
    else if (!ordersAllowed() && expenseTabAllowed()) uiState.view = VIEW_EXPENSE;
    else uiState.view = VIEW_ORDERS;
  }
  return uiState.view;
}

function tabButton(view, iconName, label, current) {
  return html`<button type="button" class="tab${view === current ? ' active' : ''}" data-view="${view}">${icon(iconName, 16)} ${label}</button>`;
}

export function tabBar(current) {
  return html`<nav class="tabs">${[
    invoiceAllowed() ? tabButton(VIEW_CASHIER, 'receipt', T.TAB_INVOICE, current) : null,
    ordersAllowed() ? tabButton(VIEW_ORDERS, 'utensils', T.TAB_ORDERS, current) : null,
    expenseTabAllowed() ? tabButton(VIEW_EXPENSE, 'wallet', T.TAB_EXPENSE, current) : null,
    tabButton(VIEW_MENU, 'utensils', T.TAB_MENU, current),
    tabButton(VIEW_HISTORY, 'history', T.TAB_TODAY, current),
  ]}</nav>`;
}

export function bindTabBar(root, actions) {
  for (const button of root.querySelectorAll('.tabs [data-view]')) {
    button.addEventListener('click', () => {
      uiState.view = button.getAttribute('data-view');
      actions.rerender();
    });
  }
}
