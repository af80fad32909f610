// The printer tab's events: the form's save, the test page, the printer list's
// refresh and the token copy. Each looks its control up inside the root and skips what the
// current markup lacks.

import { requestRender, one } from '../../shared/dom.js';
import { settingsFromForm } from './form.js';
import { resetDraft } from '../../../app/drafts.js';

export function bindPrintSettings(printer, root) {
  one(root, '#panel-print-settings', (form) => {
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      let settings;
      try {
        settings = settingsFromForm(printer.settings, new FormData(form));
      } catch (error) {
        // A count typed as no whole number is said, and what was typed stays.
        printer.panel.fail(error);
        return;
      }
      Promise.resolve(printer.save(settings))
        .then((saved) => {
          if (saved === true) {
            resetDraft(printer.form);
            requestRender(root);
          }
        })
        .catch(() => {});
    });
  });
  one(root, '#panel-test-print', (button) => {
    button.addEventListener('click', () => {
      Promise.resolve(printer.testPrint()).catch(() => {});
    });
  });
  one(root, '#panel-refresh-printers', (button) => {
    button.addEventListener('click', () => {
      Promise.resolve(printer.load(true))
        .catch(() => {})
        .finally(() => requestRender(root));
    });
  });
  one(root, '#panel-copy-print-token', (button) => {
    button.addEventListener('click', () => {
      Promise.resolve(printer.copyToken()).catch(() => {});
    });
  });
}
