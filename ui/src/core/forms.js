// The page's own check of a form's required fields. Every form is drawn with `novalidate`, so
// the browser never shows its own (English) bubbles; a submission first asks this for the first
// required field left empty, focuses it and says so in Persian.

import { FIELD_REQUIRED } from './texts/app.js';

export function firstEmptyRequired(form) {
  if (!form?.querySelectorAll) return null;
  for (const field of form.querySelectorAll('[required]')) {
    if (field.disabled) continue;
    if (String(field.value ?? '').trim() === '') return field;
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
