// Digits typed into a number field show as Persian digits, as every number on the page reads:
// a keyboard in Latin or Arabic-Indic layout, or a pasted text, gives digits the field turns
// into Persian ones while the cashier types, the caret and the selection left where they were.
//
// A number field is an input whose `inputmode` asks for digits (numeric, decimal or tel): the
// amounts, quantities, phones, tables, pagers and card numbers. A password field is left as
// typed (a PIN shows dots and is checked as typed). Free text (names, notes, searches) has no
// such `inputmode`: a Latin name or code there is what the person meant.
//
// The readers read Persian digits back as ASCII (core/reading.js, core/digits.js), so what goes
// to the register and the server is the number it was. The listeners are the window's, in the
// capture phase: they run before the page root's draft listener, so a draft holds the digits the
// field shows.
//
// A key costs what typing it costs, and no more: the typed text is turned into Persian digits
// before it goes in (`beforeinput`) and inserted by the engine's own typing command, so the field
// is edited once, as by any key. Writing the whole value back after each key instead costs the
// engine a tenth of a second or more to draw in the real window, long enough for the next keys to
// queue behind it. Only what arrives without a cancellable `beforeinput` (an input method's text,
// a paste the engine inserts itself) is rewritten after it has gone in.

import { persianTypedDigits } from '../core/digits.js';

const NUMBER_MODES = new Set(['numeric', 'decimal', 'tel']);

// Whether a field shows its typed digits in Persian.
function takesPersianDigits(element) {
  if (!(element instanceof HTMLInputElement) || element.type === 'password') return false;
  const mode = (element.getAttribute('inputmode') ?? '').trim().toLowerCase();
  return NUMBER_MODES.has(mode);
}

// Typed text with a digit to turn goes in already turned, by the engine's typing command (which
// sends its own `beforeinput` and `input`, with nothing left to turn). Should the engine refuse
// the command, the text goes in as typed and is rewritten after.
function typeInPersian(event) {
  const field = event.target;
  if (event.inputType !== 'insertText' || !event.cancelable || typeof event.data !== 'string') {
    return;
  }
  if (!takesPersianDigits(field)) return;
  const shown = persianTypedDigits(event.data);
  if (shown === event.data) return;
  if (document.execCommand('insertText', false, shown)) event.preventDefault();
}

// Rewrites the field's value in Persian digits; the replacement keeps the length, so the caret
// and the selection keep their offsets.
function showInPersian(event) {
  const field = event.target;
  if (event.isComposing || !takesPersianDigits(field)) return;
  const shown = persianTypedDigits(field.value);
  if (shown === field.value) return;
  const { selectionStart, selectionEnd, selectionDirection } = field;
  field.value = shown;
  if (selectionStart !== null && selectionEnd !== null) {
    field.setSelectionRange(selectionStart, selectionEnd, selectionDirection ?? 'none');
  }
}

let installed = false;

export function showTypedDigitsInPersian() {
  if (installed) return;
  installed = true;
  window.addEventListener('beforeinput', typeInPersian, true);
  window.addEventListener('input', showInPersian, true);
  // An input method's text arrives when its composition ends, with no input event after it.
  window.addEventListener('compositionend', showInPersian, true);
}
