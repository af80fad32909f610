// Persian texts of the management panel's controller: the default words of the business's
// vocabulary, the percent sign, and the toasts of the actions the panel runs on the register's
// own commands while offline. Zero-width non-joiners are written as \u200c so a reader can see them.

export const WORD_ORDER = 'سفارش';
export const WORD_MENU = 'منو';
export const WORD_ITEM = 'آیتم';
export const WORD_TABLE = 'میز';
export const WORD_INGREDIENT = 'اقلام';
export const PERCENT_SIGN = '٪';
export const LOCAL_ORDER_EDITED = ' محلی ویرایش شد.';
export const LOCAL_ORDER_CREATED = ' محلی ثبت شد و در صف سینک است.';
export const LOCAL_STATUS_SET = 'وضعیت سفارش محلی ثبت شد.';
export const LOCAL_DOCUMENT_MISSING = 'سند محلی پیدا نشد.';
// An order only the server holds, pressed for settlement while the server is out of reach: the
// dialog stays as it is, to be sent once the connection is back.
export const SERVER_ORDER_SETTLE_OFFLINE =
  'این سفارش روی سرور ثبت شده است؛ تسویهٔ آن پس از بازگشت اتصال ممکن است.';
export const LOCAL_SETTLED = 'تسویهٔ محلی ثبت شد و در انتظار تأیید سرور است.';
export const OFFLINE_CUSTOM_PREFIX = 'آیتم دلخواه «';
export const OFFLINE_CUSTOM_SUFFIX = '» در آفلاین ثبت نمی\u200cشود؛ آن را از سبد بردارید.';
export const OFFLINE_LINE_TRASH_REFUSED = 'حذف قلم به اتصال سرور نیاز دارد.';
export const OFFLINE_MIXED_REFUSED = 'تسویهٔ ترکیبی در آفلاین پشتیبانی نمی\u200cشود.';
export const LOCAL_EXPENSE_CREATED = 'هزینه محلی ثبت شد و در صف سینک است.';
export const LOCAL_ITEM_TOGGLED = 'وضعیت آیتم محلی تغییر کرد.';
export const LOCAL_PRICE_UPDATED = 'قیمت محلی به\u200cروزرسانی شد.';
export const OFFLINE_MENU_SAVE_REFUSED = 'افزودن یا ویرایش منو در آفلاین غیرفعال است.';
export const OFFLINE_MENU_DELETE_REFUSED = 'حذف آیتم منو در آفلاین غیرفعال است.';
export const OFFLINE_DRAWER_OPEN_REFUSED =
  'باز کردن کشو در آفلاین از طریق چاپ رسید انجام می\u200cشود.';
export const EXPENSE_CATEGORY_OTHER = 'سایر';
// The second line of the one notice of an outage, under the failure's own text.
export const OUTAGE_STORED_COPY =
  'پنل تا بازگشت اتصال، آخرین نسخهٔ ذخیره\u200cشده روی همین دستگاه را نشان می\u200cدهد.';

// Names of the numbers that a server path carries, for the refusal of one that is not a
// whole number in range (see invalidNumber in texts/commands.js).
export const ORDER_ID_LABEL = 'شناسهٔ سفارش';
export const LINE_INDEX_LABEL = 'ردیف سفارش';
