// The menu tab: the offline menu's prices and availability, each change queued for
// synchronisation by the native side. Only the full food profile may change the menu offline.

import { uiState } from '../../app/state.js';
import { html, raw } from '../../core/html.js';
import { commands } from '../../core/commands.js';
import { icon, persianDigits, parseInteger, reportError } from '../../core/format.js';
import * as T from '../../core/texts/local_tabs.js';
import { blockedNotice, leaseProfile } from './gating.js';

const FULL_FOOD_PROFILE = 'food_full';

function menuRow(item) {
  const active = item?.is_active === true;
  return html`<tr class="${active ? '' : 'inactive'}"><td>${item?.name}</td><td>${item?.category}</td><td><form class="price-form" data-menu-price="${item?.id}"><input name="price" inputmode="numeric" value="${persianDigits(item?.price ?? 0)}"><button type="submit" class="icon-btn" title="${T.SAVE_PRICE}">${raw(icon('check', 16))}</button></form></td><td><button type="button" class="toggle${active ? ' on' : ''}" data-menu-toggle="${item?.id}" data-active="${active ? 'true' : 'false'}">${active ? T.ITEM_ACTIVE : T.ITEM_INACTIVE}</button></td></tr>`;
}

export function menuTab() {
  if (leaseProfile() !== FULL_FOOD_PROFILE) {
    return html`<section class="card">${blockedNotice(T.MENU_BLOCKED)}</section>`;
  }
  const menu = Array.isArray(uiState.menu) ? uiState.menu : [];
  if (menu.length === 0) {
    return html`<section class="card"><p class="muted">${T.MENU_EMPTY}</p></section>`;
  }
  return html`<section class="card"><div class="card-head"><h2>${T.MENU_HEADING}</h2><span class="muted">${T.MENU_NOTE}</span></div><div class="table-wrap"><table class="menu-table"><thead><tr><th>${T.HEAD_MENU_ITEM}</th><th>${T.HEAD_CATEGORY}</th><th>${T.HEAD_PRICE}</th><th>${T.HEAD_STATE}</th></tr></thead><tbody>${menu.map(menuRow)}</tbody></table></div></section>`;
}

// The menu and the status after a queued change; the change is queued whatever they show.
async function reloadMenu(actions) {
  try {
    uiState.menu = await commands.menu();
    uiState.status = await commands.status();
  } catch (error) {
    reportError(error, actions.toast);
  }
}

async function submitPrice(event, actions) {
  event.preventDefault();
  const form = event.currentTarget;
  const itemId = Number(form.getAttribute('data-menu-price'));
  const field = form.elements.namedItem('price');
  const price = parseInteger(field && typeof field.value === 'string' ? field.value : '');
  // An emptied or zero price would sell the item for nothing: refused before anything is queued.
  if (price <= 0) {
    actions.toast(T.PRICE_INVALID, 'error');
    return;
  }
  try {
    await commands.updateMenuPrice(itemId, price);
  } catch (error) {
    reportError(error, actions.toast);
    return;
  }
  await reloadMenu(actions);
  actions.toast(T.PRICE_QUEUED);
}

async function toggleItem(button, actions) {
  const itemId = Number(button.getAttribute('data-menu-toggle'));
  const active = button.getAttribute('data-active') === 'true';
  try {
    await commands.toggleMenuItem(itemId, !active);
  } catch (error) {
    reportError(error, actions.toast);
    return;
  }
  await reloadMenu(actions);
  actions.toast(T.TOGGLE_QUEUED);
}

export function bindMenuTab(root, actions) {
  for (const form of root.querySelectorAll('form[data-menu-price]')) {
    form.addEventListener('submit', (event) => {
      submitPrice(event, actions);
    });
  }
  for (const button of root.querySelectorAll('[data-menu-toggle]')) {
    button.addEventListener('click', () => {
      toggleItem(button, actions);
    });
  }
}
