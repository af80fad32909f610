// The service layer's Persian texts: the register's sync-state labels and status warnings, the
// refusals of the permit store and the PIN unlock, the texts of the offline operations (orders,
// invoices, expenses, menu changes), of the printable receipt of a document, the order status
// labels, the audit event labels and the sync issues' labels. The refusals every operation shares
// (no session, update required, permit, allowlist, cashier) are AppError's own texts and
// kNoSessionText of the server link. Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

// label of online_synced
inline constexpr std::string_view kSyncedLabel = "آنلاین، سینک\u200cشده";
// label of online_degraded
inline constexpr std::string_view kDegradedLabel = "آنلاین، در حال سینک";
// label of offline_pending
inline constexpr std::string_view kOfflinePendingLabel = "آفلاین، عملیات در انتظار";
// label of offline_blocked
inline constexpr std::string_view kOfflineBlockedLabel = "آفلاین، مجوز پایان\u200cیافته";
// label of sync_conflict
inline constexpr std::string_view kSyncConflictLabel = "تعارض سینک";
// warning text once the permit's deadline has passed
inline constexpr std::string_view kOfflineExpiredWarning =
    "مجوز آفلاین پایان یافته است؛ برای ثبت سند جدید آنلاین شوید.";
// The server refused this device's session (its token): the label the status shows in place of
// the state's, the warning's text, and the text of a sync refused for it. Offline work under the
// permit goes on; nothing reaches the server until a cashier signs in online again.
inline constexpr std::string_view kSessionRefusedLabel = "نشست دستگاه را سرور نپذیرفت";
inline constexpr std::string_view kSessionRefusedWarning =
    "سرور نشست این دستگاه را نپذیرفت و اسناد به سرور فرستاده نمی\u200cشوند؛ برای ادامهٔ سینک "
    "دوباره آنلاین وارد شوید.";
inline constexpr std::string_view kSessionRefusedText =
    "سرور نشست این دستگاه را نپذیرفت؛ دوباره آنلاین وارد شوید.";
// The warning of an ending permit: the prefix, the time left (whole hours, or whole minutes
// under an hour, Persian digits, never more than is left; or the text for under a minute), its
// unit, and the tail.
inline constexpr std::string_view kLeaseEndingPrefix = "تا پایان مجوز آفلاین ";
inline constexpr std::string_view kLeaseEndingHours = " ساعت";
inline constexpr std::string_view kLeaseEndingMinutes = " دقیقه";
inline constexpr std::string_view kLeaseEndingUnderAMinute = "کمتر از یک دقیقه";
inline constexpr std::string_view kLeaseEndingSuffix = " مانده است؛ دستگاه را آنلاین کنید.";
// a permit from the server that does not read
inline constexpr std::string_view kPermitUnreadableText = "مجوز آفلاین سرور معتبر نیست.";
// a permit whose counter is not above the one the device session holds (the server was put back
// from a backup): the password was right
inline constexpr std::string_view kPermitCounterBehindText =
    "مجوز آفلاینی که سرور فرستاد از مجوز همین دستگاه قدیمی\u200cتر است؛ شاید سرور از نسخهٔ "
    "پشتیبان بازگردانده شده باشد. رمز عبور درست است؛ برای ادامه از حساب این دستگاه خارج شوید "
    "و دوباره وارد شوید.";
// A permit from the server that does not verify (another key or signature, another business,
// device or user, an unknown profile): after a sync or heartbeat, and after a login, where the
// password was right and must not be typed again.
inline constexpr std::string_view kPermitRejectedText = "مجوز آفلاینی که سرور فرستاد تأیید نشد.";
inline constexpr std::string_view kPermitRejectedAtLoginText =
    "مجوز آفلاینی که سرور فرستاد تأیید نشد؛ رمز عبور درست است و تکرار آن کمکی نمی\u200cکند. "
    "این را به پشتیبانی خبر دهید.";
// no public key to verify a permit with
inline constexpr std::string_view kPermitKeyMissingText = "کلید عمومی مجوز یافت نشد.";
// a PIN refused during a lock-out or starting one, around the locked cashier's name and then
// the minutes left (Persian digits, rounded up): only that cashier's PIN is locked, the others
// still open the register with theirs. The name is isolated, so that a name in Latin letters
// neither takes "PIN" and the minutes into its run nor turns its quotation marks around.
inline constexpr std::string_view kPinLockedPrefix =
    "PIN چند بار پشت سر هم نادرست وارد شد؛ PIN \u2068«";
inline constexpr std::string_view kPinLockedName = "»\u2069 برای ";
inline constexpr std::string_view kPinLockedSuffix =
    " دقیقهٔ دیگر قفل است و پس از آن می\u200cتوانید دوباره تلاش کنید.";
// a wrong PIN that starts no lock-out, around the name of the cashier whose PIN it was checked
// against (isolated as in the lock-out's text), so the one who typed sees whose name was chosen
inline constexpr std::string_view kPinWrongPrefix = "PIN \u2068«";
inline constexpr std::string_view kPinWrongSuffix = "»\u2069 نادرست است.";
// an unlock of a cashier without a PIN row
inline constexpr std::string_view kPinNotRegisteredText = "برای این کاربر PIN ثبت نشده است.";

// A typed text past its bound: its field's name, this, the most characters (Persian digits), then
// the suffix.
inline constexpr std::string_view kTypedTextTooLongMiddle = " نباید بیش از ";
inline constexpr std::string_view kTypedTextTooLongSuffix = " نویسه باشد.";
// A typed text holding a control character (NUL, a line break in a one-line field): its field's
// name, then this.
// after a field's label: the text holds characters but none that can be seen
inline constexpr std::string_view kTypedTextInvisibleSuffix =
    " جز نویسه\u200cهای نادیدنی چیزی ندارد؛ آن را پاک کنید یا درست بنویسید.";
inline constexpr std::string_view kTypedTextControlSuffix =
    " نویسه‌ای دارد که ذخیره نمی‌شود؛ آن را پاک کنید و "
    "دوباره "
    "بنویسید.";
// a total or a day's sum above the largest amount the register keeps
inline constexpr std::string_view kAmountOutOfRangeText =
    "این مبلغ از بزرگ‌ترین مبلغی که صندوق ثبت می‌کند "
    "بیشتر "
    "است.";
// a menu price of zero or below, which would sell the item for nothing (the page's own text)
inline constexpr std::string_view kMenuPriceNotAboveZeroText = "قیمت باید بیشتر از صفر باشد.";

// an order without lines
inline constexpr std::string_view kOrderNoLinesText = "حداقل یک قلم برای سفارش لازم است.";
// before the line limit of an order, in Persian digits
inline constexpr std::string_view kOrderTooManyLinesPrefix = "تعداد اقلام سفارش از سقف ";
// after it
inline constexpr std::string_view kOrderTooManyLinesSuffix = " بیشتر است.";
// a line whose trimmed name is empty
inline constexpr std::string_view kLineNameRequiredText = "نام قلم الزامی است.";
// before the line name that no menu item carries
inline constexpr std::string_view kNotOnMenuPrefix = "«";
// after it
inline constexpr std::string_view kNotOnMenuSuffix = "» در منوی آفلاین نیست.";
// before the line name of an inactive menu item
inline constexpr std::string_view kInactiveItemPrefix = "«";
// after it
inline constexpr std::string_view kInactiveItemSuffix = "» غیرفعال است.";
// a quantity that is not a positive finite number
inline constexpr std::string_view kLineQtyInvalidText = "تعداد قلم باید مثبت باشد.";
// a line quantity with more decimals than a quantity is written with (so 1e-300 is no quantity)
inline constexpr std::string_view kLineQtyDecimalsText = "تعداد قلم حداکثر سه رقم اعشار دارد.";
// before the name of a line whose unit price is not the menu's price any more
inline constexpr std::string_view kPriceChangedPrefix = "قیمت «";
// between that name and the menu's price as a money label
inline constexpr std::string_view kPriceChangedMiddle = "» در منو ";
// instead of kPriceChangedMiddle when other lines bear the same name: before the line's row
// (from 1, in Persian digits)
inline constexpr std::string_view kPriceChangedRow = "» در ردیف ";
// between that row and the menu's price
inline constexpr std::string_view kPriceChangedRowMiddle = " در منو ";
// after that price
inline constexpr std::string_view kPriceChangedSuffix =
    " شده است؛ این قلم را حذف کنید و دوباره بیفزایید.";
// a negative discount, or one above the line's gross amount
inline constexpr std::string_view kOrderLineDiscountInvalidText = "تخفیف قلم معتبر نیست.";
// an order beyond the daily offline amount
inline constexpr std::string_view kOrderDailyLimitText =
    "مبلغ سفارش از سقف روزانهٔ آفلاین بیشتر است.";
// a settlement method other than cash, card or transfer
inline constexpr std::string_view kPaymentMethodInvalidText = "روش تسویه معتبر نیست.";
// a status the register may not set
inline constexpr std::string_view kOrderStatusInvalidText = "وضعیت سفارش معتبر نیست.";
// a status change of a completed or trashed order
inline constexpr std::string_view kOrderStatusFinalText =
    "این سفارش در وضعیت نهایی است و تغییر وضعیت آفلاین ندارد.";
// the document named is not an order
inline constexpr std::string_view kNotAnOrderText = "این سند سفارش نیست.";
// a stored payload that is not JSON
inline constexpr std::string_view kDocumentPayloadInvalidText = "محتوای سند محلی معتبر نیست.";
// a change of a settled order
inline constexpr std::string_view kOrderSettledText = "این سفارش تسویه شده و تغییر آن مجاز نیست.";
// an edit of an order that is settled or past confirmation
inline constexpr std::string_view kOrderNotEditableText =
    "این سفارش قابل ویرایش یا تغییر وضعیت آفلاین نیست.";
// the row of an order settled here whose creation the server refused: the settlement queued
// behind it ended unsent, the money stays taken here
inline constexpr std::string_view kSettleBehindRefusedCreationText =
    "تسویه به سرور نرسید، چون سرور ثبت این سفارش را نپذیرفت؛ مبلغ آن در این دستگاه دریافت شده "
    "است.";
// the same when a pull brought the status: the order was moved on at the server (the kitchen,
// another device) past the statuses an edit is made in
inline constexpr std::string_view kOrderMovedOnText =
    "وضعیت این سفارش در سرور جلو رفته است و دیگر قابل ویرایش نیست.";
// an edit saved over lines the order took after the editor was opened (another cashier's save,
// a change the server sent back)
inline constexpr std::string_view kOrderLinesChangedText =
    "اقلام این سفارش پس از باز شدن ویرایش تغییر کرده است؛ سفارش تازه را ببینید و تغییر خود را "
    "دوباره ثبت کنید.";
// the same, when the order's status or settlement changed meanwhile
inline constexpr std::string_view kOrderStatusChangedText =
    "وضعیت این سفارش پس از باز شدن ویرایش تغییر کرده است؛ سفارش تازه را ببینید و تغییر خود را "
    "دوباره ثبت کنید.";
// an edit of lines sent without the version of the order its editor opened
inline constexpr std::string_view kOrderEditUnopenedText =
    "ویرایش بدون نسخهٔ سفارشی که باز شده بود رسید؛ سفارش را دوباره برای ویرایش باز کنید.";
// a settlement of an order whose total is no longer the one the cashier was shown: before the
// total held now
inline constexpr std::string_view kOrderTotalChangedPrefix =
    "مبلغ این سفارش پس از نمایش تغییر کرده و اکنون ";
// after it
inline constexpr std::string_view kOrderTotalChangedSuffix =
    " است؛ مبلغ تازه را ببینید و دوباره تسویه کنید.";
// a settlement sent without the total the cashier was shown
inline constexpr std::string_view kOrderSettleUnshownText =
    "تسویه بدون مبلغی که به صندوق\u200cدار نشان داده شد رسید؛ سفارش را دوباره ببینید و تسویه کنید.";
// an order the server changed (another device, the panel) while a change of this register's own
// waits: before the server's total
inline constexpr std::string_view kOrderServerMovedPrefix =
    "این سفارش در سرور تغییر کرده و مبلغ آن ";
// after it
inline constexpr std::string_view kOrderServerMovedSuffix =
    " است؛ تغییر این دستگاه که در صف است شاید پذیرفته نشود.";
// the same without the server's total
inline constexpr std::string_view kOrderServerMovedText =
    "این سفارش در سرور تغییر کرده است؛ تغییر این دستگاه که در صف است شاید پذیرفته نشود.";
// an order whose new total the server sent without its lines
inline constexpr std::string_view kOrderServerTotalOnlyText =
    "این سفارش در جای دیگری تغییر کرده است؛ مبلغ بالا مبلغ سرور است و اقلام تازهٔ آن به این "
    "دستگاه نرسیده است.";
// an edit of lines refused on an order whose new total came from the server without its lines
inline constexpr std::string_view kOrderLinesMissingText =
    "اقلام تازهٔ این سفارش هنوز به این دستگاه نرسیده است؛ تا سینک بعدی آن\u200cها را بیاورد، "
    "اقلام آن ویرایش نمی\u200cشود.";
// an order whose edit of lines the server answers "failed": its settlement waits behind it, then
// the server's words
inline constexpr std::string_view kOrderSettleWaitsPrefix =
    "پرداخت این سفارش هنوز به سرور نرسیده است: تسویه پشت ویرایشی مانده که سرور نمی\u200cپذیرد: ";
// the same when other changes (no settlement) wait behind it
inline constexpr std::string_view kOrderChangesWaitPrefix =
    "تغییرهای بعدی این سفارش پشت ویرایشی مانده\u200cاند که سرور نمی\u200cپذیرد: ";
// the same when nothing waits behind it
inline constexpr std::string_view kOrderEditWaitsPrefix = "ویرایش این سفارش به سرور نرسیده است: ";
// in place of the server's own words on a failed edit's row
inline constexpr std::string_view kOrderEditReasonInIssues =
    "دلیل سرور در فهرست مشکلات سینک آمده است.";
// a failed edit of lines the cashier ended, keeping the server's order
inline constexpr std::string_view kOrderEditEndedText =
    "ویرایش به خواست صندوق\u200cدار کنار گذاشته شد؛ سفارش همان است که سرور دارد.";
// what keeping the server's order gives up: the register's lines beyond the server's (or none),
// then the register's total and the server's
inline constexpr std::string_view kKeepGivesUpLines = "اقلام کنارگذاشته: ";
inline constexpr std::string_view kKeepGivesUpNoLines = "هیچ";
inline constexpr std::string_view kKeepGivesUpTotalFrom = "؛ مبلغ این دستگاه ";
inline constexpr std::string_view kKeepGivesUpTotalTo = "، مبلغ سرور ";
inline constexpr std::string_view kKeepGivesUpEnd = ".";
// the question asked before the server's order is kept, around what it gives up
inline constexpr std::string_view kKeepQuestionPrefix =
    "سفارش سرور نگه داشته شود؟ ویرایش ناموفق و ویرایش\u200cهای در صف پس از آن پایان "
    "می\u200cیابند. ";
inline constexpr std::string_view kKeepQuestionEnd = "";
// ending a failed edit of an order that has none
inline constexpr std::string_view kOrderNoStuckEditText =
    "این سفارش ویرایش ناموفقی ندارد که کنار گذاشته شود.";
// an invoice without lines
inline constexpr std::string_view kInvoiceNoLinesText = "حداقل یک قلم برای فاکتور لازم است.";
// before the line limit of an invoice, in Persian digits
inline constexpr std::string_view kInvoiceTooManyLinesPrefix = "تعداد اقلام فاکتور از سقف ";
// after it
inline constexpr std::string_view kInvoiceTooManyLinesSuffix = " بیشتر است.";
// a negative price or discount, or a discount above its bound: before the line's name
inline constexpr std::string_view kInvoiceLinePriceInvalidPrefix = "قیمت یا تخفیف قلم «";
// between the name and the line's row (from 1, in Persian digits)
inline constexpr std::string_view kInvoiceLinePriceInvalidMiddle = "» در ردیف ";
// after the row
inline constexpr std::string_view kInvoiceLinePriceInvalidSuffix = " معتبر نیست.";
// an invoice beyond the daily offline amount
inline constexpr std::string_view kInvoiceDailyLimitText =
    "مبلغ فاکتور از سقف روزانهٔ آفلاین بیشتر است.";
// an expense amount below 1
inline constexpr std::string_view kExpenseAmountInvalidText = "مبلغ هزینه باید مثبت باشد.";
// an expense without a category
inline constexpr std::string_view kExpenseCategoryRequiredText = "دستهٔ هزینه الزامی است.";
// an expense beyond the daily offline amount
inline constexpr std::string_view kExpenseDailyLimitText =
    "مبلغ هزینه از سقف روزانهٔ آفلاین بیشتر است.";
// no menu item of the business has the id
inline constexpr std::string_view kMenuItemNotFoundText = "آیتم منو یافت نشد.";
// a menu item that never carried a server version
inline constexpr std::string_view kMenuItemNoVersionText =
    "نسخهٔ آیتم منو در دسترس نیست؛ ابتدا سینک کنید.";
// receipt title of a sales invoice
inline constexpr std::string_view kInvoiceTitle = "فاکتور فروش";
// receipt title of an order, followed by its table text
inline constexpr std::string_view kOrderTableTitlePrefix = "سفارش میز ";
// receipt title of an order without a table
inline constexpr std::string_view kOrderTitle = "سفارش";
// business name when none is stored
inline constexpr std::string_view kDefaultBusinessName = "زلکور";
// no local document has the uuid
inline constexpr std::string_view kDocumentNotFoundText = "سند محلی یافت نشد.";
// a receipt of an expense
inline constexpr std::string_view kNotPrintableText = "فقط فاکتور و سفارش قابل چاپ است.";
// a settled order, whatever its status
inline constexpr std::string_view kStatusLabelSettled = "تسویه\u200cشده";
// "pending" and any unknown status
inline constexpr std::string_view kStatusLabelPending = "در انتظار تأیید";
// "confirmed"
inline constexpr std::string_view kStatusLabelConfirmed = "تأیید\u200cشده";
// "preparing"
inline constexpr std::string_view kStatusLabelPreparing = "در حال آماده\u200cسازی";
// "ready"
inline constexpr std::string_view kStatusLabelReady = "آماده";
// "completed"
inline constexpr std::string_view kStatusLabelCompleted = "تکمیل\u200cشده";
// "trashed"
inline constexpr std::string_view kStatusLabelTrashed = "حذف\u200cشده";
// "awaiting_settlement"
inline constexpr std::string_view kStatusLabelAwaitingSettlement = "در انتظار تسویه";
// an audit event without a label of its own
inline constexpr std::string_view kAuditLabelOther = "رخداد";
// before the menu item id of an audit detail
inline constexpr std::string_view kAuditItemPrefix = "آیتم ";
// before the failure count of an audit detail
inline constexpr std::string_view kAuditFailuresPrefix = "تلاش ناموفق: ";
// audit event "sync"
inline constexpr std::string_view kAuditLabelSync = "سینک";
// audit event "logout"
inline constexpr std::string_view kAuditLabelLogout = "خروج";
// audit event "pin_failed"
inline constexpr std::string_view kAuditLabelPinFailed = "PIN نادرست";
// audit event "pin_locked"
inline constexpr std::string_view kAuditLabelPinLocked = "قفل موقت PIN";
// audit event "menu.price"
inline constexpr std::string_view kAuditLabelMenuPrice = "تغییر قیمت منو";
// audit event "menu.toggle"
inline constexpr std::string_view kAuditLabelMenuToggle = "فعال/غیرفعال منو";
// audit event "online_login"
inline constexpr std::string_view kAuditLabelOnlineLogin = "ورود آنلاین";
// audit event "offline_order"
inline constexpr std::string_view kAuditLabelOfflineOrder = "سفارش آفلاین";
// audit event "offline_unlock"
inline constexpr std::string_view kAuditLabelOfflineUnlock = "باز کردن با PIN";
// audit event "offline_invoice"
inline constexpr std::string_view kAuditLabelOfflineInvoice = "فاکتور آفلاین";
// audit event "offline_expense"
inline constexpr std::string_view kAuditLabelOfflineExpense = "هزینهٔ آفلاین";
// audit event "clock_backwards"
inline constexpr std::string_view kAuditLabelClockBackwards = "هشدار عقب\u200cرفت ساعت";
// audit event "printer_changed"
inline constexpr std::string_view kAuditLabelPrinterChanged = "تغییر چاپگر";
// audit event "backup_created"
inline constexpr std::string_view kAuditLabelBackupCreated = "پشتیبان محلی";
// audit event "print_settings_changed"
inline constexpr std::string_view kAuditLabelPrintSettingsChanged = "تغییر تنظیمات چاپ";
// audit event "offline_order_update"
inline constexpr std::string_view kAuditLabelOfflineOrderUpdate = "ویرایش سفارش آفلاین";
// audit event "offline_order_status"
inline constexpr std::string_view kAuditLabelOfflineOrderStatus = "تغییر وضعیت سفارش";
// audit event "offline_order_settle"
inline constexpr std::string_view kAuditLabelOfflineOrderSettle = "تسویهٔ سفارش آفلاین";
// the payment method of an audit detail ("cash", "card", "transfer")
inline constexpr std::string_view kAuditMethodCash = "نقدی";
inline constexpr std::string_view kAuditMethodCard = "کارت";
inline constexpr std::string_view kAuditMethodTransfer = "انتقال";
// the offline profile of an audit detail ("food_full", "universal_min")
inline constexpr std::string_view kAuditProfileFoodFull = "پروفایل کامل خوراک";
inline constexpr std::string_view kAuditProfileUniversalMin = "پروفایل فروش ساده";
// sync issue kind of order_create
inline constexpr std::string_view kOperationLabelOrderCreate = "ثبت سفارش";
// sync issue kind of order_update
inline constexpr std::string_view kOperationLabelOrderUpdate = "ویرایش سفارش";
// sync issue kind of order_status
inline constexpr std::string_view kOperationLabelOrderStatus = "تغییر وضعیت";
// sync issue kind of order_settle
inline constexpr std::string_view kOperationLabelOrderSettle = "تسویه";
// sync issue kind of invoice_create
inline constexpr std::string_view kOperationLabelInvoiceCreate = "فاکتور";
// sync issue kind of expense_create
inline constexpr std::string_view kOperationLabelExpenseCreate = "هزینه";
// sync issue kind of menu_toggle
inline constexpr std::string_view kOperationLabelMenuToggle = "فعال/غیرفعال منو";
// sync issue kind of menu_price
inline constexpr std::string_view kOperationLabelMenuPrice = "تغییر قیمت";

// What a sync issue is about: the document's noun before its number, the separator before its
// amount, the quotes around a menu item's name, what a menu change asked for, and what the
// register holds now once the server refused a change.
inline constexpr std::string_view kIssueOrderNoun = "سفارش ";
inline constexpr std::string_view kIssueInvoiceNoun = "فاکتور ";
inline constexpr std::string_view kIssueExpenseNoun = "هزینهٔ ";
inline constexpr std::string_view kIssueSeparator = "، ";
inline constexpr std::string_view kIssueItemOpen = "«";
inline constexpr std::string_view kIssueItemClose = "»";
inline constexpr std::string_view kIssueAskedPrice = "قیمت خواسته\u200cشده ";
inline constexpr std::string_view kIssueAskedActive = "خواسته\u200cشده: فعال";
inline constexpr std::string_view kIssueAskedInactive = "خواسته\u200cشده: غیرفعال";
inline constexpr std::string_view kIssueMenuNowPrice = "منوی این دستگاه اکنون قیمت ";
inline constexpr std::string_view kIssueMenuNowPriceEnd = " را نشان می\u200cدهد.";
inline constexpr std::string_view kIssueMenuNowActive =
    "منوی این دستگاه اکنون این قلم را فعال نشان می\u200cدهد.";
inline constexpr std::string_view kIssueMenuNowInactive =
    "منوی این دستگاه اکنون این قلم را غیرفعال نشان می\u200cدهد.";
// a refused edit's lines, after the amount it asked for, and the sign between a line's name and
// its quantity
inline constexpr std::string_view kIssueAskedLines = "اقلام خواسته\u200cشده: ";
inline constexpr std::string_view kIssueLineTimes = " × ";
// an order settled here at a total the server then refused: what was taken, then what the server
// holds
inline constexpr std::string_view kOrderChargedPrefix = "برای این سفارش ";
inline constexpr std::string_view kOrderChargedMiddle = " دریافت شد؛ سرور آن را با مبلغ ";
inline constexpr std::string_view kOrderChargedEnd = " نگه می\u200cدارد.";
// the reports' sentence of every order settled here at a total the server then refused: what was
// taken for them, then what the server holds of them
inline constexpr std::string_view kReportChargedPrefix = "برای سفارش\u200cهایی که ویرایششان رد شد ";
inline constexpr std::string_view kReportChargedMiddle = " دریافت شد؛ سرور آن\u200cها را با مبلغ ";
inline constexpr std::string_view kReportChargedEnd =
    " نگه می\u200cدارد و این گزارش مبلغ سرور را می\u200cشمارد.";
// an order settled here whose settlement the server refused because its own copy moved on to
// another total, still unpaid there: what was taken (kOrderChargedPrefix, kOrderChargedMiddle),
// the server's total, then the difference and the way to close it
inline constexpr std::string_view kOrderUnpaidMiddle =
    " و پرداخت\u200cنشده نگه می\u200cدارد (تفاوت ";
inline constexpr std::string_view kOrderUnpaidEnd = ")؛ «تسویه» آن را به مبلغ سرور می\u200cبندد.";
// an order settled here that the server had already settled: the server's total, then what was
// taken here
inline constexpr std::string_view kOrderPaidTwicePrefix = "این سفارش در سرور هم با مبلغ ";
inline constexpr std::string_view kOrderPaidTwiceMiddle = " تسویه شده بود و اینجا هم ";
inline constexpr std::string_view kOrderPaidTwiceEnd = " دریافت شد؛ تسویه دوباره فرستاده نشد.";
// the reports' sentences of the same two cases, over every such order
inline constexpr std::string_view kReportUnpaidPrefix =
    "برای سفارش\u200cهایی که سرور تسویه\u200cشان را نپذیرفت ";
inline constexpr std::string_view kReportUnpaidEnd = " و پرداخت\u200cنشده نگه می\u200cدارد.";
inline constexpr std::string_view kReportPaidTwicePrefix =
    "برای سفارش\u200cهایی که در سرور هم تسویه شده بود اینجا هم ";
inline constexpr std::string_view kReportPaidTwiceEnd = " دریافت شد.";
// a status change the server had already gone past: the status asked for, then the server's
inline constexpr std::string_view kOrderStatusDroppedPrefix = "تغییر وضعیت به «";
inline constexpr std::string_view kOrderStatusDroppedMiddle =
    "» فرستاده نشد؛ سرور این سفارش را پیش\u200cتر به «";
inline constexpr std::string_view kOrderStatusDroppedEnd = "» رسانده بود.";
inline constexpr std::string_view kIssueOrderNow = "این سفارش در این دستگاه اکنون ";
inline constexpr std::string_view kIssueOrderNowEnd = " است.";

// A catalogue item the server sent that the register did not take as sent: its kind and status
// in the issue list, the member that could not be read, and what the register did instead.
inline constexpr std::string_view kPulledItemKind = "menu.item";
inline constexpr std::string_view kPulledItemStatus = "refused";
inline constexpr std::string_view kPulledItemKindLabel = "آیتم منوی سرور";
inline constexpr std::string_view kPulledItemStatusLabel = "خوانده نشد";
inline constexpr std::string_view kPulledItemUnnamed = "آیتم منو شمارهٔ ";
// a pulled item whose id is no whole number from 1 to 2^53, and the subject of one without a name
inline constexpr std::string_view kPulledItemIdFault =
    "شناسه\u200cای که سرور برای این آیتم فرستاد عدد درست و مثبتی که صندوق نگه دارد نیست؛";
inline constexpr std::string_view kPulledItemNoId = "آیتم منو بی\u200cشناسه";
inline constexpr std::string_view kPulledItemPriceFault =
    "قیمتی که سرور برای این آیتم فرستاد عدد درست و نامنفی نیست؛";
inline constexpr std::string_view kPulledItemNameFault =
    "نامی که سرور برای این آیتم فرستاد خالی است یا نویسهٔ نامعتبر دارد؛";
inline constexpr std::string_view kPulledItemCategoryFault =
    "دسته‌ای که سرور برای این آیتم فرستاد نویسهٔ "
    "نامعتبر "
    "دارد؛";
inline constexpr std::string_view kPulledItemActiveFault =
    "وضعیت فعال‌بودنی که سرور برای این آیتم فرستاد درست "
    "یا "
    "نادرست "
    "نیست؛";
inline constexpr std::string_view kPulledItemKeptHeld =
    " مقدار پیشین این دستگاه به جای آن مانده است تا سرور آن را درست بفرستد.";
inline constexpr std::string_view kPulledItemNotAdded =
    " این آیتم تا سرور آن را درست بفرستد به منو افزوده "
    "نمی‌شود "
    "و "
    "فروخته "
    "نمی‌شود.";

// An order the server sent that the register kept out: its kind in the issue list (the status is
// the menu item's), the subject of one the register holds no document of, the member that could
// not be read, and what stands instead.
inline constexpr std::string_view kPulledOrderKind = "order.pulled";
inline constexpr std::string_view kPulledOrderKindLabel = "سفارش سرور";
inline constexpr std::string_view kPulledOrderServerNumber = "سفارش سرور شمارهٔ ";
inline constexpr std::string_view kPulledOrderItemsFault =
    "اقلامی که سرور برای این سفارش فرستاد خوانا نیست؛";
inline constexpr std::string_view kPulledOrderQuantityFault =
    "تعدادی که سرور برای یکی از اقلام این سفارش فرستاد بیشتر از صفر نیست؛";
inline constexpr std::string_view kPulledOrderPriceFault =
    "قیمتی که سرور برای یکی از اقلام این سفارش فرستاد عدد درست و نامنفی نیست؛";
inline constexpr std::string_view kPulledOrderDiscountFault =
    "تخفیفی که سرور برای این سفارش فرستاد عدد درست و نامنفی در اندازهٔ مبلغ آن نیست؛";
inline constexpr std::string_view kPulledOrderTotalFault =
    "مبلغی که سرور برای این سفارش فرستاد با اقلام و تخفیف\u200cهای آن جور نیست یا منفی است؛";
inline constexpr std::string_view kPulledOrderVersionFault =
    "نسخه\u200cای که سرور برای این سفارش فرستاد عدد درست و مثبتی که صندوق نگه دارد نیست؛";
inline constexpr std::string_view kPulledOrderStatusFault =
    "وضعیتی که سرور برای این سفارش فرستاد برای صندوق شناخته نیست؛";
inline constexpr std::string_view kPulledOrderSettledFault =
    "تسویه\u200cشدنی که سرور برای این سفارش فرستاد درست یا نادرست نیست؛";
inline constexpr std::string_view kPulledOrderKeptHeld =
    " این دستگاه سفارش را همان\u200cطور که داشت نگه داشته است تا سرور آن را درست بفرستد.";
inline constexpr std::string_view kPulledOrderNotAdded =
    " این سفارش تا سرور آن را درست بفرستد در این دستگاه ثبت نمی\u200cشود.";

// sync issue status of failed, synced, duplicate, conflict and an edit the cashier ended; pending
// and sending wait
inline constexpr std::string_view kFailedStatusLabel = "ناموفق";
inline constexpr std::string_view kSyncedStatusLabel = "سینک\u200cشده";
inline constexpr std::string_view kDuplicateStatusLabel = "تکراری";
inline constexpr std::string_view kConflictStatusLabel = "تعارض";
inline constexpr std::string_view kWaitingStatusLabel = "در انتظار";
inline constexpr std::string_view kEndedStatusLabel = "پایان\u200cیافته";
}  // namespace zelkor
