// Entry of the page's script bundle: wires the page's actions, starts the poll, the close
// handler and the start sequence. The module's exports are the front end's shared layer, so
// later screens and the browser tests (`await import('/assets/index-BBSwbEJj.js')`) reach the
// same module instances as the page.

import { installAppActions, startPoll, startApp } from './app/start.js';
import { installCloseHandler } from './app/exit_flow.js';
import { showTypedDigitsInPersian } from './app/typed_digits.js';
import { usePanelController } from './app/panel_slot.js';
import { CashierPanel } from './panel/controller.js';

export * from './core/commands.js';
export * from './core/format.js';
export * from './core/reading.js';
export * from './core/errors.js';
export * from './core/digits.js';
export * from './core/dates.js';
export * from './core/icons.js';
export * from './core/defaults.js';
export * from './core/panel_data.js';
export * from './core/audio.js';
export * from './print/receipt_print.js';
export { html, raw, escapeHtml } from './core/html.js';
export * as texts from './core/texts/frame.js';
export * as appTexts from './core/texts/app.js';
export { uiState } from './app/state.js';
export { declareDraft, resetDraft } from './app/drafts.js';
export { renderApp, pageRoot } from './app/render.js';
export { showToast } from './app/toast.js';
export { captureView, restoreView, isRenderSuspended } from './app/view_snapshot.js';
export {
  ensurePanel,
  reloadPanel,
  disposePanel,
  currentPanel,
  usePanelController,
} from './app/panel_slot.js';
export { startApp, loadUnlockedData, refreshLedger, refreshLockedState } from './app/start.js';
export { CashierPanel } from './panel/controller.js';

// A register whose server offers a panel description shows the management panel; without one
// it works through the local cashier tabs.
usePanelController(CashierPanel);
installAppActions();
startPoll();
installCloseHandler();
showTypedDigitsInPersian();
startApp();
