// The bounds on what a cashier types, as every form checks them before sending: the length in
// characters and the control characters of each rule, and the refusal that names the field,
// with the native side's own words.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TYPED_TEXT, typedFieldsRefusal, typedTextRefusal } from '../../ui/src/core/typed_text.js';

const tooLong = (label, bound) => `${label} نباید بیش از ${bound} نویسه باشد.`;
const control = (label) =>
  `${label} نویسه\u200cای دارد که ذخیره نمی\u200cشود؛ آن را پاک کنید و دوباره بنویسید.`;
const FOLDER_TOO_LONG = 'مسیر پوشهٔ پشتیبان نباید بیش از ۱,۰۲۴ نویسه باشد.';
const FOLDER_CONTROL = 'مسیر پوشهٔ پشتیبان نویسه\u200cای نامعتبر (مانند شکست سطر) دارد.';

test('each typed text up to its bound is sent; past it, or with a control character, refused', () => {
  const cases = [
    // [rule, bound, refusal past the bound, refusal of a control character, line breaks allowed]
    ['lineName', 200, tooLong('نام قلم', '۲۰۰'), control('نام قلم'), false],
    ['expenseCategory', 100, tooLong('دستهٔ هزینه', '۱۰۰'), control('دستهٔ هزینه'), false],
    ['expenseDescription', 1000, tooLong('شرح هزینه', '۱,۰۰۰'), control('شرح هزینه'), true],
    ['orderTable', 50, tooLong('شمارهٔ میز', '۵۰'), control('شمارهٔ میز'), false],
    ['orderNote', 1000, tooLong('یادداشت سفارش', '۱,۰۰۰'), control('یادداشت سفارش'), true],
    ['backupFolder', 1024, FOLDER_TOO_LONG, FOLDER_CONTROL, false],
  ];
  for (const [name, bound, pastBound, controlText, breaks] of cases) {
    const rule = TYPED_TEXT[name];
    assert.equal(rule.max, bound, name);
    assert.equal(typedTextRefusal('', rule), '', name);
    assert.equal(typedTextRefusal('ش'.repeat(bound), rule), '', name);
    // Characters, not UTF-16 units: an emoji at the bound is one.
    assert.equal(typedTextRefusal('ش'.repeat(bound - 1) + '\u{1F375}', rule), '', name);
    assert.equal(typedTextRefusal('ش'.repeat(bound + 1), rule), pastBound, name);
    for (const broken of ['a\nb', 'a\r\nb', 'a\tb']) {
      assert.equal(typedTextRefusal(broken, rule), breaks ? '' : controlText,
                   `${name} ${JSON.stringify(broken)}`);
    }
    // NUL, DEL and the C1 controls are never stored.
    for (const stray of ['\u0000', '\u0007', '\u007f', '\u0085', '\u009f']) {
      assert.equal(typedTextRefusal(`a${stray}`, rule), controlText,
                   `${name} ${JSON.stringify(stray)}`);
    }
    // The first fault met is the one said, as the native side reads it.
    assert.equal(typedTextRefusal('ش'.repeat(bound + 1) + '\u0000', rule), pastBound, name);
  }
});

test('a form is refused at its first field past its bound, naming that field', () => {
  const fields = (category, description) => [
    { value: category, rule: TYPED_TEXT.expenseCategory, id: 'category' },
    { value: description, rule: TYPED_TEXT.expenseDescription, id: 'description' },
  ];
  assert.equal(typedFieldsRefusal(fields('خرید', 'نان\nو شیر')), null);
  assert.deepEqual(typedFieldsRefusal(fields('خرید', 'ش'.repeat(1001))),
                   { text: tooLong('شرح هزینه', '۱,۰۰۰'), id: 'description' });
  assert.deepEqual(typedFieldsRefusal(fields('خ'.repeat(101), 'ش'.repeat(1001))),
                   { text: tooLong('دستهٔ هزینه', '۱۰۰'), id: 'category' });
});
