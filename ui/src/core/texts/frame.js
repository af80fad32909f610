// Persian texts shown by the page, kept in one place so screens share them.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const PAY_CASH = 'نقد';
export const PAY_CARD = 'کارت\u200cخوان';
export const PAY_TRANSFER = 'کارت به کارت';
export const UNKNOWN_ERROR = 'خطای نامشخص رخ داد.';
export const CURRENCY_SUFFIX = ' تومان';
export const STATE_SYNCED = 'سینک\u200cشده';
export const STATE_CONFLICT = 'تعارض';
export const STATE_FAILED = 'ناموفق';
export const STATE_PENDING = 'در انتظار سینک';
// The chip's label while the page finds the server out of reach and the register's status still
// reads online: the register's own label for that state.
export const OFFLINE_STATE = 'آفلاین، عملیات در انتظار';
// The chip while an order's changes (its settlement) wait behind an edit the server keeps failing.
export const HELD_BEHIND_FAILED_STATE = 'آنلاین، تغییری پشت ویرایش ناموفق مانده است';
export const APP_TITLE = 'صندوق فروش زلکور';
export const CASHIER_PREFIX = 'صندوق\u200cدار: ';
export const LOCKED = 'قفل';
export const VERSION_TITLE = 'نسخهٔ نصب\u200cشده';
export const VERSION_PREFIX = 'نسخهٔ ';
export const CLOCK_TITLE = 'تاریخ و ساعت رسمی ایران';
export const LOCK_BUTTON = ' قفل';
export const LOGOUT_BUTTON = ' خروج از حساب';
export const UPDATE_REQUIRED =
  'نسخهٔ این برنامه قدیمی است؛ ثبت سند جدید تا به\u200cروزرسانی مسدود است.';
export const MIN_VERSION_PREFIX = ' حداقل نسخه: ';
// The button of the banner that says the server refused this device's session.
export const SIGN_IN_AGAIN = 'ورود دوباره';
export const QUEUE_SUFFIX = ' در صف';
// What the chip and the queue card count, between the count and QUEUE_SUFFIX: the register's
// unsent operations (a sale, an expense, a price change, a status change each), not documents,
// which the offline report counts.
export const QUEUE_OPERATIONS = ' عملیات';
// Between two parts of a line where a number may stand beside the separator: a middle dot there
// reads as a Persian zero ("· ۱ در صف" as "۱۰ در صف"), a comma cannot.
export const LIST_SEPARATOR = '، ';
// A typed whole amount (a price, a payment) that holds a decimal point.
export const WHOLE_NUMBER_ONLY = 'مبلغ باید عدد صحیح و بدون ممیز باشد.';
// A typed amount that is no plain whole number: a word, a sign, a percent or an exponent among
// its digits, or groups that are not of three.
export const AMOUNT_DIGITS_ONLY =
  'مبلغ را فقط با رقم بنویسید، مثل ۵۰,۰۰۰؛ حرف، علامت، درصد یا توان پذیرفته نیست.';
// A typed amount of more digits than the register can hold exactly (the native side's own words).
export const AMOUNT_TOO_LARGE =
  'این مبلغ از بزرگ\u200cترین مبلغی که صندوق ثبت می\u200cکند بیشتر است.';
// A typed quantity of more than three decimals (the native side's own words), or of more digits
// than can be held exactly.
export const QUANTITY_DECIMALS = 'تعداد قلم حداکثر سه رقم اعشار دارد.';
export const QUANTITY_TOO_LARGE =
  'این تعداد از بزرگ\u200cترین تعدادی که صندوق ثبت می\u200cکند بیشتر است.';
// A typed quantity that is no number: a comma, a second point, a sign or a letter among its digits.
export const QUANTITY_UNREADABLE = 'تعداد باید عدد باشد؛ ممیز را با «/» یا «.» بنویسید.';
// The notice after a receipt went to the print service's default destination because the saved
// printer's name is unknown there: the head, the saved name, the middle, the destination, the tail.
export const PRINTER_UNKNOWN_HEAD = 'چاپگر «';
export const PRINTER_UNKNOWN_MIDDLE = '» در این سیستم شناخته نیست؛ رسید روی چاپگر پیش\u200cفرض «';
export const PRINTER_UNKNOWN_TAIL = '» چاپ شد. چاپگر را در پنجرهٔ وضعیت انتخاب کنید.';
