// Persian texts of the quick invoice that the local tab and the panel's tab share: the line form
// and table, the payment methods, the line's refusal and the toast of a recorded invoice. Each
// side's own wording (its heading, the price label, the button) stays in its area's texts.

export const LINE_NAME = 'نام قلم';
export const LINE_QTY = 'تعداد';
export const LINE_QTY_INITIAL = '۱';
export const LINE_DISCOUNT = 'تخفیف';
export const LINE_DISCOUNT_INITIAL = '۰';
export const LINE_ADD = 'افزودن';
export const HEAD_ITEM = 'قلم';
export const HEAD_QTY = 'تعداد';
export const HEAD_AMOUNT = 'مبلغ';
export const REMOVE_LINE = 'حذف';
export const NO_LINES = 'هنوز قلمی افزوده نشده است.';
export const INVOICE_TOTAL = 'جمع فاکتور';
export const PAYMENT_METHOD = 'روش پرداخت';
export const PAY_CASH = 'نقدی';
export const PAY_CARD = 'کارت';
export const PAY_TRANSFER = 'انتقال';
export const LINE_INCOMPLETE = 'نام، تعداد و قیمت قلم را کامل کنید.';
// A line typed under the name of an inactive menu item: around the name.
export const INACTIVE_PREFIX = '«';
export const INACTIVE_SUFFIX = '» غیرفعال است.';
export const INVOICE_PREFIX = 'فاکتور ';
export const INVOICE_PRINTED = ' ثبت و به چاپگر ارسال شد.';
export const INVOICE_NOT_PRINTED = ' ثبت شد؛ چاپگر در دسترس نیست.';
