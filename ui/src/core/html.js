// The one way markup is built. `html` escapes every interpolated value (& < > " '), text and
// attribute alike, so a value from the native side or the server can never open a tag or an
// attribute. Trusted markup (an icon's SVG, a nested `html` result) goes in through `raw`.
//
// Where a value stands is read from the template's own literal text:
// - text or a quoted attribute value: escaped;
// - an unquoted attribute value (`title=${v}`): escaped and put in double quotes, since a blank
//   in it would otherwise start a new attribute;
// - bare inside a tag (`<button ${busy ? 'disabled' : ''}>`): only an attribute name, `raw`
//   markup or an empty value is accepted; anything else throws, as it could add attributes.
// Arrays are joined piece by piece; null, undefined and false give nothing.

class Markup {
  constructor(text) {
    this.text = text;
  }

  toString() {
    return this.text;
  }
}

export function escapeHtml(text) {
  return String(text ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

// Marks already-safe markup so `html` passes it through unchanged.
export function raw(trusted) {
  return new Markup(trusted === null || trusted === undefined ? '' : String(trusted));
}

export function isMarkup(value) {
  return value instanceof Markup;
}

const TEXT = 0;
const TAG = 1;
const DOUBLE = 2;
const SINGLE = 3;
const BARE = 4; // in a tag, not after "=": room for attribute names only
const UNQUOTED = 5; // in a tag right after "="

// Reading positions once per template: the literal parts of a call site never change.
const positionsBySite = new WeakMap();

function positions(strings) {
  let known = positionsBySite.get(strings);
  if (known) return known;
  known = [];
  let state = TEXT;
  for (let i = 0; i < strings.length - 1; i += 1) {
    for (const c of strings[i]) {
      if (state === TEXT) {
        if (c === '<') state = TAG;
      } else if (state === TAG) {
        if (c === '>') state = TEXT;
        else if (c === '"') state = DOUBLE;
        else if (c === "'") state = SINGLE;
      } else if (state === DOUBLE) {
        if (c === '"') state = TAG;
      } else if (c === "'") {
        state = TAG;
      }
    }
    if (state === TAG) known.push(/=\s*$/.test(strings[i]) ? UNQUOTED : BARE);
    else known.push(state);
  }
  positionsBySite.set(strings, known);
  return known;
}

function piece(value) {
  if (value === null || value === undefined || value === false) return '';
  if (value instanceof Markup) return value.text;
  if (Array.isArray(value)) return value.map(piece).join('');
  return escapeHtml(value);
}

const ATTRIBUTE_NAME = /^[A-Za-z_:][-A-Za-z0-9_:.]*$/;

function barePiece(value) {
  if (value === null || value === undefined || value === false || value === '') return '';
  if (value instanceof Markup) return value.text;
  if (Array.isArray(value)) return value.map(barePiece).join(' ');
  if (typeof value === 'string' && ATTRIBUTE_NAME.test(value)) return value;
  throw new TypeError(`html: a value inside a tag must be an attribute name or raw(): ${value}`);
}

export function html(strings, ...values) {
  const where = positions(strings);
  let out = strings[0];
  for (let i = 0; i < values.length; i += 1) {
    let text;
    if (where[i] === BARE) text = barePiece(values[i]);
    else if (where[i] === UNQUOTED) text = `"${piece(values[i])}"`;
    else text = piece(values[i]);
    out += text + strings[i + 1];
  }
  return new Markup(out);
}
