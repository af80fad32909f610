// The open orders tab: the card with its count, the order cards (or their empty state online
// and offline), and offline the locked notices of the order controls the register cannot run.
// The list itself is also drawn by the order form, through the feature's `listView()`.

import { html } from '../../../core/html.js';
import * as T from '../../../core/texts/panel_layout.js';
import { renderControl } from '../../shared/widgets.js';
import { cardHead, countText, emptyNote } from '../../shared/view_parts.js';
import { listOf } from '../../../core/values.js';
import { renderOrderCard } from './cards.js';
import { orderKey } from './card_parts.js';
import { region } from '../../../core/regions.js';
import { listAttributes, pagedItems } from '../../shared/list_pages.js';

// The cards drawn at once, and then as the cashier scrolls on: about two screens of cards.
const CARDS_PAGE = 8;

// Order controls whose locked notice the offline tab shows, in this order.
const OFFLINE_NOTICES = [
  ['order.assign', T.ORDERS_GATE_ASSIGN],
  ['order.deliver', T.ORDERS_GATE_DELIVER],
  ['order.pager', T.ORDERS_GATE_PAGER],
  ['order.discount', T.ORDERS_GATE_DISCOUNT],
  ['order.delete', T.ORDERS_GATE_DELETE],
];

const isOrderDocument = (doc) => doc !== null && typeof doc === 'object' && doc.kind === 'order';

// The order list shared by this tab and the order form. Online the cards of the open orders;
// offline those cards only while today's ledger holds an order of this register.
export function orderList(orders) {
  const panel = orders.panel;
  const word = panel.word('order');
  const pending = listOf(orders.pending);
  const shown = panel.online
    ? pending.length > 0
    : listOf(panel.today?.documents).some(isOrderDocument);
  if (shown) {
    // Each card is a region of its own: a refresh that changed one order redraws its card. A
    // card is made of its order, the description (with the cashier settings the assign dialog
    // keeps in it) and whether the panel is online alone, so while none of these changed it is
    // kept as drawn. The cards are drawn a page at a time; the list has no search of its own, so
    // the browser's find draws it whole.
    const card = (order) =>
      region(`order-card:${orderKey(order)}`, () => renderOrderCard(panel, order), {
        same: [order, panel.bootstrap, panel.bootstrap?.cashier_settings, panel.online],
      });
    return region(
      'order-list',
      () => html`
        <div class="order-list"${listAttributes('order-list', { findAll: true })}>
          ${pagedItems(panel.pages, {
            name: 'order-list',
            items: pending,
            size: CARDS_PAGE,
            drawItems: (from, to) => pending.slice(from, to).map(card),
          })}
        </div>
      `,
    );
  }
  return emptyNote(word + (panel.online ? T.ORDERS_EMPTY_SUFFIX : T.ORDERS_OFFLINE_EMPTY_SUFFIX));
}

export function renderOrdersView(orders) {
  const panel = orders.panel;
  const online = panel.online;
  const count = online
    ? countText(listOf(orders.pending).length, T.ORDERS_ACTIVE_SUFFIX)
    : T.ORDERS_LOCAL_COPY;
  const notices = online
    ? null
    : html`
        <div class="order-offline-notices">
          ${OFFLINE_NOTICES.map(([key, label]) => renderControl(panel, key, html``, label))}
        </div>
      `;
  return html`
    <section class="card">
      ${cardHead(panel.word('order') + T.TAB_ORDERS_SUFFIX, count)}
      ${orderList(orders)}
      ${notices}
    </section>
  `;
}
