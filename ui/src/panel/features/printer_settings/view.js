// The printer settings tab, shown for every register: the loading card until the device's print
// settings are read, then three cards: the settings form with the test page and the printer list's
// refresh, the guide to cloud printing, and the local print server's address and token. A local
// print server that could not bind its port is told at the head of the settings card. While the
// server forbids editing on this register, the form is shown with every field and the save
// button disabled; the test page, the refresh and the token copy still work.

import { html, raw } from '../../../core/html.js';
import { icon } from '../../../core/icons.js';
import { persianDigits } from '../../../core/digits.js';
import * as L from '../../../core/texts/panel_layout.js';
import * as T from '../../../core/texts/panel_settings.js';
import { offeredPrinters } from './form.js';
import { cardHead, noteCard } from '../../shared/view_parts.js';
import { isRecord, text } from '../../../core/values.js';

const disabledIf = (off) => (off ? raw(' disabled') : null);
const checkedIf = (on) => (on ? raw(' checked') : null);
const selectedIf = (on) => (on ? raw(' selected') : null);

const PAPERS = [
  ['80', T.PAPER_80],
  ['58', T.PAPER_58],
];

const GUIDE_STEPS = [
  T.GUIDE_STEP_1,
  null, // the printers' place in the Windows settings, drawn below
  T.GUIDE_STEP_3,
  T.GUIDE_STEP_4,
  T.GUIDE_STEP_5,
  T.GUIDE_STEP_6,
  T.GUIDE_STEP_7,
  T.GUIDE_STEP_8,
];

// "Device: platform - online, version" from the server's answer, when it describes the device.
function deviceLine(printer) {
  const device = isRecord(printer.server) ? printer.server.device : null;
  if (!isRecord(device)) return null;
  const platform = text(device.platform) || T.PLATFORM_DEFAULT;
  const state = device.online === true ? T.ONLINE : T.OFFLINE;
  const version = text(device.app_version);
  // The version in Persian digits, as the header draws the register's own.
  const line =
    T.DEVICE_PREFIX +
    platform +
    T.SEPARATOR +
    state +
    (version ? T.VERSION_PREFIX + persianDigits(version) : '');
  return html`<p class="print-device">${line}</p>`;
}

function warning(textValue) {
  return html`
    <div class="warning warning print-settings-warning">
      ${icon('alert-circle', 16)}
      <span>${textValue}</span>
    </div>
  `;
}

// The local print server could not bind its port: the port is taken and another must be chosen;
// the system's own words follow in a smaller left-to-right line.
function portTakenWarning(settings) {
  const failure = settings.local_print_failure;
  if (!isRecord(failure)) return null;
  const message = T.PORT_TAKEN_PREFIX + persianDigits(text(failure.port)) + T.PORT_TAKEN_SUFFIX;
  const detail = text(failure.detail);
  return html`
    <div class="warning danger print-settings-warning print-port-taken">
      ${icon('alert-circle', 16)}
      <span>
        ${message}
        ${detail ? html`<bdi class="warning-detail" dir="ltr">${detail}</bdi>` : null}
      </span>
    </div>
  `;
}

function printerField(printer, settings, off) {
  const configured = text(settings.printer_name);
  const options = offeredPrinters(printer.printers, configured).map(
    (name) => html`<option value="${name}"${selectedIf(name === configured)}>${name}</option>`,
  );
  return html`
    <label>
      ${T.PRINTER_LABEL}
      <select name="printer_name" data-draft="printerForm.printer_name"${disabledIf(off)}>${options}</select>
    </label>
  `;
}

function paperField(settings, off) {
  const paper = settings.paper === '58' ? '58' : '80';
  const options = PAPERS.map(
    ([value, label]) =>
      html`<option value="${value}"${selectedIf(value === paper)}>${label}</option>`,
  );
  return html`
    <label>
      ${T.PAPER_LABEL}
      <select name="paper" data-draft="printerForm.paper"${disabledIf(off)}>${options}</select>
    </label>
  `;
}

// A whole number the form reads with its own typed-number rule (form.js): the copies and the
// local print server's port, in Persian digits like every number on the page, left to right.
function numberField(id, name, label, maxLength, settings, off) {
  return html`
    <label>
      ${label}
      <input
        id="${id}"
        name="${name}"
        data-draft="printerForm.${name}"
        inputmode="numeric"
        maxlength="${maxLength}"
        autocomplete="off"
        dir="ltr"
        value="${persianDigits(text(settings[name]))}"${disabledIf(off)}
      >
    </label>
  `;
}

function checkbox(name, label, on, off) {
  return html`
    <label class="print-check">
      <input
        type="checkbox"
        name="${name}"
        data-draft="printerForm.${name}"${checkedIf(on)}${disabledIf(off)}
      >
      <span>${label}</span>
    </label>
  `;
}

function settingsForm(printer, settings, locked) {
  const off = locked;
  const fields = html`
    <div class="print-settings-grid">
      ${printerField(printer, settings, off)}
      ${paperField(settings, off)}
      <input type="hidden" name="print_mode" value="thermal">
      ${numberField('panel-print-copies', 'copies', T.COPIES_LABEL, 3, settings, off)}
      ${numberField('panel-print-port', 'local_print_port', T.PORT_LABEL, 5, settings, off)}
    </div>
    <div class="print-checks">
      ${checkbox('auto_print', T.AUTO_PRINT_LABEL, settings.auto_print === true, off)}
      ${checkbox('show_logo', T.SHOW_LOGO_LABEL, settings.show_logo !== false, off)}
    </div>
    <label>
      ${T.FOOTER_LABEL}
      <input
        id="panel-print-footer"
        name="footer_text"
        data-draft="printerForm.footer_text"
        maxlength="200"
        autocomplete="off"
        placeholder="${T.FOOTER_PLACEHOLDER}"
        value="${text(settings.footer_text)}"${disabledIf(off)}
      >
    </label>
  `;
  const buttons = html`
    <div class="actions print-settings-actions">
      <button type="submit" class="primary"${disabledIf(printer.busy || locked)}>
        ${icon('check', 18)}${T.SAVE}
      </button>
      <button type="button" class="secondary" id="panel-test-print">
        ${icon('printer', 18)}${T.TEST_PRINT}
      </button>
      <button type="button" class="secondary" id="panel-refresh-printers">
        ${icon('refresh', 18)}${T.REFRESH}
      </button>
    </div>
  `;
  return html`
    <form id="panel-print-settings" class="form-grid print-settings-form" novalidate>
      ${fields}${buttons}
    </form>
  `;
}

function settingsCard(printer, settings) {
  const locked = printer.locked();
  const lockNote = locked ? warning(T.EDIT_LOCKED) : null;
  const unsaved = printer.serverUnsaved === true ? warning(T.SERVER_COPY_NOT_SAVED) : null;
  // The form shows what the cashier changed and has not saved over the settings held.
  const typed = { ...printer.form };
  return html`
    <section class="card print-settings-card">
      ${cardHead(L.SETTINGS_TITLE, L.SETTINGS_LOCAL_NOTE)}
      ${deviceLine(printer)}
      ${portTakenWarning(settings)}
      ${lockNote}
      ${unsaved}
      ${settingsForm(printer, { ...settings, ...typed }, locked)}
    </section>
  `;
}

function guideCard() {
  const steps = GUIDE_STEPS.map((step) =>
    step === null
      ? html`<li>${T.GUIDE_STEP_2}<bdi dir="ltr" class="print-path">${T.WINDOWS_PRINTERS_PATH}</bdi>${T.FULL_STOP}</li>`
      : html`<li>${step}</li>`,
  );
  return html`
    <section class="card print-guide-card">
      ${cardHead(T.GUIDE_TITLE)}
      <p>${T.GUIDE_INTRO}</p>
      <ol class="print-guide-steps">${steps}</ol>
      <p class="muted">${T.GUIDE_NOTE}</p>
    </section>
  `;
}

function localServerCard(settings) {
  const address = `http://127.0.0.1:${persianDigits(text(settings.local_print_port))}`;
  const token = text(settings.local_print_token);
  return html`
    <section class="card print-server-card">
      ${cardHead(T.LOCAL_SERVER_TITLE)}
      <p class="muted">${T.LOCAL_SERVER_NOTE}</p>
      <code class="print-token print-address" dir="ltr">${address}</code>
      <label for="panel-print-token">${T.TOKEN_LABEL}</label>
      <div class="print-token-row">
        <input
          id="panel-print-token"
          readonly
          dir="ltr"
          autocomplete="off"
          spellcheck="false"
          value="${token}"
        >
        <button type="button" class="secondary" id="panel-copy-print-token">
          ${icon('copy', 18)}${T.COPY_TOKEN}
        </button>
      </div>
      <p class="muted">${T.PORT_CHANGE_NOTE}</p>
    </section>
  `;
}

export function renderSettingsView(printer) {
  const settings = printer.settings;
  if (!isRecord(settings)) return noteCard(L.SETTINGS_LOADING);
  return html`
    <div class="print-settings">
      ${settingsCard(printer, settings)}${guideCard()}${localServerCard(settings)}
    </div>
  `;
}
