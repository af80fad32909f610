// Digits as the cashier sees and types them: Persian digits (U+06F0..U+06F9) for every number
// shown; Persian and Arabic-Indic digits (U+0660..U+0669) read as ASCII digits when typed.
// Identifiers and paths are drawn as written, isolated left to right inside Persian text.

const PERSIAN_ZERO = 0x06f0;
const ARABIC_INDIC_ZERO = 0x0660;

// The value as text with every ASCII digit replaced; all other characters stay as they are.
export function persianDigits(value) {
  return String(value).replace(/[0-9]/g, (d) => String.fromCharCode(PERSIAN_ZERO + Number(d)));
}

// A typed text as a number field shows it: ASCII and Arabic-Indic digits replaced by Persian
// ones, one character for one, so a caret or a selection keeps its place.
export function persianTypedDigits(text) {
  return persianDigits(asciiDigits(text));
}

// The text with Persian and Arabic-Indic digits replaced by ASCII digits.
export function asciiDigits(text) {
  return String(text ?? '').replace(/[\u06f0-\u06f9\u0660-\u0669]/g, (c) => {
    const code = c.charCodeAt(0);
    return String(code >= PERSIAN_ZERO ? code - PERSIAN_ZERO : code - ARABIC_INDIC_ZERO);
  });
}

const LEFT_TO_RIGHT_ISOLATE = '\u2066';
const POP_DIRECTIONAL_ISOLATE = '\u2069';

// A text that runs left to right whatever surrounds it (a path, a code): the Persian text
// around it neither reorders its parts nor takes its digits or slashes into its own run.
export function isolateLeftToRight(value) {
  return LEFT_TO_RIGHT_ISOLATE + String(value ?? '') + POP_DIRECTIONAL_ISOLATE;
}

// An identifier as every screen and every receipt draws it, so a cashier can match a receipt
// against the ledger: one that holds a Latin letter (a local number such as
// "INV-54e57cca-000001", the head of a uuid, a delivery code) exactly as written, isolated left
// to right; a plain number (a server's id, "#" before it or not) in Persian digits like every
// number.
export function codeText(value) {
  const text = String(value ?? '');
  return /[A-Za-z]/.test(text) ? isolateLeftToRight(text) : persianDigits(text);
}
