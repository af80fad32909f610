// The panel's frame: the stored-copy banner, the tab bar and the selected view.

import { html } from '../core/html.js';

// Methods the layout adds to the controller.
export const panelLayoutMethods = {};

export function renderPanelShell(_panel) {
  return html`<section class="panel-shell" data-scroll-key="panel"></section>`;
}
