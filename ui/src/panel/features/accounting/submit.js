// The save of an accounting dialog, shared by the sub-sections whose dialogs save through one
// request: one request at a time (the panel's busy guard); on success the toast, the dialog
// closes and the sub-section loads again; a refusal shows the server's message and keeps the
// dialog with its draft, so the user may correct and retry.

import { whileBusy } from '../../shared/busy.js';

// `section` is the sub-section the dialog belongs to; `send` sends its request; `success` is
// the toast's text. Resolves true when the request was carried out.
export async function submitDialog(section, send, success) {
  const panel = section.panel;
  const done = await whileBusy(panel, async () => {
    panel.rerender();
    try {
      await send();
    } catch (error) {
      panel.fail(error);
      return false;
    }
    panel.host?.toast?.(success);
    panel.closeModal();
    return true;
  });
  panel.rerender();
  if (done === true) await section.accounting.reload(section.key);
  return done === true;
}
