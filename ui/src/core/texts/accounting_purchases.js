// Persian texts of the accounting section's purchase invoices and recipe pricing: the invoice
// list, the invoice, detail and payment dialogs, the recipe list and dialog with its cost preview,
// and the toasts of their actions.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const STATUS_PAID = 'تسویه شده';
export const STATUS_PARTIAL = 'پرداخت جزئی';
export const STATUS_UNPAID = 'پرداخت نشده';
export const STATUS_OK = 'سالم';
export const CHIP_ALL = 'همه';
export const INVOICE_NEW = 'ثبت فاکتور خرید';
export const PURCHASES_NOTE =
  'با ثبت فاکتور، اقلام آن با قیمت خرید وارد انبار می\u200cشود و بدهی به فروشنده خودکار پیگیری می\u200cشود.';
export const PURCHASES_EMPTY = 'فاکتوری ثبت نشده است.';
export const COUNT_MIDDLE = ' فاکتور · جمع: ';
export const PAID_MIDDLE = ' · پرداختی: ';
export const REMAINING_MIDDLE = ' · مانده: ';
export const NUMBER_PREFIX = 'شماره: ';
export const DATE_PREFIX = 'تاریخ: ';
export const UNIT_ITEM = ' قلم';
export const WAREHOUSE_PREFIX = 'انبار: ';
export const TOTAL_PREFIX = 'جمع: ';
export const INVOICE_DETAIL = 'جزئیات فاکتور';
export const PAY_SUPPLIER = 'ثبت پرداخت به فروشنده';
export const NONE_IN_STATUS = 'فاکتوری در این وضعیت ثبت نشده است.';
export const SUPPLIER = 'فروشنده';
export const NO_SUPPLIER = 'بدون فروشنده (نقدی)';
export const INVOICE_NO = 'شماره فاکتور';
export const OPTIONAL = 'اختیاری';
export const WAREHOUSE = 'انبار مقصد رسید';
export const DEFAULT_SUFFIX = ' (پیش\u200cفرض)';
export const DEFAULT_WAREHOUSE = 'انبار پیش\u200cفرض کسب\u200cوکار';
export const INVOICE_DATE = 'تاریخ فاکتور';
export const DISCOUNT_TOTAL = 'تخفیف کل (تومان)';
export const ZERO_PLACEHOLDER = '۰';
export const LINES_HINT =
  'برای قلم موجود در انبار نامش را از لیست انتخاب کنید؛ نام جدید خودکار در انبار ساخته می\u200cشود. «گرم/واحد» وزن هر واحد خرید است (کیلوگرم = ۱۰۰۰، گرم = ۱).';
export const LINE_NAME = 'نام قلم';
export const LINE_UNIT = 'واحد';
export const LINE_GRAMS = 'گرم/واحد';
export const LINE_QUANTITY = 'مقدار';
export const LINE_PRICE = 'قیمت واحد (تومان)';
// A line sent without its unit price: its name between the two.
export const LINE_PRICE_MISSING = 'قیمت واحد قلم «';
export const LINE_PRICE_MISSING_END = '» وارد نشده است؛ فاکتور ثبت نشد.';
export const DELETE = 'حذف';
export const LINE_ADD = 'افزودن قلم';
export const NOTES = 'توضیحات';
export const SUMMARY_SUM = 'جمع اقلام: ';
export const SUMMARY_FINAL = ' — نهایی: ';
export const INVOICE_SAVE = 'ثبت فاکتور و ورود به انبار';
export const DETAIL_TITLE = 'فاکتور خرید';
export const LOADING = 'در حال بارگذاری...';
export const DATE = 'تاریخ';
export const DETAIL_WAREHOUSE = 'انبار رسید';
export const DETAIL_GROSS = 'جمع اقلام';
export const DETAIL_DISCOUNT = 'تخفیف';
export const DETAIL_TOTAL = 'مبلغ نهایی';
export const DETAIL_PAID = 'پرداختی';
export const DETAIL_REMAINING = 'باقی\u200cمانده';
export const DETAIL_ITEMS = 'اقلام فاکتور';
export const PER_UNIT_MIDDLE = ' · هر واحد ';
export const GRAMS_SUFFIX = ' گرم';
export const DETAIL_NO_ITEMS = 'اقلامی ثبت نشده است.';
export const DETAIL_PAYMENTS = 'پرداخت\u200cها';
export const DETAIL_NO_PAYMENTS = 'پرداختی ثبت نشده است.';
export const PAY = 'ثبت پرداخت';
export const INVOICE_DELETE = 'حذف فاکتور';
export const CLOSE = 'بستن';
export const PAYMENT_TITLE = 'پرداخت فاکتور';
export const INVOICE_WORD = 'فاکتور ';
export const PAYMENT_REMAINING_MIDDLE = ') — باقی\u200cمانده: ';
export const PAYMENT_AMOUNT = 'مبلغ پرداخت (تومان)';
export const PAYMENT_METHOD = 'روش پرداخت';
export const METHOD_CASH = 'نقدی';
export const PRICING_INTRO =
  'برای هر آیتم، دستور پخت (اقلام + گرم) و درصد سود ثبت کنید؛ قیمت خودکار از میانگین بهای مواد محاسبه و با هر فاکتور خرید تازه می\u200cشود.';
export const PRICING_EMPTY = 'آیتمی برای قیمت\u200cگذاری نیست.';
export const PRICING_NO_ITEMS = 'آیتمی در منو ثبت نشده است؛ ابتدا از تب منو آیتم اضافه کنید.';
export const MODE_AUTO_OK = 'قیمت خودکار';
export const MODE_AUTO_INCOMPLETE = 'تنظیم ناقص';
export const MODE_MANUAL_OK = 'دستی · دستور پخت دارد';
export const MODE_MANUAL_NONE = 'بدون دستور پخت';
export const ACTIVE = 'فعال';
export const INACTIVE = 'غیرفعال';
export const INGREDIENTS_PREFIX = 'اقلام: ';
export const LIST_JOIN = '، ';
export const MENU_PRICE_PREFIX = 'قیمت منو: ';
export const COST_MIDDLE = ' · بهای مواد: ';
export const COST_PRICE_MIDDLE = ' · هزینهٔ محاسبه\u200cشده: ';
export const RECIPE_EDIT = 'تنظیم دستور پخت';
export const RECIPE_TITLE_PREFIX = 'تنظیم دستور پخت: ';
export const CURRENT_PRICE_PREFIX = 'قیمت فعلی منو: ';
export const ITEM_INACTIVE = 'این آیتم در منو غیرفعال است';
export const AUTO_MODE = 'خودکار از دستور پخت';
export const MANUAL_MODE = 'دستی (ویرایش در منو)';
export const PROFIT = 'درصد سود روی بهای تمام\u200cشده (٪)';
export const PROFIT_PLACEHOLDER = 'مثلاً ۳۰';
export const RECIPE_ROWS = 'اقلام دستور پخت (به گرم)';
export const RECIPE_HINT =
  'مقدار مصرف هر ماده را به گرم وارد کنید. برای موادی که «وزن هر واحد به گرم» ندارند، ابتدا در بخش انبار ثبت\u200cشان کنید.';
export const NO_MATERIAL = '— انتخاب ماده —';
export const PER_UNIT_DASH = ' — هر واحد ';
export const GRAMS_PLACEHOLDER = 'گرم';
export const MATERIAL_ADD = 'افزودن ماده';
export const RECIPE_SAVE = 'ذخیره دستور پخت';
export const MATERIAL = 'ماده';
export const PREVIEW_EMPTY = 'هنوز ماده\u200cای در دستور پخت ثبت نشده است.';
export const PREVIEW_INCOMPLETE_PREFIX = 'دستور پخت ناقص است؛ برای «';
export const PREVIEW_INCOMPLETE_SUFFIX =
  '» وزن هر واحد یا بهای خرید ثبت نشده است (در بخش انبار تکمیل کنید).';
export const PREVIEW_RECORDED_COST = 'بهای موادِ ثبت\u200cشده: ';
export const PREVIEW_MANUAL_PREFIX = 'بهای تخمینی مواد (برای اطلاع): ';
export const PREVIEW_MANUAL_SUFFIX =
  ' — قیمت فروش در این حالت از تب منو به\u200cصورت دستی کنترل می\u200cشود.';
export const PREVIEW_COST = 'بهای مواد: ';
export const PREVIEW_PROFIT_MIDDLE = ' — با سود ';
export const PREVIEW_PRICE_MIDDLE = '٪ قیمت پیشنهادی: ';
export const PREVIEW_STEP_MIDDLE = ' (گرد به بالا به ';
export const LINES_REQUIRED = 'حداقل یک قلم با مقدار برای فاکتور وارد کنید.';
export const DISCOUNT_TOO_LARGE = 'تخفیف نمی\u200cتواند از جمع فاکتور بیشتر باشد.';
export const INVOICE_SAVED = 'فاکتور ثبت و به انبار وارد شد.';
export const PAYMENT_POSITIVE = 'مبلغ پرداختی باید بیشتر از صفر باشد.';
export const PAYMENT_ABOVE_REMAINING =
  'مبلغ پرداخت نمی\u200cتواند از باقی\u200cماندهٔ فاکتور بیشتر باشد؛ باقی\u200cمانده: ';
export const PAYMENT_SAVED = 'پرداخت ثبت شد.';
export const PAYMENT_DELETE_TITLE = 'حذف پرداخت';
export const PAYMENT_DELETE_MESSAGE = 'این پرداخت حذف شود؟';
export const PAYMENT_DELETED = 'پرداخت حذف شد.';
export const INVOICE_DELETE_TITLE = 'حذف فاکتور خرید';
export const FROM_MIDDLE = ' از ';
export const INVOICE_DELETE_SUFFIX = ' حذف شود؟ موجودی انبار برگشت داده می\u200cشود.';
export const INVOICE_DELETED = 'فاکتور حذف شد.';
export const PRICING_SAVED = 'قیمت\u200cگذاری ذخیره شد.';

// Marks and joins of the composed lines.
export const ID_PREFIX = '# ';
export const TIMES = ' × ';
export const MINUS = '− ';
export const DASH_JOIN = ' — ';
export const COMMA_JOIN = '، ';
export const OPEN_PAREN = ' (';
export const CLOSE_PAREN = ')';
export const STEP_SUFFIX = ').';
export const NEW_LINE = '\n';
