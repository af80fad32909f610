// The server's copy of this device's print settings: read with the device's own record, and
// written back with the receipt fields after each save on the device.

import { request, read } from '../../shared/relay.js';
import { isRecord } from '../../../core/values.js';
import { alreadyTold } from '../../shared/writes.js';

const RECEIPT_FIELDS = ['paper', 'copies', 'auto_print', 'show_logo', 'footer_text'];

// The server's settings object `server` with the receipt fields of `saved`: what a save sends.
export function serverSettingsBody(server, saved) {
  const settings = { ...server };
  for (const key of RECEIPT_FIELDS) settings[key] = saved?.[key];
  return settings;
}

export const printSettingsRequests = {
  // The server's copy ({device, settings, can_edit}), or null when it gives none or fails.
  async fetchPrintServer() {
    try {
      return await read('/print/settings');
    } catch {
      return null;
    }
  },

  // Sends the server's settings object `server` with the receipt fields of `saved`. Gives
  // {written, answer, told}: written is null when there was no copy to write and false when the
  // write failed (the copy stays as it was), `told` when the manager was told why already;
  // answer is the server's new copy when it sent one.
  async postPrintSettings(server, saved, write = null) {
    if (!isRecord(server)) return { written: null, answer: null };
    const settings = serverSettingsBody(server, saved);
    try {
      const answer = await request('/print/settings/save', { settings }, write);
      const sent = answer !== null && answer !== undefined && answer !== '';
      return { written: true, answer: sent ? answer : null };
    } catch (error) {
      // the device's own copy is saved; the server's copy stays as it was
      return { written: false, answer: null, told: alreadyTold(error) };
    }
  },
};
