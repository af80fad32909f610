// The accounting section's texts: date presets and picker, month names, the summary.

export const PRESET_TODAY = 'امروز';
export const PRESET_YESTERDAY = 'دیروز';
export const PRESET_LAST7 = '۷ روز اخیر';
export const PRESET_LAST30 = '۳۰ روز اخیر';
export const DATE_PLACEHOLDER = 'انتخاب تاریخ';
export const CALENDAR_TITLE = 'انتخاب تاریخ شمسی';
export const SUMMARY_TODAY = 'امروز';
export const SUMMARY_SALES = 'فروش';
export const SUMMARY_EXPENSES = 'هزینه\u200cهای جاری';
export const SUMMARY_PURCHASES = 'خرید اقلام';
export const SUMMARY_PAYROLL = 'پرداختی حقوق';
export const SUMMARY_MONTH_PREFIX = 'ماه جاری (';
export const SUMMARY_PAYROLL_BASE = 'حقوق پایهٔ ثبت\u200cشده';
export const SUMMARY_STOCK = 'انبار و حساب\u200cها';
export const SUMMARY_STOCK_VALUE = 'ارزش موجودی انبار';
export const SUMMARY_ITEM_COUNT = 'تعداد اقلام';
export const UNIT_ITEM = ' قلم';
export const SUMMARY_LOW_ITEMS = 'اقلام رو به اتمام';
export const SUMMARY_NONE = 'ندارد';
export const SUMMARY_SUPPLIER_COUNT = 'تعداد فروشندگان';
export const UNIT_SUPPLIER = ' فروشنده';
export const SUMMARY_PAYABLE = 'بدهی به فروشندگان';
export const SUMMARY_EMPTY = 'خلاصهٔ مالی در دسترس نیست.';
export const SUMMARY_MONTH_SUFFIX = ')';

export const MONTH_NAMES = Object.freeze([
  'فروردین',
  'اردیبهشت',
  'خرداد',
  'تیر',
  'مرداد',
  'شهریور',
  'مهر',
  'آبان',
  'آذر',
  'دی',
  'بهمن',
  'اسفند',
]);

// The weekday row of the month grid, Saturday first.
export const WEEKDAYS = Object.freeze(['ش', 'ی', 'د', 'س', 'چ', 'پ', 'ج']);

// An amount the server sent past what the page can show exactly.
export const AMOUNT_BEYOND_EXACT = 'مبلغ بزرگ\u200cتر از حد نمایش دقیق است';
