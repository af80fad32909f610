// Persian texts of the panel's work session (attendance bar, idle dialog, position reading)
// and of its order alert. Zero-width non-joiners are written as \u200c so a reader can see them.

// The order alert stops for good once the server refuses it with this text.
export const ACCESS_DENIED = 'دسترسی غیرمجاز';
export const AGO_NOW = 'همین حالا';
export const AGO_MINUTES = ' دقیقه پیش';
export const AGO_HOURS = ' ساعت پیش';
export const AGO_DAYS = ' روز پیش';
export const NO_POSITION_SERVICE = 'این دستگاه از موقعیت\u200cیابی پشتیبانی نمی\u200cکند.';
export const POSITION_REFUSED =
  'برای شروع کار باید در محل کسب\u200cوکار باشید؛ دسترسی به موقعیت مکانی ممکن نشد.';
export const WALLET_BALANCE = ' موجودی فعلی: ';
export const WORK_NEEDS_SERVER = 'حضور و غیاب به اتصال سرور نیاز دارد.';
export const WORK_UNREAD = 'وضعیت حضور خوانده نشد.';
export const RETRY = 'تلاش دوباره';
export const NOT_WORKING = 'شما در حال کار نیستید.';
export const START_LABEL = ' شروع کار';
export const PRESENCE_HINT =
  'برای شروع کار باید داخل محل کسب\u200cوکار باشید؛ موقعیت شما هنگام شروع خوانده می\u200cشود.';
export const WORKING = 'در حال کار';
export const PAUSED = 'موقتاً متوقف';
export const STATUS_SEPARATOR = ' — ';
export const PAUSE_LABEL = ' توقف موقت';
export const RESUME_LABEL = ' ادامه کار';
export const END_LABEL = ' پایان کار';
export const IDLE_HINT_PREFIX = 'آخرین فعالیت شما: ';
export const IDLE_HINT_MIDDLE = ' — اگر پاسخ ندهید کار شما به\u200cصورت خودکار ';
export const IDLE_HINT_ENDS = 'پایان';
export const IDLE_HINT_SUFFIX = ' می\u200cشود.';
export const IDLE_TITLE = 'هنوز سر کار هستید؟';
export const IDLE_TEXT_START =
  'مدتی است فعالیتی از شما ثبت نشده است. اگر همچنان سر کار هستید دکمهٔ زیر را بزنید؛ در غیر این صورت کار شما ';
export const IDLE_TEXT_MIDDLE = ' می\u200cشود تا ';
export const IDLE_TEXT_END = ' جدیدی به شما ارجاع نشود.';
export const IDLE_REMAINING = 'تا توقف خودکار: ';
export const IDLE_CONFIRM = ' بله، سر کار هستم';
export const WORK_CLOSED = 'کار شما بسته شد (احتمالاً به دلیل عدم فعالیت طولانی).';
export const IDLE_PAUSED =
  'به دلیل عدم فعالیت، کار شما موقتاً متوقف شد. برای ادامه «ادامه کار» را بزنید.';
export const WORK_ENDED_AFTER = 'کار شما پایان یافت. کارکرد: ';
export const WORK_ENDED = 'کار شما پایان یافت.';
