// The printer tab: this device's print settings as the panel shows and edits them. Loading reads
// the device's own record, the installed printers and the server's copy together; the settings
// the automatic print after a settlement goes by come from here; a save goes to the device and
// its receipt fields back to the server's copy; the tab also prints a test page and copies the
// local print server's token. The device's store is the one that counts: the server's copy only
// lays its receipt fields over it when loading, and is brought up to date after each save.

import { DEFAULT_PRINT_SETTINGS } from '../../../core/defaults.js';
import { commands } from '../../../core/commands.js';
import { printReceiptImage } from '../../../print/receipt_print.js';
import * as T from '../../../core/texts/panel_settings.js';
import { TEST_PAGE_SENT } from '../../../core/texts/panel_entry.js';
import { describedWrite } from '../../shared/writes.js';
import { isRecord, text } from '../../../core/values.js';
import { mergeServerPrintSettings, testPageReceipt } from './receipts.js';
import { offeredPrinters } from './form.js';
import { printSettingsRequests, serverSettingsBody } from './requests.js';
import { changedFields } from '../../shared/write_kinds.js';
import { renderSettingsView } from './view.js';
import { bindPrintSettings } from './wiring.js';
import { declareDraft } from '../../../app/drafts.js';

export class PrinterSettingsFeature {
  constructor(panel) {
    this.panel = panel;
    this.tab = 'settings';
    this.dialogs = [];
    this.requests = printSettingsRequests;
    // The device's settings with the server's receipt fields laid over them, or null.
    this.settings = null;
    // The tab's fields as changed and not yet saved, by field name; a field not changed shows
    // the settings held.
    this.form = declareDraft('printerForm', {}, { keyed: true });
    // The server's copy ({device, settings, can_edit}), or null.
    this.server = null;
    this.printers = [];
    // A load or a save runs.
    this.busy = false;
    // The last save reached the device but not the server's copy.
    this.serverUnsaved = false;
    // The load under way, for whoever needs the settings meanwhile.
    this.loading = null;
  }

  // The server forbids editing this device's settings on the register.
  locked() {
    return isRecord(this.server) && this.server.can_edit === false;
  }

  // Reads the device's settings, the installed printers and the server's copy together, unless a
  // load or save is running or settings are held and `force` is off. A failed server answer
  // counts as none; a failed device command is shown and leaves what was held.
  async load(force = false) {
    if (this.busy) return;
    if (isRecord(this.settings) && !force) return;
    this.busy = true;
    const loading = this.read();
    this.loading = loading;
    try {
      await loading;
    } finally {
      this.loading = null;
    }
    // The tab may be waiting on its loading card for this first load.
    const panel = this.panel;
    if (!panel.disposed && panel.view === this.tab) panel.rerender();
  }

  // One load's three reads; ends the busy state whichever way it goes.
  async read() {
    try {
      const [device, list, server] = await Promise.all([
        commands.printSettings(),
        commands.listPrinters(),
        this.requests.fetchPrintServer(),
      ]);
      this.server = server ?? null;
      this.settings = mergeServerPrintSettings(device, this.server);
      this.printers = offeredPrinters(list?.printers, this.settings?.printer_name);
      this.serverUnsaved = false;
    } catch (error) {
      this.panel.fail(error);
    } finally {
      this.busy = false;
    }
  }

  // The settings that decide automatic printing: those held, else those of the load running now
  // or of a new one, else the defaults.
  async ensure() {
    if (this.loading) await this.loading;
    if (!isRecord(this.settings)) await this.load();
    return isRecord(this.settings) ? this.settings : { ...DEFAULT_PRINT_SETTINGS };
  }

  // Writes the receipt fields of `saved` back to the server's copy, read again just before so
  // that what another device changed in it meanwhile goes back as the server holds it; gives
  // {written, told}: whether it was written (null without a copy to write), and whether the
  // manager was told already why it was not.
  async writeServerCopy(saved) {
    const seen = this.server?.settings;
    // Based on the server's copy as the form showed it: read again just before the send, only
    // the fields she changed go over what the server holds now. Stopped by a change of a field
    // she changed too, the tab shows the newer copy in the fields she left, and hers as she
    // saved them: her next save goes over that copy.
    const basis = {
      seen: { settings: seen },
      read: async () => {
        const fresh = await this.requests.fetchPrintServer();
        if (isRecord(fresh)) this.server = fresh;
        return isRecord(fresh?.settings) ? { settings: fresh.settings } : null;
      },
      moved: (now) => {
        if (!isRecord(now?.settings) || !isRecord(this.settings)) return;
        const sent = serverSettingsBody(seen, saved);
        const over = { ...now.settings };
        for (const key of changedFields(seen, sent)) over[key] = sent[key];
        this.settings = mergeServerPrintSettings(this.settings, { settings: over });
      },
    };
    const { written, answer, told } = await describedWrite({ basis }, (w) =>
      this.requests.postPrintSettings(seen, saved, w),
    );
    if (answer !== null) this.server = answer;
    return { written, told: told === true };
  }

  // Saves `settings` on the device and writes the receipt fields back to the server's copy.
  // Gives whether the device's save went through. When only the server's copy could not be
  // written, the save still counts, and the cashier is told that the server kept its old copy.
  // The busy state ends before the toast, whose redraw must show the form usable again.
  async save(settings) {
    const panel = this.panel;
    if (this.locked()) {
      panel.host?.toast?.(T.SAVE_FORBIDDEN, 'error');
      return false;
    }
    if (this.busy) return false;
    this.busy = true;
    let written;
    let told;
    try {
      const saved = await commands.savePrintSettings(settings);
      this.settings = saved;
      this.printers = offeredPrinters(this.printers, saved?.printer_name);
      ({ written, told } = await this.writeServerCopy(saved));
    } catch (error) {
      this.busy = false;
      panel.fail(error);
      return false;
    }
    this.busy = false;
    this.serverUnsaved = written === false;
    // A write the guard stopped has told why already.
    if (written === false && !told) panel.host?.toast?.(T.SERVER_COPY_NOT_SAVED, 'error');
    else if (written !== false) panel.host?.toast?.(T.SAVED);
    return true;
  }

  async testPrint() {
    try {
      await printReceiptImage(testPageReceipt(this.panel));
      this.panel.host?.toast?.(TEST_PAGE_SENT);
    } catch (error) {
      this.panel.fail(error);
    }
  }

  // Puts the local print server's token on the clipboard. Nothing happens without a token or
  // without a clipboard; gives whether it was copied (null when nothing was tried).
  async copyToken() {
    const token = text(this.settings?.local_print_token);
    const clipboard = globalThis.navigator?.clipboard;
    if (token === '' || typeof clipboard?.writeText !== 'function') return null;
    try {
      await clipboard.writeText(token);
      this.panel.host?.toast?.(T.TOKEN_COPIED);
      return true;
    } catch {
      this.panel.host?.toast?.(T.TOKEN_COPY_FAILED, 'error');
      return false;
    }
  }

  view() {
    return renderSettingsView(this);
  }

  bind(root) {
    bindPrintSettings(this, root);
  }
}
