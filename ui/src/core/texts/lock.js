// Persian texts of the lock screen, the first online login and the logout dialog.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const UNLOCK_HEADING = 'باز کردن صندوق';
export const UNLOCK_NOTE = 'PIN فقط روی همین دستگاه بررسی می\u200cشود.';
export const TEMP_LOCK = ' قفل موقت';
export const UNLOCK_SUBMIT = 'باز کردن';
// A PIN submitted while several cashiers are listed and none is chosen.
export const CHOOSE_CASHIER = 'ابتدا نام خود را در فهرست صندوق\u200cدارها انتخاب کنید.';
export const SHOW_LOGIN = 'ورود آنلاین با حساب دیگر';
export const LOGIN_USERNAME = 'نام کاربری یا موبایل';
export const LOGIN_PASSWORD = 'رمز عبور';
export const LOGIN_PIN = 'PIN آفلاین (۴ تا ۶ رقم)';
export const LOGIN_SUBMIT = 'ورود آنلاین';
export const FIRST_LOGIN_HEADING = 'ورود آنلاین اولیه';
export const FIRST_LOGIN_NOTE =
  'پس از نخستین ورود آنلاین، باز کردن صندوق با PIN آفلاین انجام می\u200cشود.';
export const FIRST_LOGIN_SUBMIT = 'ورود و اتصال دستگاه';
export const PIN_FORMAT = 'برای ورود اولیه، PIN را چهار تا شش رقم وارد کنید.';
export const LOGOUT_HEADING = 'خروج از حساب';
export const LOGOUT_NOTE =
  'با خروج، نشست این دستگاه پاک می\u200cشود و برای استفادهٔ بعدی باید دوباره وارد شوید. اسناد در صف سینک از بین نمی\u200cروند.';
export const LOGOUT_CANCEL = 'انصراف';
export const LOGOUT_CONFIRM = ' خروج از حساب';
export const LOGGED_OUT = 'از حساب خارج شدید.';
