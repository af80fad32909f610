// The shift drawer tab: the drawer open for this user (its figures, the count-and-handover form),
// the colleagues' handovers waiting for this user, and the recent drawers. The feature owns the
// server's drawer answer and the drafts typed into it, which outlive the drawer's reloads; the
// controller creates it once and keeps it across renders.

import { isRecord } from '../../../core/values.js';
import { renderDrawerView } from './view.js';
import { bindDrawer } from './wiring.js';
import { drawerRequests } from './requests.js';
import { closeDraft, handoverDrafts, syncDrawerDrafts } from './drafts.js';
import { closeDrawer, confirmHandover, openDrawer } from './actions.js';

export class DrawerFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'drawer';
    this.dialogs = [];
    this.requests = drawerRequests;
    // The server's answer ({open, pending_incoming, receivers, recent}), or null.
    this.data = null;
    // The drawer open for this user, or null.
    this.current = null;
    // The close form's draft, and what was typed for each handover waiting for this user
    // (drafts.js); the close form is busy while its close is sent.
    this.closeDraft = closeDraft;
    this.handoverDrafts = handoverDrafts;
    this.closing = false;
  }

  // The drawer from the server; offline, or on a failed load, there is none.
  async load() {
    if (!this.panel.online) {
      this.data = null;
      this.current = null;
      return;
    }
    try {
      const answer = await this.requests.fetchDrawer();
      this.data = isRecord(answer) ? answer : null;
      this.current = isRecord(this.data?.open) ? this.data.open : null;
      syncDrawerDrafts(this.current, this.data?.pending_incoming);
    } catch {
      this.data = null;
      this.current = null;
    }
  }

  open() {
    return openDrawer(this);
  }

  close() {
    return closeDrawer(this);
  }

  confirmHandover(id) {
    return confirmHandover(this, id);
  }

  view() {
    return renderDrawerView(this);
  }

  bind(root) {
    bindDrawer(this, root);
  }
}
