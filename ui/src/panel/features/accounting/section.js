// What every accounting sub-section is made of: its key, the section it belongs to, its last
// answer from the server and the body's load state. A sub-section extends this with its own
// filters, drafts, body (`body()`), dialogs (entries {key, draft(section), draw(section, draft),
// clear?, back?}), wiring (`bind(root)`) and fetch (`fetch()`, the request of its answer).

import { accLoadState } from './shared.js';

export class AccountingSection {
  constructor(accounting, key) {
    this.accounting = accounting;
    this.panel = accounting.panel;
    this.key = key;
    this.answer = null;
    this.dialogs = [];
  }

  // The answer of a load (null when the server sent nothing).
  receive(answer) {
    this.answer = answer;
  }

  // Where the answer is missing or its list is empty: loading, the last failure, or `emptyText`.
  loadState(emptyText) {
    return accLoadState(this.accounting, this.key, emptyText);
  }

  bind() {}
}
