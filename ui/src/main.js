// Entry of the page's script bundle: builds the first screen from the native side's answers.
// The module's exports are the front end's shared layer (commands and helpers).

import { uiState } from './state.js';
import { commands, appVersion } from './commands.js';
import { renderApp, showToast } from './render.js';
import { reportError } from './format.js';

export * from './commands.js';
export * from './format.js';
export * from './audio.js';
export * as texts from './texts.js';
export { uiState } from './state.js';
export { renderApp, showToast } from './render.js';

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
