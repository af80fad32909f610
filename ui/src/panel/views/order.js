// The order form's tab (the panel's first view): its access note, its locked notice, or the
// form's head with the business name. The cart, the product picker and the order cards fill
// the form with the order entry.

import { html } from '../../core/html.js';
import * as T from '../../core/texts/panel_layout.js';
import { renderControl } from '../widgets.js';
import { cardHead, noteCard } from './common.js';

export function renderOrderView(panel) {
  const word = panel.word('order');
  const state = panel.stateOf('order.create');
  if (state === 'hidden') {
    return noteCard(T.ORDER_NO_ACCESS_PREFIX + word + T.ORDER_NO_ACCESS_SUFFIX);
  }
  const title = T.ORDER_HEAD_PREFIX + word;
  if (state !== 'active') return renderControl(panel, 'order.create', html``, title);
  return html`<section class="card order-form">${cardHead(title, panel.bootstrap?.business?.name)}</section>`;
}
