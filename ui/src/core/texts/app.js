// Persian texts of the page frame's own parts (queue card, error card, logout toast).
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const QUEUE_HEADING = 'دفتر امروز و صف سینک';
export const PRINT_SENT = 'رسید به چاپگر ارسال شد.';
export const LOGGED_OUT = 'از حساب خارج شدید.';
export const RENDER_FAILED = 'نمایش این بخش ممکن نشد.';
// The register's store refused to open at start; the native side's refusal follows it.
export const START_REFUSED = 'صندوق باز نشد.';
// The page's own word for a required field left empty; forms are drawn without the browser's
// checks, whose bubbles are in English.
export const FIELD_REQUIRED = 'این فیلد را پر کنید.';
// What the refusal card still offers: a copy of the store's files as they are, and, when only
// the write-ahead log was lost, going on with what the main file holds.
export const COPY_STORE = 'رونوشت از فایل\u200cهای صندوق';
export const COPY_STORE_NOTE =
  'همهٔ فایل\u200cهای صندوق همان\u200cطور که هستند (رمزنگاری\u200cشده) در پوشهٔ تازه\u200cای در پوشهٔ پشتیبان رونوشت می\u200cشوند؛ فایل\u200cهای اصلی دست نمی\u200cخورند.';
// Where the copy opens: its key is sealed with the master key, which stays in this account's
// config folder and is not copied.
export const COPY_STORE_WHERE =
  'این رونوشت فقط روی همین سیستم و با همین حساب کاربری باز می\u200cشود: کلید اصلی (master.key) در پوشهٔ تنظیمات همین حساب می\u200cماند و رونوشت نمی\u200cشود.';
export const COPY_STORE_RUNNING = 'در حال رونوشت…';
// The copy went into the folder shown under it; the files copied follow.
export const COPY_STORE_DONE = 'رونوشت در این پوشه گذاشته شد:';
export const COPY_STORE_FILES = 'فایل\u200cها: ';
export const GO_ON = 'ادامه با فایل اصلی';
export const GO_ON_HEADING = 'ادامه بدون فایل تراکنش\u200cها؟';
export const GO_ON_NOTE =
  'فروش\u200cها، سفارش\u200cها، هزینه\u200cها و هر چیز دیگری که پس از آخرین ذخیره در فایل اصلی ثبت شده بود (بیشتر کارهای چند دقیقهٔ پیش از بسته\u200cشدن صندوق) از دست می\u200cرود و برنمی\u200cگردد. پیش از ادامه از فایل\u200cها رونوشت بگیرید.';
export const GO_ON_CANCEL = 'انصراف';
export const GO_ON_CONFIRM = 'از دست رفتن آن را می\u200cپذیرم، ادامه';
export const GO_ON_DONE =
  'صندوق را ببندید و دوباره باز کنید؛ با آنچه فایل اصلی دارد باز می\u200cشود.';
