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

// Most values (names, amounts, digits) hold none of the five characters and go through as they
// are; a long list escapes thousands of them per redraw.
const NEEDS_ESCAPE = /[&<>"']/;

export function escapeHtml(text) {
  const value = String(text ?? '');
  if (!NEEDS_ESCAPE.test(value)) return value;
  return value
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

// Reading each call site once: the literal parts of a call site never change. A site gives the
// position of each value and its literal parts as they go into the markup.
const sites = new WeakMap();

const isBlank = (c) => c === ' ' || c === '\t' || c === '\n' || c === '\r';

// A template may put one element, or one attribute, per source line. A run of blanks holding a
// line break is the source's layout, not the page's: between elements, or between an element
// and a value, it is dropped; between words of literal text it reads as one space; inside a tag
// it separates attributes as one space. Inside a quoted attribute value it stays as written.
function layoutRun(state, before, after) {
  if (state === DOUBLE || state === SINGLE) return null;
  if (state === TEXT) {
    return before === '' || before === '>' || after === '' || after === '<' ? '' : ' ';
  }
  return after === '>' || after === '/' ? '' : ' ';
}

function site(strings) {
  let known = sites.get(strings);
  if (known) return known;
  const where = [];
  const parts = [];
  let state = TEXT;
  for (let i = 0; i < strings.length; i += 1) {
    const literal = strings[i];
    let part = '';
    let k = 0;
    while (k < literal.length) {
      const c = literal[k];
      if (isBlank(c)) {
        let end = k;
        while (end < literal.length && isBlank(literal[end])) end += 1;
        const run = literal.slice(k, end);
        const layout = run.includes('\n')
          ? layoutRun(state, k > 0 ? literal[k - 1] : '', end < literal.length ? literal[end] : '')
          : null;
        part += layout === null ? run : layout;
        k = end;
        continue;
      }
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
      part += c;
      k += 1;
    }
    parts.push(part);
    if (i === strings.length - 1) break;
    if (state === TAG) where.push(/=\s*$/.test(literal) ? UNQUOTED : BARE);
    else where.push(state);
  }
  known = { where, parts };
  sites.set(strings, known);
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
  const { where, parts } = site(strings);
  let out = parts[0];
  for (let i = 0; i < values.length; i += 1) {
    let text;
    if (where[i] === BARE) text = barePiece(values[i]);
    else if (where[i] === UNQUOTED) text = `"${piece(values[i])}"`;
    else text = piece(values[i]);
    out += text + parts[i + 1];
  }
  return new Markup(out);
}
