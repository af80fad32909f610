// The printer settings tab, shown for every register: the loading card until the device's
// print settings are read, then the settings card's head. The form, the test print and the
// local print server's address come with the printer settings screen.

import { html } from '../../core/html.js';
import * as T from '../../core/texts/panel_layout.js';
import { cardHead, noteCard } from './common.js';

export function renderSettingsView(panel) {
  if (panel.printSettings === null || panel.printSettings === undefined) {
    return noteCard(T.SETTINGS_LOADING);
  }
  return html`<section class="card print-settings-card">${cardHead(T.SETTINGS_TITLE, T.SETTINGS_LOCAL_NOTE)}</section>`;
}
