// Two pieces every panel view draws with: the control gate, which shows a control-governed piece
// as it is, as a locked notice with its reason, or not at all, and the collapsible card, whose
// open state the controller keeps in `openCards` across renders.

import { html } from '../../core/html.js';
import { icon } from '../../core/icons.js';
import * as T from '../../core/texts/panel_layout.js';
import { text } from '../../core/values.js';

// Draws `markup` (an `html` result) by the state of the control `key`: nothing while it is
// hidden or missing; the locked notice headed by `label` with the control's reason while it is
// disabled; the markup inside a wrapper that names the control's permission while it is active.
// Empty markup gives the bare notice when disabled and an empty wrapper when active.
export function renderControl(panel, key, markup, label) {
  const control = panel.control(key);
  const state = control ? panel.stateOf(key) : 'hidden';
  const permission = text(control?.permission);
  if (state === 'disabled') {
    const reason = text(control.reason) || T.CONTROL_DISABLED;
    return html`
      <div class="control-disabled" data-pos-permission="${permission}" data-pos-offline="disabled">
        <div class="control-disabled-head">
          ${icon('lock', 14)}
          <span>${label}</span>
        </div>
        <p>${reason}</p>
      </div>
    `;
  }
  if (state === 'active') {
    return html`<div data-pos-permission="${permission}" data-pos-offline="active">${markup}</div>`;
  }
  return html``;
}

// A card whose head opens and closes its body. Open when `options.open` is true or the key is
// in `openCards`; `options.subtitle` shows muted beside the toggle. `body` is an `html` result.
export function renderCard(panel, key, title, body, options = {}) {
  const open = options.open === true || panel.openCards.has(key);
  const subtitle =
    options.subtitle === undefined || options.subtitle === null
      ? null
      : html`<span class="muted">${options.subtitle}</span>`;
  return html`
    <section class="card">
      <div
        class="card-head collapsible"
        data-card="${key}"
        role="button"
        tabindex="0"
        aria-expanded="${open ? 'true' : 'false'}"
      >
        <h2>${title}</h2>
        <span class="card-head-meta">
          ${subtitle}
          <span class="card-toggle">${icon(open ? 'minus' : 'plus', 18)}</span>
        </span>
      </div>
      <div class="card-body${open ? '' : ' hidden'}" id="card-${key}">${body}</div>
    </section>
  `;
}
