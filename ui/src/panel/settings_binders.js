// The events of the printer settings tab: the form's save, the test page, the printer list's
// refresh and the token copy. Like every panel binder, each looks its control up inside the root
// and skips what the current markup lacks.

import { requestRender, one } from './binder.js';
import { settingsFromForm } from './print_settings.js';

export function bindPrintSettings(panel, root) {
  one(root, '#panel-print-settings', (form) => {
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const settings = settingsFromForm(panel.printSettings, new FormData(form));
      Promise.resolve(panel.savePrintSettings(settings))
        .then((saved) => {
          if (saved === true) requestRender(root);
        })
        .catch(() => {});
    });
  });
  one(root, '#panel-test-print', (button) => {
    button.addEventListener('click', () => {
      Promise.resolve(panel.testPrint()).catch(() => {});
    });
  });
  one(root, '#panel-refresh-printers', (button) => {
    button.addEventListener('click', () => {
      Promise.resolve(panel.loadPrintSettings(true))
        .catch(() => {})
        .finally(() => requestRender(root));
    });
  });
  one(root, '#panel-copy-print-token', (button) => {
    button.addEventListener('click', () => {
      Promise.resolve(panel.copyPrintToken()).catch(() => {});
    });
  });
}
