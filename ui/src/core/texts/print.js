// Persian texts of the printed receipt and of its drawing failure.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const PRINT_IMAGE_UNAVAILABLE = 'امکان آماده\u200cسازی تصویر چاپ وجود ندارد.';
export const TABLE_DEFAULT = 'میز';
export const BUSINESS_DEFAULT = 'کسب\u200cوکار';
export const TITLE_DEFAULT = 'فاکتور';
export const INVOICE_NUMBER = 'شماره فاکتور: ';
export const CUSTOMER = 'مشتری: ';
export const CASHIER = 'صندوق\u200cدار: ';
export const DATE = 'تاریخ: ';
export const DELIVERY_CODE = 'کد تحویل: ';
export const PAGER = 'پیجر: ';
export const TAKEAWAY = 'نوع سفارش: بیرون\u200cبر';
export const SERVER_ID = 'شماره سرور: ';
export const HEAD_NAME = 'نام غذا';
export const HEAD_PRICE = 'قیمت';
export const HEAD_QTY = 'تعداد';
export const HEAD_TOTAL = 'جمع';
export const ITEM_DISCOUNT = 'تخفیف: ';
export const SUBTOTAL = 'جمع اقلام';
export const SERVICE_FEE_OPEN = 'حق سرویس (';
export const PERCENT_CLOSE = '٪)';
export const DISCOUNT = 'تخفیف';
export const TAX_OPEN = 'ارزش افزوده (';
export const CURRENCY_SUFFIX = ' تومان';
export const GRAND_TOTAL = 'جمع کل';
export const PENDING_SYNC = '[ در انتظار سینک سرور ]';
