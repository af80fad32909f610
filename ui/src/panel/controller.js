// The management panel's controller, one per business, kept by the page across renders. The
// page draws `renderContent()` into its main area and calls `bindEvents(root)` after each render.
// The controller's behaviour is spread over small modules, each adding its group of methods to
// the class: the server requests and loaders, the offline branches, the refresh timers and the
// attendance. The views and their event wiring live in `layout.js` and `binder.js`.

import { panelLayoutMethods, renderPanelShell } from './layout.js';
import { bindPanelEvents } from './binder.js';
import { timerMethods } from './timers.js';
import { attendanceMethods } from './attendance.js';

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
    return renderPanelShell(this);
  }

  bindEvents(root) {
    bindPanelEvents(this, root);
  }
}

Object.assign(CashierPanel.prototype, panelLayoutMethods, timerMethods, attendanceMethods);
