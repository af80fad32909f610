// The quick invoice's lines as a table, drawn alike by the local tab and the panel's tab: each
// line's name, quantity and amount with its remove button, or the empty row. Each side names the
// remove button's data attribute its wiring reads and gives its own money form.

import { html } from '../core/html.js';
import { formatDecimal } from '../core/format.js';
import { icon } from '../core/icons.js';
import * as Q from '../core/texts/quick_invoice.js';
import { lineAmount } from './lines.js';

// `removeAttribute` is a fixed attribute name of the caller's own markup.
export function invoiceLinesTable(lines, { removeAttribute, money }) {
  const rows =
    lines.length > 0
      ? lines.map(
          (line, index) => html`
            <tr>
              <td>${line.name}</td>
              <td>${formatDecimal(line.qty)}</td>
              <td>${money(lineAmount(line))}</td>
              <td>
                <button type="button" class="icon-btn" ${removeAttribute}="${index}" title="${Q.REMOVE_LINE}">
                  ${icon('close', 16)}
                </button>
              </td>
            </tr>
          `,
        )
      : html`<tr><td colspan="4" class="empty">${Q.NO_LINES}</td></tr>`;
  return html`
    <div class="table-wrap">
      <table class="lines">
        <thead>
          <tr>
            <th>${Q.HEAD_ITEM}</th>
            <th>${Q.HEAD_QTY}</th>
            <th>${Q.HEAD_AMOUNT}</th>
            <th></th>
          </tr>
        </thead>
        <tbody>
          ${rows}
        </tbody>
      </table>
    </div>
  `;
}
