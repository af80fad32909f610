// Persian texts of the panel's writes whose answer never came: what the manager is told when a
// request may have arrived, the question before the same request goes again, a request found
// already done, and a resend that waits for the server. Zero-width non-joiners are written as
// \u200c so a reader can see them.

// The opening of a network failure's text, which says that no connection was made.
export const NETWORK_PREFIX = 'ارتباط با سرور برقرار نشد: ';
// After the failure's own words, which say what became of the answer (none came, a page that was
// not the server's answer, one past the bound).
export const WRITE_MAYBE_ARRIVED =
  'ممکن است این درخواست انجام شده باشد؛ فهرست آن دوباره خوانده می\u200cشود. پیش از ارسال دوباره، آن را ببینید.';
// A write the register refused before anything left it (too many server calls waiting).
export const WRITE_NOT_SENT = 'این درخواست فرستاده نشد و کاری انجام نشد؛ کمی بعد دوباره تلاش کنید.';
// A write pressed while the panel shows its stored copy.
export const WRITE_NEEDS_SERVER =
  'پنل نسخهٔ ذخیره\u200cشده را نشان می\u200cدهد؛ این کار به اتصال سرور نیاز دارد و فرستاده نشد.';
export const WRITE_RESEND_TITLE = 'ارسال دوبارهٔ درخواست';
export const WRITE_RESEND_MESSAGE =
  'ممکن است همین درخواست پیش\u200cتر انجام شده باشد. اگر در فهرست نیست، دوباره ارسال شود؟';
// The send a resend question is about: its time, then its figures.
export const SENT_AT = 'درخواستی که پاسخ آن نرسید: فرستاده\u200cشده در ';
export const SENT_FIGURES = ' — ';
export const FIGURES_JOINER = '، ';
// A resend whose record the reloaded list no longer holds: nothing is sent.
export const RESEND_GONE = 'آنچه این درخواست به آن مربوط بود دیگر در فهرست نیست؛ چیزی فرستاده نشد.';
export const ALREADY_DONE = 'این درخواست پیش\u200cتر انجام شده بود.';
// A write refused because another device's write had done it meanwhile, when the write itself
// cannot say how.
export const DONE_ELSEWHERE = 'این کار در این فاصله در جای دیگری انجام شده است؛ چیزی فرستاده نشد.';
// A settlement found done by another device, then how it was paid (method and amount) after
// SETTLED_HOW when the server says, then the end.
export const SETTLED_ELSEWHERE = 'این سفارش در این فاصله در جای دیگری تسویه شده است';
export const SETTLED_HOW = ': ';
export const SETTLED_ELSEWHERE_END = '؛ تسویهٔ شما ثبت نشد.';
// A whole order's removal that finds the order gone: by this removal or by another device's.
export const ORDER_REMOVED_ALREADY =
  'این سفارش دیگر در فهرست سفارش\u200cها نیست؛ حذف شده است، با همین درخواست یا در جای دیگری.';
export const ORDER_REMOVED_ELSEWHERE =
  'این سفارش در این فاصله در جای دیگری حذف شده است؛ درخواست حذف شما فرستاده نشد.';
// A colleague's handover that is no longer waiting when its confirmation is refused.
export const HANDOVER_ELSEWHERE =
  'این تحویل صندوق در این فاصله در جای دیگری تأیید شده است و دیگر در انتظار نیست؛ مبلغ\u200cهای شما ثبت نشد.';
export const SETTLED_ALREADY = 'این سفارش پیش\u200cتر تسویه شده بود.';
export const EDIT_ALREADY = 'این ویرایش پیش\u200cتر ثبت شده بود.';
// The last send of the same request got no answer and the server cannot be asked now: nothing
// is sent (not even as a local document) until the list can be seen again.
export const RESEND_WAITS =
  'ممکن است درخواست قبلی انجام شده باشد و تا سرور پاسخ ندهد نمی\u200cتوان آن را بررسی کرد؛ پس از برقراری ارتباط دوباره تلاش کنید.';
// An edit of a pending order that another device moved on meanwhile.
export const MOVED_ON_NEW_ONLY =
  'این سفارش در این فاصله از حالت در انتظار خارج شده بود؛ فقط اقلام جدید به آن اضافه شدند.';
export const MOVED_ON_NOTHING_NEW =
  'این سفارش در این فاصله از حالت در انتظار خارج شده است و اقلام پیشین آن دیگر تغییر نمی\u200cکند؛ چیزی ارسال نشد.';
// Followed by the names of the lines an edit lowered or removed that the moved-on order keeps.
export const MOVED_ON_UNCHANGED = 'این اقلام تغییر نکرد و همان\u200cطور ماند: ';
export const NAME_JOINER = '، ';
// A settlement pressed again after its answer never came, when the server no longer lists the
// order among the open or the settled ones (removed meanwhile): nothing is sent.
export const SETTLE_ORDER_GONE =
  'این سفارش دیگر در سفارش\u200cهای باز نیست و تسویه\u200cشده هم نیست؛ تسویه فرستاده نشد.';
// A line removal pressed again after its answer never came.
export const LINE_ORDER_GONE = 'این سفارش دیگر در سفارش\u200cها نیست؛ حذف قلم فرستاده نشد.';
// A line's change whose position another device's edit gave to another line: nothing is sent.
export const LINE_MOVED =
  'این سفارش در این فاصله در جای دیگری تغییر کرد و این قلم دیگر در همان جای خود نیست؛ چیزی فرستاده نشد. قلم را دوباره انتخاب کنید.';
export const LINE_GONE = 'این قلم دیگر در این سفارش نیست؛ حذف آن فرستاده نشد.';
// What the server holds of a line when a removal pressed again cannot be judged: the line's
// name, then these, then its quantity before the removal.
export const LINE_HELD_HEAD = 'سرور اکنون این قلم را دارد: ';
export const LINE_HELD_TIMES = ' × ';
export const LINE_HELD_BEFORE = '؛ پیش از حذف ';
export const LINE_HELD_TAIL = ' بود و معلوم نیست حذف پیشین انجام شده یا نه.';
// A drawer close pressed again after its answer never came, when the server shows the drawer
// closed with counts other than those sent, or no longer shows it at all: nothing is sent.
export const DRAWER_CLOSED_OTHERWISE =
  'این صندوق در این فاصله با شمارشی دیگر بسته شده است؛ شمارش شما فرستاده نشد. صندوق\u200cهای اخیر را ببینید.';
export const DRAWER_CLOSED_UNSEEN =
  'این صندوق دیگر باز نیست و در صندوق\u200cهای اخیر هم دیده نمی\u200cشود؛ شمارش فرستاده نشد.';
export const EDITED_ORDER_GONE = 'این سفارش دیگر در سفارش\u200cهای باز نیست؛ ویرایش آن ارسال نشد.';
// A write judged just before its first send on the record read again (shared/write_kinds.js).
export const RECORD_GONE = RESEND_GONE;
export const RECORD_CHANGED =
  'این مورد در این فاصله در جای دیگری تغییر کرد؛ چیزی فرستاده نشد. نسخهٔ تازهٔ آن را ببینید.';
export const RECORD_CHANGED_ELSEWHERE =
  'این مورد در این فاصله در جای دیگری هم تغییر کرد؛ نسخهٔ تازهٔ آن در فرم آمده است. پیش از ذخیره آن را ببینید.';
export const SETTLED_ELSEWHERE_UNSENT =
  'این سفارش در این فاصله در جای دیگری تسویه شده است؛ تسویه فرستاده نشد.';
// Around the order's total now.
export const TOTAL_NOW_HEAD = 'مبلغ این سفارش اکنون ';
export const TOTAL_NOW_TAIL = ' است؛ تسویه فرستاده نشد. مبلغ تازه را ببینید.';
// Around the customer's credit now.
export const CREDIT_NOW_HEAD = 'اعتبار مشتری اکنون ';
export const CREDIT_NOW_TAIL = ' است؛ تسویه فرستاده نشد. مبلغ تازه را ببینید.';
// Around what the invoice owes now.
export const REMAINING_NOW_HEAD = 'باقی\u200cماندهٔ این فاکتور اکنون ';
export const REMAINING_NOW_TAIL = ' است؛ پرداخت فرستاده نشد. مبلغ را دوباره ببینید.';
// Around the stock on hand now.
export const STOCK_NOW_HEAD = 'موجودی این کالا اکنون ';
export const STOCK_NOW_TAIL = ' است؛ چیزی فرستاده نشد. مقدار را دوباره ببینید.';
// The line's name, LINE_HELD_TIMES and its quantity now between these.
export const LINE_QTY_NOW_HEAD = LINE_HELD_HEAD;
export const LINE_QTY_NOW_TAIL = '؛ چیزی فرستاده نشد. قلم را دوباره ببینید.';
// A removal whose record another device removed meanwhile: nothing is sent.
export const REMOVED_ELSEWHERE =
  'این مورد در این فاصله در جای دیگری حذف شده است؛ درخواست حذف شما فرستاده نشد.';
// Around what an invoice has been paid now, when another device paid it since it was shown.
export const PAID_NOW_HEAD = 'پرداختی این فاکتور اکنون ';
export const PAID_NOW_TAIL = ' است؛ حذف فرستاده نشد. فاکتور را دوباره ببینید.';
// Around a record's amount now (an expense another device edited).
export const AMOUNT_NOW_HEAD = 'مبلغ این مورد اکنون ';
export const AMOUNT_NOW_TAIL = ' است؛ چیزی فرستاده نشد. آن را دوباره ببینید.';
// Around what the business owes a supplier now.
export const OWED_NOW_HEAD = 'بدهی به این تأمین\u200cکننده اکنون ';
export const OWED_NOW_TAIL = ' است؛ حذف فرستاده نشد. فهرست را دوباره ببینید.';
// Around a staff member's remaining pay or the month's base salary booked, now.
export const PAY_REMAINING_NOW_HEAD = 'مانده قابل پرداخت این کارمند اکنون ';
export const PAY_BASE_NOW_HEAD = 'حقوق پایهٔ ثبت\u200cشدهٔ این کارمند اکنون ';
export const PAY_NOW_TAIL = ' است؛ چیزی فرستاده نشد. مبلغ را دوباره ببینید.';
// A menu item's switch that another device already turned where she wanted it.
export const SWITCHED_ELSEWHERE =
  'وضعیت این آیتم در این فاصله در جای دیگری تغییر کرد و اکنون همان است که خواستید؛ چیزی فرستاده نشد.';
// A record's state now, in words, between a head naming the record and the tail.
export const STATE_NOW_TAIL = '» است؛ چیزی فرستاده نشد. نسخهٔ تازهٔ آن را ببینید.';
export const ORDER_STATE_NOW_HEAD = 'وضعیت این سفارش اکنون «';
export const HANDOVER_STATE_NOW_HEAD = 'وضعیت این تحویل صندوق اکنون «';
export const HANDOVER_RECEIVER_NOW_HEAD = 'تحویل\u200cگیرندهٔ این صندوق اکنون «';
// Around the manager's note on a handover now.
export const HANDOVER_NOTE_NOW_HEAD = 'یادداشت مدیر برای این تحویل صندوق اکنون «';
export const HANDOVER_NOTE_NOW_TAIL = '» است؛ یادداشت شما فرستاده نشد و در فرم مانده است.';
export const WORK_STATE_NOW_HEAD = 'وضعیت کار شما اکنون «';
// Her work state in words when she has no work session open.
export const WORK_NONE = 'بدون کار باز';
// An order sent to preparation by another device between the press and the send.
export const SENT_ON_ELSEWHERE =
  'این سفارش در این فاصله در جای دیگری به آماده\u200cسازی فرستاده شده است؛ درخواست شما فرستاده نشد.';
// A drawer opened by another device between the press and the send.
export const DRAWER_OPENED_ELSEWHERE =
  'صندوق در این فاصله در جای دیگری باز شده است؛ درخواست باز کردن صندوق فرستاده نشد.';
// An order's new lines sent to preparation by another device between the press and the send.
export const NEW_LINES_SENT_ELSEWHERE =
  'موارد جدید این سفارش در این فاصله در جای دیگری ارسال شده است؛ درخواست شما فرستاده نشد.';
