// The accounting section's events: the entry into the section at each render of its view (the
// shown sub-section's first load), the sub-section chips, the date fields and the date picker.
// Each binder looks its controls up inside the root and skips what the current markup lacks.

import { requestRender, each, run } from '../shared/dom.js';

// Loads the shown sub-section the first time the section is drawn, then redraws.
function bindAccountingEntry(panel, root) {
  if (panel.view !== 'accounting') return;
  Promise.resolve()
    .then(() => panel.accEnter())
    .then((loaded) => {
      if (loaded) requestRender(root);
    })
    .catch(() => {});
}

function bindAccountingSection(panel, root) {
  each(root, '[data-acc-sub]', (chip) => {
    chip.addEventListener('click', () =>
      run(() => panel.accSwitchSub(chip.getAttribute('data-acc-sub'))),
    );
  });
  each(root, '[data-acc-date]', (field) => {
    field.addEventListener('click', () =>
      panel.accOpenCalendar(field.getAttribute('data-acc-date')),
    );
    field.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      panel.accOpenCalendar(field.getAttribute('data-acc-date'));
    });
  });
  each(root, '[data-acc-cal-shift]', (button) => {
    button.addEventListener('click', () =>
      panel.accCalendarShift(Number(button.getAttribute('data-acc-cal-shift'))),
    );
  });
  each(root, '[data-acc-cal-day]', (button) => {
    button.addEventListener('click', () =>
      run(() => panel.accCalendarPick(Number(button.getAttribute('data-acc-cal-day')))),
    );
  });
  each(root, '[data-acc-cal-clear]', (button) => {
    button.addEventListener('click', () => run(() => panel.accCalendarClear()));
  });
}

// In this order: the entry before the section's controls.
export const ACCOUNTING_BINDERS = [bindAccountingEntry, bindAccountingSection];
