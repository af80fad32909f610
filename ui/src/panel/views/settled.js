// The settled documents tab: the collapsible card of today's settled documents with its count
// and its empty state online and offline, or one card per settled document.

import { html } from '../../core/html.js';
import * as T from '../../core/texts/panel_layout.js';
import { renderCard } from '../shared/widgets.js';
import { countText, emptyNote } from '../shared/view_parts.js';
import { renderSettledCard } from '../order_cards.js';
import { listOf } from '../../core/values.js';

// The count in the card's head is that of the documents its body shows: offline it shows none
// (the server's list of an earlier moment is not today's truth), and counts none.
export function renderSettledView(panel) {
  const settled = panel.online ? listOf(panel.settled) : [];
  let body;
  if (!panel.online) body = emptyNote(T.SETTLED_OFFLINE);
  else if (settled.length === 0) body = emptyNote(T.SETTLED_EMPTY);
  else
    body = html`<div class="order-list">${settled.map((order) => renderSettledCard(panel, order))}</div>`;
  return renderCard(panel, 'settled', T.SETTLED_TITLE, body, {
    subtitle: countText(settled.length, T.SETTLED_COUNT_SUFFIX),
  });
}
