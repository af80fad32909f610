// The core's Persian texts: the display texts of the error kinds, the sync round's last
// errors, the operation catalogue's reasons, the refusals of a raster print job and the
// labels of the text receipt. Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

// Display prefixes of the kinds with a text payload (each ends in ": ").
inline constexpr std::string_view kStoragePrefix = "ذخیره\u200cسازی محلی در دسترس نیست: ";
inline constexpr std::string_view kNetworkPrefix = "ارتباط با سرور برقرار نشد: ";
inline constexpr std::string_view kProtocolPrefix = "پاسخ سرور معتبر نیست: ";
inline constexpr std::string_view kInternalPrefix = "خطای داخلی: ";
inline constexpr std::string_view kUnauthorizedText = "ورود نامعتبر است.";
inline constexpr std::string_view kLockedText = "دستگاه قفل است؛ دوباره تلاش کنید.";
inline constexpr std::string_view kOfflineBlockedText =
    "مجوز آفلاین منقضی شده است؛ برای ادامه آنلاین شوید.";
inline constexpr std::string_view kNotAllowedText = "این عملیات در مجوز آفلاین دستگاه وجود ندارد.";
inline constexpr std::string_view kUpdateRequiredText =
    "نسخهٔ این برنامه قدیمی است؛ برای ادامه به نسخهٔ تازه به\u200cروزرسانی کنید.";

// last_error of a refused operation whose result has no message.
inline constexpr std::string_view kRefusedWithoutMessageText = "سینک ناموفق بود.";
// last_error of a change of an order whose creation the server refused: it is not sent, since the
// server has no such order to change.
inline constexpr std::string_view kCreationRefusedChainText =
    "سرور ثبت این سفارش را نپذیرفت؛ این تغییر آن دیگر فرستاده نمی\u200cشود.";
// last_error of an operation the push answer does not mention.
inline constexpr std::string_view kNoResultText = "سرور برای این عملیات پاسخی برنگرداند.";
// last_error of a conflict, by the type the server names; the general text for any other type.
inline constexpr std::string_view kConflictVersionText =
    "این سند روی سرور تغییر کرده و نسخهٔ این دستگاه قدیمی است.";
inline constexpr std::string_view kConflictSettledText = "این سفارش روی سرور تسویه شده است.";
inline constexpr std::string_view kConflictExistsText = "این سند پیش\u200cتر روی سرور ثبت شده است.";
inline constexpr std::string_view kConflictGenericText =
    "این عملیات با داده\u200cهای سرور تعارض دارد.";

// A sync call the server answered and refused: the pull's cursor it does not know, any other
// refusal whose message is not Persian.
inline constexpr std::string_view kSyncCursorUnknownText =
    "سرور پاسخ داد اما نشانهٔ آخرین دریافت این دستگاه را نشناخت و تغییرات را نفرستاد.";
inline constexpr std::string_view kSyncRefusedText = "سرور پاسخ داد اما درخواست سینک را نپذیرفت.";

// The reasons the catalogue gives its server-only operations, named after the operation.
inline constexpr std::string_view kWorkSessionServerOnlyReason =
    "حضور و غیاب به اتصال سرور نیاز دارد.";
inline constexpr std::string_view kOrderDiscountServerOnlyReason =
    "تخفیف در حالت آفلاین فقط پس از اتصال ثبت می\u200cشود.";
inline constexpr std::string_view kOrderAssignServerOnlyReason =
    "ارسال به آماده\u200cسازی به ایستگاه سرور نیاز دارد.";
inline constexpr std::string_view kOrderDeleteServerOnlyReason =
    "حذف سند مالی در آفلاین غیرفعال است.";
inline constexpr std::string_view kOrderPagerServerOnlyReason = "پیجر به سرور نیاز دارد.";
inline constexpr std::string_view kOrderDeliverServerOnlyReason =
    "تکمیل مستقیم سفارش به سرور نیاز دارد.";
inline constexpr std::string_view kMenuAddServerOnlyReason =
    "افزودن آیتم منو در آفلاین غیرفعال است.";
inline constexpr std::string_view kMenuStructureServerOnlyReason =
    "تغییر ساختار منو در آفلاین غیرفعال است.";
inline constexpr std::string_view kMenuDeleteServerOnlyReason =
    "حذف آیتم منو در آفلاین غیرفعال است.";
inline constexpr std::string_view kExpenseUpdateServerOnlyReason =
    "ویرایش هزینه در آفلاین غیرفعال است.";
inline constexpr std::string_view kExpenseDeleteServerOnlyReason =
    "حذف هزینه در آفلاین غیرفعال است.";
inline constexpr std::string_view kDrawerCloseServerOnlyReason =
    "بستن و تحویل صندوق به سرور نیاز دارد.";
inline constexpr std::string_view kDrawerReceiveServerOnlyReason =
    "تحویل\u200cگیری صندوق همکار به سرور نیاز دارد.";
inline constexpr std::string_view kAccountingServerOnlyReason =
    "امور مالی و گزارش\u200cها به اتصال سرور نیاز دارند.";
inline constexpr std::string_view kNotificationServerOnlyReason =
    "اعلان\u200cها به سرور نیاز دارند.";
// The reason of an allowlisted operation that the permit's allowlist does not hold.
inline constexpr std::string_view kNotInPermitReason = "این عملیات در مجوز آفلاین این دستگاه نیست.";

// The refusals of a raster print job.
// a width or height of zero
inline constexpr std::string_view kRasterSizeInvalidText = "ابعاد تصویر چاپ نامعتبر است.";
// raster bytes that do not match width by height
inline constexpr std::string_view kRasterDataMismatchText =
    "دادهٔ تصویر چاپ با ابعاد آن همخوانی ندارد.";
// a raster above kMaxRasterBytes
inline constexpr std::string_view kRasterTooLargeText = "تصویر چاپ بیش از حد بزرگ است.";
// a whole job above kMaxRasterJobBytes
inline constexpr std::string_view kRasterJobTooLargeText = "حجم کار چاپ بیش از حد بزرگ است.";

// The labels of the text receipt; an amount or percent follows each label, the Toman
// suffix follows an amount, the percent close ends a percent line.
inline constexpr std::string_view kReceiptLocalNumberLabel = "شمارهٔ محلی: ";
inline constexpr std::string_view kReceiptCashierLabel = "صندوقدار: ";
inline constexpr std::string_view kReceiptTomanSuffix = " تومان";
inline constexpr std::string_view kReceiptItemsTotalLabel = "جمع اقلام: ";
inline constexpr std::string_view kReceiptServiceOpen = "حق سرویس (";
inline constexpr std::string_view kReceiptPercentClose = "٪): ";
inline constexpr std::string_view kReceiptDiscountLabel = "تخفیف: ";
inline constexpr std::string_view kReceiptTaxOpen = "ارزش افزوده (";
inline constexpr std::string_view kReceiptGrandTotalLabel = "جمع کل: ";
inline constexpr std::string_view kReceiptTotalLabel = "جمع: ";
inline constexpr std::string_view kReceiptAwaitingSyncLine = "[ در انتظار سينک سرور ]";
inline constexpr std::string_view kReceiptServerNumberLabel = "شمارهٔ سرور: ";

}  // namespace zelkor
