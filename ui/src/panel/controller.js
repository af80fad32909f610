// The management panel's controller, one per business, kept by the page across renders. The
// page draws `renderContent()` into its main area and calls `bindEvents(root)` after each render.
// This controller holds no lists or drafts yet: its content is the panel's empty frame.

import { html } from '../core/html.js';

export class CashierPanel {
  constructor(host, bootstrap, status) {
    this.host = host;
    this.bootstrap = bootstrap;
    this.status = status;
    this.view = 'order';
    this.busy = false;
    this.modal = null;
    this.openCards = new Set();
  }

  async reload() {}

  dispose() {}

  renderContent() {
    return html`<section class="panel-shell" data-scroll-key="panel"></section>`;
  }

  bindEvents(_root) {}
}
