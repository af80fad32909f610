// Persian texts of the notification bell: its labels, the drop-down panel, the channel
// preferences and the toasts. Zero-width non-joiners are written as \u200c so a reader can
// see them.

export const LABEL_PREFIX = 'اعلان\u200cها، ';
export const LABEL_UNREAD_SUFFIX = ' خوانده\u200cنشده';
export const LABEL = 'اعلان\u200cها';
export const PANEL_LABEL = 'صندوق اعلان';
export const HEADING = 'اعلان\u200cها';
export const READ_ALL = ' همه خوانده شد';
export const CLOSE = 'بستن';
export const CRITICAL = 'مهم';
export const EMPTY = 'اعلان تازه\u200cای ندارید.';
export const OFFLINE_EMPTY = 'در آفلاین اعلان\u200cها از سرور خوانده نمی\u200cشوند.';
export const PREFS_TITLE = 'تنظیمات کانال اعلان';
export const PREFS_LOADING = 'در حال بارگذاری...';
export const CRITICAL_BYPASS = 'اعلان\u200cهای مهم حتی با خاموشی این کانال ارسال می\u200cشوند.';
export const PREFS_EMPTY = 'کانالی برای تنظیم موجود نیست.';
export const ALL_READ = 'همهٔ اعلان\u200cها خوانده شد.';
export const PREF_SAVED = 'ترجیح اعلان ذخیره شد.';
