// The local cashier tabs shown while the register is unlocked and no panel description could be
// had: quick invoice, orders, menu and today, each working through the local commands only.
// Today's ledger body is also shown by the queue card under the panel.

import { uiState } from '../../app/state.js';
import { html } from '../../core/html.js';
import { ordersTab, bindOrdersTab } from '../local_orders.js';
import {
  VIEW_ORDERS,
  VIEW_EXPENSE,
  VIEW_MENU,
  VIEW_HISTORY,
  gatedView,
  invoiceAllowed,
  ordersAllowed,
  expenseTabAllowed,
  tabBar,
  bindTabBar,
} from './gating.js';
import { quickInvoiceTab, bindQuickInvoice, expenseTab } from './quick_invoice.js';
import { bindExpenseForm } from './expense_form.js';
import { menuTab, bindMenuTab } from './menu_tab.js';
import { todayTab, bindLedgerActions } from './ledger.js';

export { ledgerBody, bindLedgerActions } from './ledger.js';
export { controlState, blockedNotice } from './gating.js';

// The tab drawn for a view; a tab the permit refuses gives way to the quick invoice, or to the
// orders tab's own notice when the invoice is refused as well.
function currentTab(view) {
  if (view === VIEW_ORDERS && ordersAllowed()) return VIEW_ORDERS;
  if (view === VIEW_EXPENSE && expenseTabAllowed()) return VIEW_EXPENSE;
  if (view === VIEW_MENU || view === VIEW_HISTORY) return view;
  return invoiceAllowed() ? 'cashier' : VIEW_ORDERS;
}

const TABS = {
  cashier: [quickInvoiceTab, bindQuickInvoice],
  orders: [ordersTab, bindOrdersTab],
  expense: [expenseTab, bindExpenseForm],
  menu: [menuTab, bindMenuTab],
  history: [todayTab, bindLedgerActions],
};

// The field each tab's form starts at: it takes the focus when the tab opens, after an unlock
// and whenever a redraw leaves nothing focused (a recorded invoice, a removed line).
const START_FIELDS = {
  cashier: 'line-name',
  orders: 'order-menu-item',
  expense: 'expense-amount',
};

export function cashierTabs() {
  const view = gatedView();
  const tab = currentTab(view);
  const [draw] = TABS[tab];
  return html`
    <section class="local-tabs" data-scroll-key="local-tabs" data-start-field="${START_FIELDS[tab] ?? ''}">
      ${tabBar(view)}${draw()}
    </section>
  `;
}

export function bindLocalTabs(root, actions) {
  bindTabBar(root, actions);
  const [, bind] = TABS[currentTab(uiState.view)];
  bind(root, actions);
}
