// Persian texts of the local cashier tabs: the quick invoice's own (the texts it shares with the
// panel's are in quick_invoice.js), expense, menu and today's ledger.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const TAB_INVOICE = 'فاکتور';
export const TAB_ORDERS = 'سفارش';
export const TAB_EXPENSE = 'هزینه';
export const TAB_MENU = 'منو';
export const TAB_TODAY = 'امروز';
export const QUICK_INVOICE_HEADING = 'فاکتور فروش سریع';
export const INVOICE_BLOCKED = 'ثبت فاکتور در مجوز آفلاین این دستگاه نیست.';
export const EXPENSE_HEADING = 'ثبت هزینه';
export const EXPENSE_BLOCKED = 'ثبت هزینه در مجوز آفلاین این دستگاه نیست.';
export const LINE_UNIT_PRICE = 'قیمت واحد (تومان)';
export const HEAD_AMOUNT = 'مبلغ';
export const SUBMIT_INVOICE = ' ثبت و چاپ رسید';
export const EXPENSE_AMOUNT = 'مبلغ (تومان)';
export const EXPENSE_CATEGORY = 'دسته';
export const EXPENSE_DESCRIPTION = 'شرح (اختیاری)';
export const EXPENSE_SUBMIT = ' ثبت هزینه';
export const EXPENSE_AMOUNT_INVALID = 'مبلغ هزینه باید بیشتر از صفر باشد.';
export const EXPENSE_SAVED = 'هزینه ثبت شد.';
export const MENU_BLOCKED = 'تغییر منو فقط برای پروفایل کامل خوراک و با مجوز سرور فعال است.';
export const MENU_EMPTY = 'منویی برای نمایش نیست؛ برای دریافت منو آنلاین شوید.';
export const MENU_HEADING = 'منوی آفلاین';
export const MENU_NOTE = 'فقط قیمت و فعال\u200cبودن';
export const HEAD_MENU_ITEM = 'آیتم';
export const HEAD_CATEGORY = 'دسته';
export const HEAD_PRICE = 'قیمت';
export const HEAD_STATE = 'وضعیت';
export const SAVE_PRICE = 'ثبت قیمت';
export const ITEM_ACTIVE = 'فعال';
export const ITEM_INACTIVE = 'غیرفعال';
export const PRICE_QUEUED = 'قیمت در صف سینک ثبت شد.';
export const TOGGLE_QUEUED = 'وضعیت آیتم در صف سینک ثبت شد.';
export const PRICE_INVALID = 'قیمت باید بیشتر از صفر باشد.';
export const TODAY_HEADING = 'دفتر امروز';
export const STAT_INVOICES = 'فاکتور';
export const STAT_EXPENSES = 'هزینه';
export const STAT_OFFLINE = 'گردش آفلاین';
export const STAT_OFFLINE_NOTE = 'سقف روزانه از سرور';
export const HEAD_NUMBER = 'شماره';
export const HEAD_KIND = 'نوع';
export const HEAD_TIME = 'زمان';
export const HEAD_DOC_STATE = 'وضعیت';
export const KIND_INVOICE = 'فاکتور';
export const KIND_EXPENSE = 'هزینه';
export const KIND_ORDER = 'سفارش';
export const REPRINT = 'چاپ مجدد';
export const NO_DOCUMENTS = 'امروز سندی ثبت نشده است.';
export const PRINT_SENT = 'رسید به چاپگر ارسال شد.';
// A quick-invoice line priced from the menu whose price the menu has changed since: around the
// line's name, then the menu's price now (as money).
export const MENU_PRICE_CHANGED_PREFIX = 'قیمت «';
export const MENU_PRICE_CHANGED_MIDDLE = '» در منو ';
export const MENU_PRICE_CHANGED_SUFFIX = ' شده است؛ این قلم را حذف کنید و دوباره بیفزایید.';
