// Persian texts of the local orders tab: the order editor, today's order list, the order
// statuses and settlement methods the cashier picks, and the toasts of the order actions.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const STATUS_CONFIRMED = 'تأیید\u200cشده';
export const STATUS_PREPARING = 'در حال آماده\u200cسازی';
export const STATUS_READY = 'آماده';
export const STATUS_COMPLETED = 'تکمیل\u200cشده';
export const SETTLE_CASH = 'نقدی';
export const SETTLE_CARD = 'کارت';
export const SETTLE_TRANSFER = 'انتقال';
export const ORDERS_NOT_ALLOWED = 'ثبت سفارش در مجوز آفلاین این دستگاه نیست.';
export const EDIT_HEADING = 'ویرایش سفارش';
export const NEW_HEADING = 'سفارش جدید';
export const NO_MENU = 'منوی آفلاین موجود نیست؛ ابتدا آنلاین شوید.';
export const MENU_ITEM = 'قلم منو';
export const QTY = 'تعداد';
export const QTY_INITIAL = '۱';
export const ADD_LINE = 'افزودن';
export const HEAD_ITEM = 'قلم';
export const HEAD_AMOUNT = 'مبلغ';
export const REMOVE_LINE = 'حذف';
export const NO_LINES = 'هنوز قلمی افزوده نشده است.';
export const ORDER_TOTAL = 'جمع سفارش';
export const TABLE_LABEL = 'شماره میز / پیجر';
export const NOTE_LABEL = 'توضیح (اختیاری)';
export const SAVE_EDIT = 'ذخیرهٔ ویرایش';
export const SUBMIT_ORDER = 'ثبت سفارش';
export const CANCEL_EDIT = 'انصراف';
export const TODAY_HEADING = 'سفارش\u200cهای امروز';
export const NO_ORDERS = 'امروز سفارشی ثبت نشده است.';
export const SETTLEMENT_PENDING = 'تسویه در انتظار تأیید سرور است.';
export const EDIT_REFUSED =
  'سرور ویرایش اقلام این سفارش را نپذیرفت؛ سفارش همان\u200cطور که در سرور ثبت است نشان داده می\u200cشود.';
export const APPLY_STATUS = ' ثبت وضعیت';
export const EDIT_ITEMS = ' ویرایش اقلام';
export const PRINT = ' رسید';
export const SETTLE_METHOD = 'روش تسویه';
export const SETTLE = ' تسویه';
// The order open in the editor is not settled under it: its row says so in place of the settle
// controls, and so does a press that finds it open.
export const EDITING_NO_SETTLE =
  'این سفارش در ویرایشگر باز است؛ برای تسویه، ویرایش را ذخیره کنید یا از آن انصراف دهید.';
// An edit of another order asked for while this one holds unsaved changes: around its number.
export const EDIT_UNSAVED_PREFIX = 'ویرایش سفارش ';
export const EDIT_UNSAVED_SUFFIX = ' ذخیره نشده است؛ ابتدا آن را ذخیره کنید یا از آن انصراف دهید.';
// The menu select before an item is picked, and the refusal of an add without one.
export const PICK_ITEM = 'انتخاب قلم…';
export const PICK_ITEM_FIRST = 'ابتدا یک قلم از منو انتخاب کنید.';
// An edit begun while a new order was being built: the new order waits for the edit to end.
export const NEW_ORDER_HELD =
  'سفارش جدید کنار گذاشته شد و پس از ذخیره یا انصراف ویرایش به فرم برمی\u200cگردد.';
export const ITEM_INACTIVE = 'قلم انتخاب\u200cشده در منوی آفلاین فعال نیست.';
export const QTY_INVALID = 'تعداد قلم باید مثبت باشد.';
export const EDIT_SAVED = 'ویرایش سفارش ثبت و در صف سینک قرار گرفت.';
export const ORDER_PREFIX = 'سفارش ';
export const ORDER_RECORDED_SUFFIX = ' ثبت شد.';
export const ORDER_PRINT_FAILED_SUFFIX = ' ثبت شد؛ چاپگر در دسترس نیست.';
export const STATUS_QUEUED = 'تغییر وضعیت سفارش در صف سینک ثبت شد.';
export const SETTLED_LOCALLY = 'تسویه محلی ثبت شد و در انتظار تأیید سرور است.';
// An order whose edit the server keeps answering "failed": the press that ends the edit, keeping
// the server's order, and its toast.
export const KEEP_SERVER_ORDER = 'نگه\u200cداشتن سفارش سرور';
export const SERVER_ORDER_KEPT =
  'ویرایش کنار گذاشته شد؛ سفارش همان است که سرور دارد و تغییرهای بعدی آن در سینک بعدی فرستاده می\u200cشوند.';
export const PRINT_SENT = 'رسید به چاپگر ارسال شد.';
// An order whose new total the server sent without its lines: its lines are not edited until a
// sync brings them.
export const LINES_MISSING =
  'اقلام تازهٔ این سفارش هنوز به این دستگاه نرسیده است؛ تا سینک بعدی آن\u200cها را بیاورد، اقلام آن ویرایش نمی\u200cشود.';
