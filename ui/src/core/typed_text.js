// The bounds on what a cashier types that the register stores and sends on, in one place for
// every form that sends them: the same lengths, in characters (code points), and the same
// refusals as the native side, which bounds them again. A form checks its fields here before
// sending; a refused field keeps what was typed and nothing is sent. A text past its bound or
// holding a control character (a line break is one except where the field runs over several
// lines) is refused, naming the field.

import { formatAmount } from './format.js';
import * as T from './texts/typed_text.js';

// Each rule: {label, max, multiline}, or for the backup folder its own refusals `tooLong` and
// `control`.
export const TYPED_TEXT = Object.freeze({
  lineName: Object.freeze({ label: T.LINE_NAME, max: 200, multiline: false }),
  expenseCategory: Object.freeze({ label: T.EXPENSE_CATEGORY, max: 100, multiline: false }),
  expenseDescription: Object.freeze({ label: T.EXPENSE_DESCRIPTION, max: 1000, multiline: true }),
  orderTable: Object.freeze({ label: T.ORDER_TABLE, max: 50, multiline: false }),
  orderNote: Object.freeze({ label: T.ORDER_NOTE, max: 1000, multiline: true }),
  backupFolder: Object.freeze({
    max: 1024,
    multiline: false,
    tooLong: T.BACKUP_FOLDER_TOO_LONG,
    control: T.BACKUP_FOLDER_CONTROL,
  }),
});

// What draws nothing, as the native side counts it (core/text.h): White_Space, the zero-width
// and direction characters, the default-ignorable ones (variation selectors, tags) and those
// drawn as a blank (the Hangul fillers, the blank Braille pattern).
const DRAWS_NOTHING = [
  [0x0085, 0x0085],
  [0x00ad, 0x00ad],
  [0x034f, 0x034f],
  [0x061c, 0x061c],
  [0x115f, 0x1160],
  [0x17b4, 0x17b5],
  [0x180b, 0x180f],
  [0x200b, 0x200f],
  [0x202a, 0x202e],
  [0x2060, 0x206f],
  [0x2800, 0x2800],
  [0x3164, 0x3164],
  [0xfe00, 0xfe0f],
  [0xfeff, 0xfeff],
  [0xffa0, 0xffa0],
  [0x1bca0, 0x1bca3],
  [0x1d173, 0x1d17a],
  [0xe0000, 0xe0fff],
];

function drawsNothing(character) {
  if (/^\s$/u.test(character)) return true;
  const code = character.codePointAt(0);
  return DRAWS_NOTHING.some(([first, last]) => code >= first && code <= last);
}

// True when the text holds a character that draws something: a text of nothing visible is
// empty, on the page as on the native side.
export function hasVisibleCharacter(value) {
  for (const character of String(value ?? '')) {
    if (!drawsNothing(character)) return true;
  }
  return false;
}

// C0 and C1 control characters; tab, line feed and carriage return only where lines may break.
function isControl(code, multiline) {
  if (multiline && (code === 0x09 || code === 0x0a || code === 0x0d)) return false;
  return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

// The refusal of `value` under `rule`, or '' when it may be sent. Read character by character as
// the native side reads it: the first fault found is the one said.
export function typedTextRefusal(value, rule) {
  let count = 0;
  for (const character of String(value ?? '')) {
    if (isControl(character.codePointAt(0), rule.multiline)) {
      return rule.control ?? rule.label + T.CONTROL_SUFFIX;
    }
    count += 1;
    if (count > rule.max) {
      return (
        rule.tooLong ?? rule.label + T.TOO_LONG_MIDDLE + formatAmount(rule.max) + T.TOO_LONG_SUFFIX
      );
    }
  }
  return '';
}

// The first refusal among the form's fields [{value, rule, id}], as {text, id} (the field to
// put the cursor in), or null when every field may be sent.
export function typedFieldsRefusal(fields) {
  for (const { value, rule, id } of fields) {
    const text = typedTextRefusal(value, rule);
    if (text !== '') return { text, id };
  }
  return null;
}
