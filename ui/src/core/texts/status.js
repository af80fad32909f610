// Persian texts of the status dialog, the sync issues card and the offline report card.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const REPORT_HEADING = ' گزارش تغییرات آفلاین';
// A comma, not a middle dot, beside a count: the dot reads as a Persian zero.
export const REPORT_SCOPE = 'فقط همین کسب\u200cوکار، ';
export const REPORT_DOCUMENTS = ' سند';
export const STAT_ORDERS = 'سفارش';
export const STAT_RECORDED_OFFLINE = 'آفلاین ثبت\u200cشده';
export const STAT_INVOICES = 'فاکتور';
export const STAT_EXPENSES = 'هزینه';
export const STAT_QUEUE = 'در صف';
export const STAT_SYNCED = 'سینک\u200cشده ';
export const STAT_MENU = 'تغییر منو';
export const STAT_QUEUED_SUFFIX = ' در صف';
export const AUDIT_HEADING = 'آخرین رخدادهای ممیزی';
export const AUDIT_EMPTY = 'رخدادی ثبت نشده است.';
export const LOCAL_BACKUP = ' پشتیبان محلی';
export const LOCAL_BACKUP_NOTE = 'پشتیبان رمزنگاری\u200cشده روی همین دستگاه و در پوشهٔ ';
export const LOCAL_BACKUP_NOTE_END = ' ذخیره می\u200cشود.';
export const BACKUP_MADE = 'نسخهٔ پشتیبان ';
export const BACKUP_MADE_IN = ' در ';
export const BACKUP_MADE_COUNT = ' ساخته شد؛ ';
// A copy is made only once its integrity check passed: the toast says so in words.
export const BACKUP_MADE_CHECKED = ' سند، سلامت آن بررسی و تأیید شد.';
export const ISSUES_HEADING = ' عملیات نیازمند بررسی';
export const ISSUES_COUNT = ' مورد';
export const ISSUES_NOTE =
  'تعارض\u200cها بدون تصمیم سرور دوباره ارسال نمی\u200cشوند؛ فقط عملیات ناموفق قابل تلاش دوباره است.';
export const ISSUE_ATTEMPTS = '، تلاش ';
export const ISSUE_RETRY = ' تلاش دوباره';
export const RETRY_QUEUED = 'عملیات ناموفق برای تلاش دوباره در صف قرار گرفت.';
export const DIALOG_HEADING = 'جزئیات وضعیت';
export const ROW_CONNECTION = 'اتصال';
export const ROW_LAST_SYNC = 'آخرین سینک';
export const NEVER_SYNCED = 'هنوز سینک نشده';
export const ROW_PERMIT_END = 'پایان مجوز آفلاین';
export const ROW_QUEUE = 'صف عملیات';
export const ROW_CONFLICTS = '، تعارض ';
export const ROW_DEVICE = 'دستگاه';
export const BACKUP_DIR_LABEL = 'پوشهٔ پشتیبان محلی';
export const BACKUP_DIR_SAVE = 'ذخیرهٔ مسیر';
export const BACKUP_DIR_OPEN = 'باز\u200cکردن پوشه';
export const BACKUP_DIR_NOTE =
  'پشتیبان با کلید محلی همین دستگاه رمزنگاری می\u200cشود؛ مسیر باید کامل و قابل\u200cنوشتن باشد.';
export const EXIT_PREF_LABEL = 'پشتیبان\u200cگیری سروری هنگام خروج';
export const EXIT_PREF_ASK = 'پرسیدن';
export const EXIT_PREF_ALWAYS = 'همیشه';
export const EXIT_PREF_NEVER = 'هرگز';
export const EXIT_PREF_NOTE =
  '«همیشه» بدون پرسش پشتیبان می\u200cگیرد و «هرگز» صندوق را بدون پشتیبان می\u200cبندد.';
export const CLOSE = 'بستن';
export const MANUAL_SYNC = ' سینک دستی';
export const BACKUP_DIR_SAVED = 'مسیر پوشهٔ پشتیبان ذخیره شد.';
export const BACKUP_DIR_OPENED = 'پوشهٔ پشتیبان باز شد.';
export const EXIT_PREF_SAVED = 'تنظیم پشتیبان\u200cگیری هنگام خروج ذخیره شد.';
export const SYNC_DONE = 'سینک انجام شد.';
// The manual sync's outcome: what it sent, what the server refused and what is in conflict.
export const SYNC_DONE_PREFIX = 'سینک انجام شد: ';
export const SYNC_SENT = ' عملیات ارسال شد';
export const SYNC_REFUSED = ' عملیات رد شد';
export const SYNC_CONFLICTS = ' عملیات در تعارض ماند';
export const SYNC_PARTS_JOIN = '، ';
// After the counts, the operations the run refused or left in conflict, each its kind and its
// document or item.
export const SYNC_REFUSED_NAMES = ' رد یا در تعارض: ';
export const SYNC_SUBJECT_OPEN = ' (';
export const SYNC_SUBJECT_CLOSE = ')';
export const SYNC_NAMES_JOIN = '؛ ';
export const SYNC_NOTHING_SENT = 'سینک انجام شد؛ عملیاتی برای ارسال نبود.';
// The manual sync button while its sync runs, and a press on it then.
export const SYNC_RUNNING = 'در حال سینک…';
export const SYNC_STILL_RUNNING =
  'سینک دستی هنوز در جریان است؛ نتیجهٔ آن پس از پایان نشان داده می\u200cشود.';
// A failed manual sync, on the dialog's line under its rows, before the failure's own text.
export const SYNC_FAILED = 'سینک دستی انجام نشد: ';

// A retry whose operation was no longer failed (already queued again or settled meanwhile).
export const RETRY_NOTHING = 'این عملیات دیگر ناموفق نیست؛ چیزی دوباره در صف قرار نگرفت.';
// The receipt printer's choice in the status dialog. The field labels, the papers and the saved
// toast are the printer tab's own words (panel_settings.js); the default's mark is the one of
// the default warehouse (accounting_purchases.js).
export const PRINTER_HEADING = 'چاپگر رسید';
export const PRINTER_DEFAULT_SUFFIX = ' (پیش\u200cفرض)';
// Copies typed that are no whole number from 1 to 5: nothing is saved.
export const COPIES_RANGE = 'تعداد نسخه باید عددی از ۱ تا ۵ باشد؛ چیزی ذخیره نشد.';
