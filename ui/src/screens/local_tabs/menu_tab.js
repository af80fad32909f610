// The menu tab: the offline menu's prices and availability, each change queued for
// synchronisation by the native side. Only the full food profile may change the menu offline.

import { uiState } from '../../app/state.js';
import { html, raw } from '../../core/html.js';
import { commands } from '../../core/commands.js';
import { icon } from '../../core/icons.js';
import { amountFieldText } from '../../core/format.js';
import { parseInteger, wholeNumberRefusal } from '../../core/reading.js';
import { reportError } from '../../core/errors.js';
import { declareDraft, keyedMember } from '../../app/drafts.js';
import { sendDrafts } from '../../app/sends.js';
import * as T from '../../core/texts/local_tabs.js';
import { FULL_FOOD_PROFILE, blockedNotice, leaseProfile } from './gating.js';

// The items whose change is being queued: their buttons are drawn disabled, and a second press
// (a double click) meanwhile queues nothing more.
const changing = new Set();

// The prices typed in the rows and not yet queued, by item id.
const prices = declareDraft('menuPrice', {}, { keyed: true });

function menuRow(item) {
  const active = item?.is_active === true;
  const id = item?.id;
  const off = changing.has(id) ? raw(' disabled') : null;
  const price = keyedMember(prices, String(id), amountFieldText(item?.price ?? 0));
  return html`
    <tr class="${active ? '' : 'inactive'}">
      <td>${item?.name}</td>
      <td>${item?.category}</td>
      <td>
        <form class="price-form" data-menu-price="${id}" novalidate>
          <input
            name="price"
            inputmode="numeric"
            autocomplete="off"
            data-draft="menuPrice.${id}"
            value="${price}"
          >
          <button type="submit" class="icon-btn" title="${T.SAVE_PRICE}"${off}>${icon('check', 16)}</button>
        </form>
      </td>
      <td>
        <button type="button" class="toggle${active ? ' on' : ''}" data-menu-toggle="${id}" data-active="${active ? 'true' : 'false'}"${off}>${active ? T.ITEM_ACTIVE : T.ITEM_INACTIVE}</button>
      </td>
    </tr>
  `;
}

export function menuTab() {
  if (leaseProfile() !== FULL_FOOD_PROFILE) {
    return html`<section class="card">${blockedNotice(T.MENU_BLOCKED)}</section>`;
  }
  const menu = Array.isArray(uiState.menu) ? uiState.menu : [];
  if (menu.length === 0) {
    return html`<section class="card"><p class="muted">${T.MENU_EMPTY}</p></section>`;
  }
  return html`
    <section class="card">
      <div class="card-head">
        <h2>${T.MENU_HEADING}</h2>
        <span class="muted">${T.MENU_NOTE}</span>
      </div>
      <div class="table-wrap">
        <table class="menu-table">
          <thead>
            <tr>
              <th>${T.HEAD_MENU_ITEM}</th>
              <th>${T.HEAD_CATEGORY}</th>
              <th>${T.HEAD_PRICE}</th>
              <th>${T.HEAD_STATE}</th>
            </tr>
          </thead>
          <tbody>${menu.map(menuRow)}</tbody>
        </table>
      </div>
    </section>
  `;
}

// The menu, and the status, today's ledger and the offline report (its menu-change count and
// audit trail) after a queued change; the change is queued whatever they show.
async function reloadMenu(actions) {
  try {
    uiState.menu = await commands.menu();
    await actions.refreshLedger();
  } catch (error) {
    reportError(error, actions.toast);
  }
}

// Queues one change of an item, one at a time per item; the page is drawn when it starts and
// when it ends. Gives whether the change was queued.
async function changeItem(itemId, change, actions) {
  if (changing.has(itemId)) return false;
  changing.add(itemId);
  actions.rerender();
  try {
    try {
      await change();
    } catch (error) {
      reportError(error, actions.toast);
      return false;
    }
    await reloadMenu(actions);
    return true;
  } finally {
    changing.delete(itemId);
    actions.rerender();
  }
}

async function submitPrice(event, actions) {
  event.preventDefault();
  const form = event.currentTarget;
  const itemId = Number(form.getAttribute('data-menu-price'));
  const field = form.elements.namedItem('price');
  const typed = field && typeof field.value === 'string' ? field.value : '';
  const price = parseInteger(typed);
  // An emptied or zero price would sell the item for nothing, and "12.5" is no price of 125:
  // both are refused before anything is queued.
  const refusal = wholeNumberRefusal(typed);
  if (refusal !== '' || price <= 0) {
    actions.toast(refusal || T.PRICE_INVALID, 'error');
    return;
  }
  // A price typed anew while this one was queued stays as typed.
  const queued = await sendDrafts(
    prices,
    [String(itemId)],
    () => changeItem(itemId, () => commands.updateMenuPrice(itemId, price), actions),
    { fresh: false },
  );
  if (queued) actions.toast(T.PRICE_QUEUED);
}

async function toggleItem(button, actions) {
  const itemId = Number(button.getAttribute('data-menu-toggle'));
  const active = button.getAttribute('data-active') === 'true';
  if (await changeItem(itemId, () => commands.toggleMenuItem(itemId, !active), actions)) {
    actions.toast(T.TOGGLE_QUEUED);
  }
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
