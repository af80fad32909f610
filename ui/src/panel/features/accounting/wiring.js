// The accounting section's events: the entry into the section at each render of its view (the
// shown sub-section's first load), the sub-section chips, the date fields and the date picker.
// Each binder looks its controls up inside the root and skips what the current markup lacks.

import { requestRender, each, run } from '../../shared/dom.js';

// Loads the shown sub-section the first time the section is drawn, then redraws.
function bindEntry(accounting, root) {
  if (accounting.panel.view !== accounting.tab) return;
  Promise.resolve()
    .then(() => accounting.enter())
    .then((loaded) => {
      if (loaded) requestRender(root);
    })
    .catch(() => {});
}

function bindChips(accounting, root) {
  each(root, '[data-acc-sub]', (chip) => {
    chip.addEventListener('click', () =>
      run(() => accounting.switchTo(chip.getAttribute('data-acc-sub'))),
    );
  });
}

function bindDates(accounting, root) {
  const picker = accounting.picker;
  each(root, '[data-acc-date]', (field) => {
    field.addEventListener('click', () => picker.open(field.getAttribute('data-acc-date')));
    field.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      picker.open(field.getAttribute('data-acc-date'));
    });
  });
  each(root, '[data-acc-cal-shift]', (button) => {
    button.addEventListener('click', () =>
      picker.shift(Number(button.getAttribute('data-acc-cal-shift'))),
    );
  });
  each(root, '[data-acc-cal-day]', (button) => {
    button.addEventListener('click', () =>
      run(() => picker.pick(Number(button.getAttribute('data-acc-cal-day')))),
    );
  });
  each(root, '[data-acc-cal-clear]', (button) => {
    button.addEventListener('click', () => run(() => picker.clear()));
  });
}

// In this order: the entry before the section's controls.
export function bindAccounting(accounting, root) {
  bindEntry(accounting, root);
  bindChips(accounting, root);
  bindDates(accounting, root);
}
