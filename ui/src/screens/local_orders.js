// The orders tab of the local cashier tabs: the order editor beside today's orders. A device
// whose offline permit does not allow new orders sees only a notice; everything else here
// works through the local order commands and is queued for the server by the native side.

import { html } from '../core/html.js';
import * as T from '../core/texts/local_orders.js';
import { blockedNotice, ordersAllowed } from './local_tabs/gating.js';
import { orderEditor, bindOrderEditor } from './local_orders/editor.js';
import { orderList, bindOrderList } from './local_orders/list.js';

export function ordersTab() {
  if (!ordersAllowed())
    return html`<section class="card">${blockedNotice(T.ORDERS_NOT_ALLOWED)}</section>`;
  return html`<div class="grid-two order-grid">${orderEditor()}${orderList()}</div>`;
}

export function bindOrdersTab(root, actions) {
  if (!ordersAllowed()) return;
  bindOrderEditor(root, actions);
  bindOrderList(root, actions);
}
