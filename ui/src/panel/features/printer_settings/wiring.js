// The printer tab's events: the form's save, the test page, the printer list's
// refresh and the token copy. Each looks its control up inside the root and skips what the
// current markup lacks.

import { requestRender, one } from '../../shared/dom.js';
import { settingsFromForm } from './form.js';

// What the form's fields hold, as typed: texts, and the ticks of its boxes.
function typedSettings(form) {
  const typed = {};
  for (const field of form.elements) {
    if (!field.name || field.type === 'hidden' || field.disabled) continue;
    typed[field.name] = field.type === 'checkbox' ? field.checked : field.value;
  }
  return typed;
}

export function bindPrintSettings(printer, root) {
  one(root, '#panel-print-settings', (form) => {
    // Every change is kept as typed until it is saved, so no redraw takes it back.
    const keep = () => {
      printer.form = typedSettings(form);
    };
    form.addEventListener('input', keep);
    form.addEventListener('change', keep);
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const settings = settingsFromForm(printer.settings, new FormData(form));
      Promise.resolve(printer.save(settings))
        .then((saved) => {
          if (saved === true) {
            printer.form = null;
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
