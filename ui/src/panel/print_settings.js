// This device's print settings as the panel's printer tab shows and edits them: loading the
// device's own record, the installed printers and the server's copy together; the settings the
// automatic print after a settlement goes by; saving on the device and writing the receipt fields
// back to the server's copy; the test page; the local print server's token copied to the
// clipboard. The device's store is the one that counts: the server's copy only lays its receipt
// fields over it when loading, and is brought up to date after each save.

import { DEFAULT_PRINT_SETTINGS } from '../core/defaults.js';
import { parseInteger } from '../core/reading.js';
import { commands } from '../core/commands.js';
import { printReceiptImage } from '../print/receipt_print.js';
import * as T from '../core/texts/panel_settings.js';
import { TEST_PAGE_SENT } from '../core/texts/panel_entry.js';
import { mergeServerPrintSettings, testPageReceipt } from './receipts.js';
import { isRecord, text } from '../core/values.js';

// The printer names to offer: the installed ones in their order, with the configured printer put
// first when it is not among them (a printer that was removed stays selectable and selected).
export function offeredPrinters(installed, configured) {
  const names = (Array.isArray(installed) ? installed : []).filter(
    (name) => typeof name === 'string',
  );
  const wanted = text(configured);
  return wanted !== '' && !names.includes(wanted) ? [wanted, ...names] : [...names];
}

// A whole number typed into a field (Persian and Arabic-Indic digits read as digits), or
// `fallback` when it is empty, 0 or has no digit. A count or a port, not an amount: the native
// store bounds it when it saves.
function typedNumber(value, fallback) {
  const n = parseInteger(text(value));
  return n !== 0 ? n : fallback;
}

// The settings the form asks to save, built over the settings shown (the defaults when none are).
// `form` is the form's FormData; the token is never taken from the form. The native store limits
// the ranges (copies at most 5, a port below 1024 replaced) when it saves.
export function settingsFromForm(current, form) {
  const base = isRecord(current) ? current : DEFAULT_PRINT_SETTINGS;
  const field = (name) => (form.has(name) ? form.get(name) : null);
  return {
    ...base,
    printer_name: field('printer_name') ?? base.printer_name,
    paper: field('paper') ?? base.paper,
    print_mode: 'thermal',
    copies: typedNumber(field('copies'), 1),
    auto_print: form.has('auto_print'),
    show_logo: form.has('show_logo'),
    footer_text: text(field('footer_text')),
    local_print_port: typedNumber(field('local_print_port'), 17817),
    local_print_token: base.local_print_token,
  };
}

export const printSettingsMethods = {
  // The server forbids editing this device's settings on the register.
  printSettingsLocked() {
    return isRecord(this.printServer) && this.printServer.can_edit === false;
  },

  // Reads the device's settings, the installed printers and the server's copy together, unless a
  // load or save is running or settings are held and `force` is off. A failed server answer counts
  // as none; a failed device command is shown and leaves what was held.
  async loadPrintSettings(force = false) {
    if (this.printSettingsBusy) return;
    if (isRecord(this.printSettings) && !force) return;
    this.printSettingsBusy = true;
    const loading = this.readPrintSettings();
    this.printSettingsLoading = loading;
    try {
      await loading;
    } finally {
      this.printSettingsLoading = null;
    }
    // The tab may be waiting on its loading card for this first load.
    if (!this.disposed && this.view === 'settings') this.rerender();
  },

  // One load's three reads; ends the busy state whichever way it goes.
  async readPrintSettings() {
    try {
      const [device, list, server] = await Promise.all([
        commands.printSettings(),
        commands.listPrinters(),
        this.fetchPrintServer(),
      ]);
      this.printServer = server ?? null;
      this.printSettings = mergeServerPrintSettings(device, this.printServer);
      this.printers = offeredPrinters(list?.printers, this.printSettings?.printer_name);
      this.printServerUnsaved = false;
    } catch (error) {
      this.printSettingsBusy = false;
      this.fail(error);
    } finally {
      this.printSettingsBusy = false;
    }
  },

  // The settings that decide automatic printing: those held, else those of the load running now
  // or of a new one, else the defaults.
  async ensurePrintSettings() {
    if (this.printSettingsLoading) await this.printSettingsLoading;
    if (!isRecord(this.printSettings)) await this.loadPrintSettings();
    return isRecord(this.printSettings) ? this.printSettings : { ...DEFAULT_PRINT_SETTINGS };
  },

  // Saves `settings` on the device and writes the receipt fields back to the server's copy.
  // Gives whether the device's save went through. When only the server's copy could not be
  // written, the save still counts, and the cashier is told that the server kept its old copy.
  // The busy state ends before the toast, whose redraw must show the form usable again.
  async savePrintSettings(settings) {
    if (this.printSettingsLocked()) {
      this.host?.toast?.(T.SAVE_FORBIDDEN, 'error');
      return false;
    }
    if (this.printSettingsBusy) return false;
    this.printSettingsBusy = true;
    let written;
    try {
      const saved = await commands.savePrintSettings(settings);
      this.printSettings = saved;
      this.printers = offeredPrinters(this.printers, saved?.printer_name);
      written = await this.postPrintSettings(saved);
    } catch (error) {
      this.printSettingsBusy = false;
      this.fail(error);
      return false;
    }
    this.printSettingsBusy = false;
    this.printServerUnsaved = written === false;
    if (written === false) this.host?.toast?.(T.SERVER_COPY_NOT_SAVED, 'error');
    else this.host?.toast?.(T.SAVED);
    return true;
  },

  async testPrint() {
    try {
      await printReceiptImage(testPageReceipt(this));
      this.host?.toast?.(TEST_PAGE_SENT);
    } catch (error) {
      this.fail(error);
    }
  },

  // Puts the local print server's token on the clipboard. Nothing happens without a token or
  // without a clipboard; gives whether it was copied (null when nothing was tried).
  async copyPrintToken() {
    const token = text(this.printSettings?.local_print_token);
    const clipboard = globalThis.navigator?.clipboard;
    if (token === '' || typeof clipboard?.writeText !== 'function') return null;
    try {
      await clipboard.writeText(token);
      this.host?.toast?.(T.TOKEN_COPIED);
      return true;
    } catch {
      this.host?.toast?.(T.TOKEN_COPY_FAILED, 'error');
      return false;
    }
  },
};
