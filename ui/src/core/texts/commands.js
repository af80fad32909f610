// Persian texts of the command layer's own refusals: a value the page refuses to send and a
// page without the shell's script interface.
// Zero-width non-joiners are written as \u200c so a reader can see them.

export const BRIDGE_UNAVAILABLE = 'ارتباط صفحه با برنامه برقرار نیست.';

// Field names as the cashier knows them, by argument key (invoice lines by member name).
export const FIELD_LABELS = Object.freeze({
  amount: 'مبلغ',
  price: 'قیمت',
  itemId: 'شناسهٔ آیتم',
  userId: 'شناسهٔ کاربر',
  businessId: 'شناسهٔ کسب\u200cوکار',
  unit_price: 'قیمت واحد',
  discount: 'تخفیف',
  copies: 'تعداد نسخه',
  widthBytes: 'عرض تصویر چاپ',
  height: 'ارتفاع تصویر چاپ',
});

export function invalidNumber(label) {
  return `مقدار «${label}» عدد معتبری در بازهٔ مجاز نیست.`;
}
