// Persian texts of the management panel's frame: the tab labels, the stored-copy banner, the
// control gate, the modal frame, and the empty states and access notes of the tab views.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const TAB_INVOICE = 'فاکتور فروش سریع';
export const TAB_ORDER_PREFIX = 'ثبت ';
export const TAB_ORDERS_SUFFIX = '\u200cهای در انتظار';
export const TAB_EXPENSES = 'هزینه\u200cها';
export const TAB_SETTLED = 'تسویه\u200cشده\u200cها';
export const TAB_DRAWER = 'صندوق شیفت';
export const TAB_ACCOUNTING = 'امور مالی';
export const TAB_SETTINGS = 'تنظیمات چاپگر';
export const STORED_COPY =
  'اتصال سرور برقرار نیست؛ آخرین نسخهٔ پنل نمایش داده می\u200cشود و کنترل\u200cهای وابسته به سرور غیرفعال\u200cاند.';
export const CLOSE = 'بستن';
export const CANCEL = 'انصراف';
export const CONTROL_DISABLED = 'این کنترل در حالت آفلاین غیرفعال است.';
export const ORDER_NO_ACCESS_PREFIX = 'دسترسی ثبت ';
export const ORDER_NO_ACCESS_SUFFIX = ' ندارید.';
export const ORDER_HEAD_PREFIX = 'ثبت ';
export const INVOICE_HELP_TITLE = 'این فاکتور چه زمانی استفاده می\u200cشود؟';
export const INVOICE_HELP_BODY =
  'برای کسب\u200cوکار غیرخوراکی که منوی سفارش ندارد. اقلام آزاد در همان اسناد فروش ثبت می\u200cشوند و پس از بازگشت اتصال سینک می\u200cشوند.';
export const ORDERS_EMPTY_SUFFIX = ' در انتظاری وجود ندارد.';
export const ORDERS_OFFLINE_EMPTY_SUFFIX =
  ' آفلاینی برای امروز ثبت نشده است. پس از اتصال، سفارش\u200cهای سرور هم نمایش داده می\u200cشوند.';
export const ORDERS_ACTIVE_SUFFIX = ' فعال';
export const ORDERS_LOCAL_COPY = 'نمایش نسخهٔ محلی';
export const ORDERS_GATE_ASSIGN = 'ارسال به آماده\u200cسازی';
export const ORDERS_GATE_DELIVER = 'تکمیل مستقیم سفارش';
export const ORDERS_GATE_PAGER = 'پیجر';
export const ORDERS_GATE_DISCOUNT = 'تخفیف';
export const ORDERS_GATE_DELETE = 'حذف سفارش';
export const SETTLED_TITLE = 'فاکتورهای تسویه\u200cشدهٔ امروز';
export const SETTLED_COUNT_SUFFIX = ' فاکتور';
export const SETTLED_OFFLINE = 'برای مشاهدهٔ فاکتورهای تسویه\u200cشدهٔ سرور اتصال لازم است.';
export const SETTLED_EMPTY = 'فاکتور تسویه\u200cشده\u200cای برای امروز نیست.';
export const EXPENSE_FORM_TITLE = 'ثبت هزینه جدید';
export const EXPENSE_GATE_CREATE = 'ثبت هزینه';
export const EXPENSE_NO_ACCESS = 'دسترسی ثبت هزینه ندارید.';
export const EXPENSES_TITLE = 'هزینه\u200cهای ثبت\u200cشده (امروز)';
export const EXPENSES_COUNT_SUFFIX = ' مورد';
export const EXPENSES_EMPTY = 'هزینه\u200cای ثبت نشده است.';
export const EXPENSES_OFFLINE = 'برای مشاهدهٔ هزینه\u200cها اتصال لازم است.';
export const DRAWER_TITLE = 'صندوق شیفت و تحویل وجه';
export const DRAWER_OFFLINE =
  'وضعیت صندوق شیفت از سرور خوانده می\u200cشود؛ در آفلاین فقط فرمان محلی کشو در دسترس است.';
export const DRAWER_NONE_OPEN = 'صندوق بازی برای شما ثبت نشده است.';
export const DRAWER_OPEN_LABEL = 'باز کردن صندوق';
export const DRAWER_OPEN_OFFLINE =
  'باز کردن صندوق شیفت به اتصال سرور نیاز دارد؛ در آفلاین فقط فرمان محلی کشو هنگام چاپ رسید اجرا می\u200cشود.';
export const ACCOUNTING_TITLE_PREFIX = 'امور مالی ';
// The business types the server names by code, as the accounting heading says them.
export const VERTICAL_NAMES = Object.freeze({
  food: 'خدمات غذایی',
  cafe: 'کافه',
  restaurant: 'رستوران',
  retail: 'فروشگاه',
});
export const ACCOUNTING_OFFLINE_NOTE =
  'همهٔ زیربخش\u200cهای مالی برای تداوم صندوق در حالت آفلاین غیرفعال\u200cاند.';
export const ACCOUNTING_REASON_HEAD = 'دلیل غیرفعال\u200cبودن';
export const ACCOUNTING_REASON_DEFAULT = 'امور مالی و گزارش\u200cها به اتصال سرور نیاز دارند.';
export const ACCOUNTING_NO_SUBS = 'زیربخش مالی فعالی برای شما تعریف نشده است.';
export const ACCOUNTING_LOADING = 'در حال بارگذاری...';
export const MENU_OFFLINE_EMPTY = 'برای دریافت منو آنلاین شوید.';
export const MENU_MANAGE_PREFIX = 'مدیریت ';
export const MENU_COUNT_SUFFIX = ' آیتم';
export const MENU_EMPTY = 'آیتمی برای نمایش نیست.';
export const SETTINGS_LOADING = 'در حال خواندن تنظیمات چاپگر...';
export const SETTINGS_TITLE = 'تنظیمات چاپگر صندوق';
export const SETTINGS_LOCAL_NOTE = 'ذخیرهٔ محلی روی همین دستگاه';
export const ACC_SUB_SUMMARY = 'خلاصه';
export const ACC_SUB_INVENTORY = 'انبار و اقلام';
export const ACC_SUB_WASTE = 'ضایعات انبار';
export const ACC_SUB_PURCHASES = 'فاکتور خرید';
export const ACC_SUB_SUPPLIERS = 'فروشندگان';
export const ACC_SUB_PRICING = 'قیمت\u200cگذاری خودکار';
export const ACC_SUB_PAYROLL = 'حقوق و دستمزد';
export const ACC_SUB_REPORT = 'گزارش مالی';
export const ACC_SUB_CASH = 'صندوق و تحویل شیفت';
export const ACC_SUB_ACTIVITY = 'لاگ فعالیت\u200cها';
