// Persian texts of the panel's order actions: the checks of the order form and of the order
// dialogs, and the toasts after each action. Zero-width non-joiners are written as \u200c so a
// reader can see them.

export const PHONE_INVALID = 'شمارهٔ موبایل مشتری معتبر نیست.';
export const REQUIRED_HEAD = 'شمارهٔ ';
export const REQUIRED_TAIL = ' الزامی است.';
export const NEW_ITEMS_ADDED = 'اقلام جدید به سفارش اضافه شدند.';
export const EDITED_SUFFIX = ' ویرایش شد.';
export const CREATED_SUFFIX = ' ثبت شد.';
export const DISCOUNT_PERCENT_RANGE = 'درصد تخفیف باید بین ۱ تا ۱۰۰ باشد.';
export const DISCOUNT_AMOUNT_POSITIVE = 'مقدار تخفیف باید بیشتر از صفر باشد.';
export const DISCOUNT_APPLIED = 'تخفیف اعمال شد.';
export const DISCOUNT_REMOVED = 'تخفیف حذف شد.';
export const MIXED_SUM_MISMATCH = 'مجموع مبالغ باید برابر مبلغ قابل پرداخت باشد.';
export const SETTLED = 'تسویه ثبت شد.';
export const ORDER_REASON_REQUIRED = 'دلیل حذف الزامی است.';
export const LINE_REASON_REQUIRED = 'ثبت دلیل حذف قلم الزامی است.';
export const CARD_NUMBER_INVALID = 'شمارهٔ کارت باید ۱۶ رقم باشد.';
export const CARD_HOLDER_REQUIRED = 'نام و نام خانوادگی صاحب کارت الزامی است.';
export const LINE_REMOVED = 'قلم از فاکتور حذف شد.';
export const ORDER_REMOVED = 'سند حذف شد.';
export const AUTO_ASSIGNED = 'سفارش به\u200cصورت خودکار ارسال شد.';
export const STAFF_REQUIRED = 'لطفاً یک کارمند انتخاب کنید.';
export const ASSIGNED = 'سفارش به آماده\u200cسازی ارسال شد.';
export const STATUS_UPDATED = 'وضعیت سفارش به\u200cروزرسانی شد.';
export const COMPLETE_TITLE = 'تکمیل مستقیم سفارش';
export const COMPLETE_MESSAGE =
  'آیا این سفارش مستقیماً تکمیل شود؟ این عملیات از مسیر آماده\u200cسازی عبور نمی\u200cکند.';
export const COMPLETE_LABEL = 'تکمیل سفارش';
export const NEW_ITEMS_SENT = 'موارد جدید ارسال شد.';
export const PAGER_RANGE = 'شمارهٔ پیجر باید بین ۱ تا ۹۹ باشد.';
export const PAGER_REMOVED = 'پیجر حذف شد.';
export const PAGER_SET = 'پیجر ثبت شد.';
// A new order whose request got no answer (time-out, cut link, a page that was not the server's
// answer): after the failure's own words, that the server may have it.
export const ORDER_MAYBE_ARRIVED =
  'ممکن است این سفارش ثبت شده باشد؛ سفارش\u200cهای باز دوباره خوانده می\u200cشوند. پیش از ارسال دوباره، آن\u200cها را ببینید.';
// Pressing submit again with the very cart whose outcome is unknown.
export const RESEND_TITLE = 'ارسال دوبارهٔ سفارش';
export const RESEND_MESSAGE =
  'ممکن است همین سفارش پیش\u200cتر ثبت شده باشد. اگر در سفارش\u200cهای باز نیست، دوباره ارسال شود؟';
export const RESEND_LABEL = 'ارسال دوباره';
