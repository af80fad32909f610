// The settled documents tab: the collapsible card of today's settled documents with its count
// and its empty state online and offline, or one card per settled document (its lines, its
// amount, how it was paid, and the print and removal buttons the controls allow). The cards are
// built of the order cards' pieces, so their buttons are wired with the open orders' own.

import { html } from '../../../core/html.js';
import { persianDigits } from '../../../core/digits.js';
import * as L from '../../../core/texts/panel_layout.js';
import * as T from '../../../core/texts/panel_lists.js';
import { moneyText } from '../../shared/format.js';
import { renderCard, renderControl } from '../../shared/widgets.js';
import { countText, emptyNote } from '../../shared/view_parts.js';
import { isRecord, listOf, text } from '../../../core/values.js';
import {
  cardButton,
  lineAmount,
  lineRow,
  mutedLine,
  note,
  tableText,
  totalRow,
  trashTool,
} from '../orders/card_parts.js';

export function renderSettledCard(panel, order) {
  if (!isRecord(order)) return null;
  const key = text(order.id);
  const lines = listOf(order.items).map((line) => {
    if (!isRecord(line)) return null;
    const tools = panel.can('order.delete') ? trashTool() : null;
    return lineRow(line, tools, moneyText(lineAmount(line)));
  });
  const tables = panel.bootstrap?.flags?.tables_enabled === true;
  const print = panel.feature('print') ? cardButton('data-print-order', T.ACTION_PRINT) : null;
  const trash = renderControl(
    panel,
    'order.delete',
    cardButton('data-trash', T.ACTION_TRASH),
    T.ACTION_TRASH,
  );
  const facts = mutedLine([
    persianDigits(text(order.date_label)),
    persianDigits(text(order.customer_phone)),
    tables ? tableText(panel, order) : '',
  ]);
  return html`
    <article class="order-row" data-order-card="${key}">
      <header>
        <strong>${persianDigits(T.NUMBER_SIGN + key)}</strong>
        <span class="pill synced">${T.SETTLED}</span>
      </header>
      ${facts}
      <ul class="order-lines">${lines}</ul>
      ${totalRow('order-total', T.SETTLED_AMOUNT, order.total_price)}
      ${note('muted', text(order.payment_info))}
      <footer>${print}${trash}</footer>
    </article>
  `;
}

// The count in the card's head is that of the documents its body shows: offline it shows none
// (the server's list of an earlier moment is not today's truth), and counts none.
export function renderSettledView(settled) {
  const panel = settled.panel;
  const shown = panel.online ? listOf(settled.list) : [];
  let body;
  if (!panel.online) body = emptyNote(L.SETTLED_OFFLINE);
  else if (shown.length === 0) body = emptyNote(L.SETTLED_EMPTY);
  else
    body = html`
      <div class="order-list">${shown.map((order) => renderSettledCard(panel, order))}</div>
    `;
  return renderCard(panel, 'settled', L.SETTLED_TITLE, body, {
    subtitle: countText(shown.length, L.SETTLED_COUNT_SUFFIX),
  });
}
