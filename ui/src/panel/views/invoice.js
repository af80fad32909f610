// The quick invoice's tab: its card and the collapsible help card that says when to use it.
// The line form and the line table come with the quick invoice itself.

import { html } from '../../core/html.js';
import * as T from '../../core/texts/panel_layout.js';
import { renderCard } from '../widgets.js';
import { cardHead } from './common.js';

export function renderInvoiceView(panel) {
  const helpBody = html`<p class="muted">${T.INVOICE_HELP_BODY}</p>`;
  const help = renderCard(panel, 'invoice-help', T.INVOICE_HELP_TITLE, helpBody);
  return html`<div class="panel-view-stack"><section class="card invoice-card">${cardHead(T.TAB_INVOICE)}</section>${help}</div>`;
}
