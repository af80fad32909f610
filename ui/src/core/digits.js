// Digits as the cashier sees and types them: Persian digits (U+06F0..U+06F9) for every number
// shown; Persian and Arabic-Indic digits (U+0660..U+0669) read as ASCII digits when typed.

const PERSIAN_ZERO = 0x06f0;
const ARABIC_INDIC_ZERO = 0x0660;

// The value as text with every ASCII digit replaced; all other characters stay as they are.
export function persianDigits(value) {
  return String(value).replace(/[0-9]/g, (d) => String.fromCharCode(PERSIAN_ZERO + Number(d)));
}

// The text with Persian and Arabic-Indic digits replaced by ASCII digits.
export function asciiDigits(text) {
  return String(text ?? '').replace(/[\u06f0-\u06f9\u0660-\u0669]/g, (c) => {
    const code = c.charCodeAt(0);
    return String(code >= PERSIAN_ZERO ? code - PERSIAN_ZERO : code - ARABIC_INDIC_ZERO);
  });
}
