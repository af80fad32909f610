// The page's own check of a form's required fields, and the one submission of a double click.
// Every form is drawn with `novalidate`, so the browser never shows its own (English) bubbles; a
// submission first asks this for the first required field left empty, focuses it and says so in
// Persian.

import { FIELD_REQUIRED } from './texts/app.js';
import { hasVisibleCharacter } from './typed_text.js';

export function firstEmptyRequired(form) {
  if (!form?.querySelectorAll) return null;
  for (const field of form.querySelectorAll('[required]')) {
    if (field.disabled) continue;
    // A field of characters that draw nothing is as empty as a blank one.
    if (!hasVisibleCharacter(field.value)) return field;
  }
  return null;
}

// True when every required field of `form` is filled; otherwise focuses the first empty one,
// shows the Persian text through `toast` and gives false.
export function requiredFilled(form, toast) {
  const empty = firstEmptyRequired(form);
  if (!empty) return true;
  empty.focus();
  toast(FIELD_REQUIRED, 'error');
  return false;
}

// A line form starts again at its first values once it has added a line, so the second click of
// a double click on its submit button would add what the form then shows, which nobody chose.
// Only the first click of a series of clicks (`detail` 1, or 0 from the keyboard) submits.
export function submitOncePerClickSeries(form) {
  if (!form?.querySelectorAll) return;
  for (const button of form.querySelectorAll('button[type="submit"]')) {
    button.addEventListener('click', (event) => {
      if (event.detail > 1) event.preventDefault();
    });
  }
}

// Fields outside a form element whose Enter does what `button` does, as Enter in a form's last
// field submits the form: the button's own click runs (and does nothing while it is disabled).
// An Enter that ends a composition or comes with a modifier is the typing's own.
export function pressOnEnter(fields, button) {
  if (!button) return;
  for (const field of fields) {
    field?.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' || event.isComposing) return;
      if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
      event.preventDefault();
      if (!button.disabled) button.click();
    });
  }
}
