// Persian texts of the panel's order entry and quick invoice: the order form, the custom item,
// the product picker, the cart and its charges, the quick invoice's own (the texts it shares with
// the local tab are in quick_invoice.js), and the panel's own receipts. Zero-width non-joiners
// are written as \u200c so a reader can see them.

export const ORDER_EDIT_PREFIX = 'ویرایش ';
export const ORDER_ADD_ITEMS_PREFIX = 'افزودن قلم به ';
export const CUSTOM_TITLE = 'آیتم دلخواه';
export const CUSTOM_HINT =
  'عنوان و قیمت را وارد کنید؛ این آیتم فقط در همین سفارش ثبت می\u200cشود و به منو اضافه نمی\u200cشود.';
export const CUSTOM_NAME_PLACEHOLDER = 'عنوان آیتم';
export const CUSTOM_PRICE_PLACEHOLDER = 'قیمت (تومان)';
export const CUSTOM_ADD = 'افزودن به سبد';
export const CUSTOM_OFFLINE =
  'در آفلاین فقط اقلام منوی آفلاین ثبت می\u200cشوند؛ آیتم دلخواه را پس از اتصال به سرور اضافه کنید.';
export const PHONE_LABEL = 'شمارهٔ موبایل مشتری';
export const PHONE_REQUIRED_SUFFIX = ' (اجباری)';
export const PHONE_OPTIONAL_SUFFIX = ' (اختیاری در آفلاین)';
export const TABLE_LABEL_PREFIX = 'شمارهٔ ';
export const TAKEAWAY = 'سفارش بیرون\u200cبر';
export const MENU_NO_ACCESS = 'دسترسی منو ندارید؛ اقلام از سرور در دسترس نیست.';
export const CATEGORIES_LABEL = 'سرگروه\u200cهای منو';
export const CATEGORY_ALL = 'همه';
export const SEARCH_PLACEHOLDER = 'جستجوی سریع محصول...';
export const MENU_EMPTY = 'منویی برای نمایش نیست.';
export const MENU_OFFLINE_EMPTY = 'برای دریافت منو آنلاین شوید.';
export const CART_TITLE = 'در حال ثبت';
export const CART_COUNT_SUFFIX = ' قلم';
export const NO_LINES = 'هنوز قلمی افزوده نشده است.';
export const GRAND_TOTAL = 'جمع کل';
export const SAVE_EDIT = 'ذخیرهٔ ویرایش';
export const ADD_ITEMS = 'افزودن اقلام';
export const TODAY_SUFFIX = '\u200cهای امروز';
export const ACTIVE_SUFFIX = ' فعال';
export const LINE_UNIT_PRICE = 'قیمت واحد';
export const REMOVE = 'حذف';
export const SUBMIT_INVOICE = 'ثبت و چاپ رسید';
export const OTHER_CATEGORY = 'سایر';
export const CUSTOM_NAME_EMPTY = 'عنوان آیتم را وارد کنید.';
export const CUSTOM_NAME_TOO_LONG = 'عنوان آیتم بیش از حد مجاز طولانی است.';
export const CUSTOM_PRICE_LOW = 'قیمت را به تومان و بزرگ\u200cتر از صفر وارد کنید.';
export const CUSTOM_PRICE_HIGH = 'قیمت حداکثر ۱٬۰۰۰٬۰۰۰٬۰۰۰ تومان است.';
export const CHARGES_SUBTOTAL = 'جمع اقلام';
export const SERVICE_FEE_OPEN = 'حق سرویس (';
export const SERVICE_FEE = 'حق سرویس';
export const SERVICE_FEE_TAKEAWAY = 'برای بیرون\u200cبر اعمال نمی\u200cشود';
export const VAT_OPEN = 'ارزش افزوده (';
export const CHARGE_CLOSE = ')';
export const PRINT_FAILED = 'چاپ رسید ناموفق بود.';
export const ORDER_RECEIPT_TITLE = 'فاکتور سفارش';
export const TEST_PAGE_TITLE = 'چاپ آزمایشی';
export const TEST_ITEM_ESPRESSO = 'اسپرسو';
export const TEST_ITEM_CAKE = 'کیک';
export const TEST_PAGE_SENT = 'صفحهٔ آزمایشی به چاپگر ارسال شد.';
export const CART_DEC = '−';
export const CART_INC = '+';
// The quick invoice of a register whose permit is for food-service orders: told in place of its
// form, and for a refusal of it while online.
export const INVOICE_NOT_ON_REGISTER =
  'این صندوق فاکتور فروش سریع ثبت نمی\u200cکند؛ فروش را به\u200cصورت سفارش ثبت کنید.';
