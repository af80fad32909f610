// Persian texts of the bounds on what a cashier types that the register stores and sends on:
// each field's name, which starts its refusals, and the refusals themselves, as the native side
// says them. Zero-width non-joiners are written as \u200c so a reader can see them.

export const LINE_NAME = 'نام قلم';
export const EXPENSE_CATEGORY = 'دستهٔ هزینه';
export const EXPENSE_DESCRIPTION = 'شرح هزینه';
export const ORDER_TABLE = 'شمارهٔ میز';
export const ORDER_NOTE = 'یادداشت سفارش';
// A text past its bound: the field's name, this, the bound in Persian digits, then the suffix.
export const TOO_LONG_MIDDLE = ' نباید بیش از ';
export const TOO_LONG_SUFFIX = ' نویسه باشد.';
// A text holding a control character (a line break in a one-line field): the field's name, then
// this.
export const CONTROL_SUFFIX =
  ' نویسه\u200cای دارد که ذخیره نمی\u200cشود؛ آن را پاک کنید و دوباره بنویسید.';
// The backup folder's own refusals.
export const BACKUP_FOLDER_TOO_LONG = 'مسیر پوشهٔ پشتیبان نباید بیش از ۱,۰۲۴ نویسه باشد.';
export const BACKUP_FOLDER_CONTROL =
  'مسیر پوشهٔ پشتیبان نویسه\u200cای نامعتبر (مانند شکست سطر) دارد.';
