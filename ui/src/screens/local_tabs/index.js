// The local cashier tabs shown while the register is unlocked and no panel description could be
// had, and today's ledger body that the queue card under the panel also shows. The tabs arrive
// with the local flows; until then the main area holds the tabs' empty frame.

import { html } from '../../core/html.js';

export function cashierTabs() {
  return html`<section class="local-tabs" data-scroll-key="local-tabs"></section>`;
}

export function bindLocalTabs(_root, _actions) {}

export function ledgerBody() {
  return html`<div class="ledger" data-scroll-key="ledger"></div>`;
}

// Retry, backup and print buttons of the ledger.
export function bindLedgerActions(_root, _actions) {}
