// Entry of the page's script bundle: builds the first screen from the native side's answers.
// The module's exports are the front end's shared layer (commands and helpers).

import { uiState } from './app/state.js';
import { commands, appVersion } from './core/commands.js';
import { renderApp, showToast } from './app/render.js';
import { reportError } from './core/format.js';

export * from './core/commands.js';
export * from './core/format.js';
export * from './core/audio.js';
export * as texts from './core/texts/frame.js';
export { uiState } from './app/state.js';
export { renderApp, showToast } from './app/render.js';

export async function startApp() {
  try {
    uiState.backupExit = await commands.backupExitPreference();
  } catch {
    uiState.backupExit = 'ask';
  }
  try {
    uiState.backupDir = await commands.backupDirectory();
  } catch {
    uiState.backupDir = null;
  }
  // The version arrives whenever it does; the page renders again then.
  Promise.resolve()
    .then(appVersion)
    .then(
      (version) => {
        uiState.version = String(version);
        renderApp();
      },
      () => {
        uiState.version = '';
      },
    );
  try {
    uiState.boot = await commands.bootstrap();
    uiState.status = uiState.boot?.status ?? null;
  } catch (error) {
    reportError(error, showToast);
  }
  renderApp();
}

startApp();
