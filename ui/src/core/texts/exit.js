// Persian texts of the exit-backup flow: the progress, failure and choice dialogs and the
// developer-console lines of the close handler.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const EXIT_FLOW_FAILED = 'پشتیبان\u200cگیری هنگام خروج ناموفق بود';
export const CLOSE_FAILED = 'بستن پنجره ناموفق بود';
export const CLOSE_HANDLER_FAILED = 'ثبت هندلر خروج ناموفق بود';
export const SNAPSHOT_TIMEOUT = 'زمان ساخت پشتیبان سروری به پایان رسید.';
export const PROGRESS_HEADING = 'پشتیبان\u200cگیری سروری';
export const PROGRESS_NOTE =
  'در حال ساخت نسخهٔ رمزنگاری\u200cشده از داده\u200cهای همین کسب\u200cوکار روی سرور هستیم. لطفاً صندوق را نبندید.';
export const PROGRESS_WAIT = 'این عملیات ممکن است چند لحظه طول بکشد.';
export const FAILURE_HEADING = 'پشتیبان\u200cگیری ناموفق بود';
export const FAILURE_NOTE = 'می\u200cتوانید دوباره تلاش کنید یا بدون پشتیبان از صندوق خارج شوید.';
export const CANCEL = 'لغو';
export const EXIT_WITHOUT_BACKUP = 'خروج بدون پشتیبان';
export const RETRY = ' تلاش دوباره';
export const CHOICE_HEADING = 'پشتیبان\u200cگیری هنگام خروج';
export const CHOICE_NOTE =
  'پیش از بستن صندوق، یک نسخهٔ رمزنگاری\u200cشده از داده\u200cهای همین کسب\u200cوکار روی سرور ذخیره شود؟ این نسخه از هر دستگاهی با دسترسی مدیر قابل بازیابی است.';
export const QUOTA_CHECKING = 'در حال بررسی سهمیهٔ پشتیبان روزانه…';
export const REMEMBER_CHOICE = 'این انتخاب را برای خروج\u200cهای بعدی هم ذخیره کن';
export const BACKUP_AND_EXIT = 'پشتیبان\u200cگیری و خروج';
export const QUOTA_UNKNOWN = 'بررسی سهمیهٔ پشتیبان ممکن نشد؛ اتصال به سرور را بررسی کنید.';
export const QUOTA_UNLIMITED = 'سهمیهٔ پشتیبان روزانه: نامحدود';
export const QUOTA_REMAINING = 'باقی\u200cماندهٔ سهمیهٔ پشتیبان روزانه: ';
export const QUOTA_OF = ' از ';
export const QUOTA_USED_UP = ' — سهمیهٔ امروز تمام شده است؛ فردا دوباره تلاش کنید.';
