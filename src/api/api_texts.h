// The Persian texts of the server link: refusals of the answer decoding and of the panel relay.
// Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

// the message of a refusal whose data carries none
inline constexpr std::string_view kRefusedFallbackText = "درخواست پذیرفته نشد.";
// a refusal at HTTP status 404 without a code
inline constexpr std::string_view kNotFoundText = "کسب\u200cوکار یا دستگاه یافت نشد.";
// The body is not an envelope: at an error status the server failed, otherwise its answer did
// not read. A status code means nothing to a cashier: the HTTP status and the reader's message
// are the error's detail.
inline constexpr std::string_view kServerFailedText = "سرور با خطا پاسخ داد.";
inline constexpr std::string_view kUnreadableAnswerText = "پاسخ سرور خوانده نشد.";
// a success answer without data
inline constexpr std::string_view kNoDataText = "پاسخ بدون داده است.";
// the data is not the expected record; the reader's message is the error's detail
inline constexpr std::string_view kUnknownShapeText = "ساختار پاسخ سرور ناشناخته است.";
// A refusal whose message is not Persian, told by its HTTP status; the server's own words are
// the error's detail. A status of 500 or above takes kServerFailedText.
inline constexpr std::string_view kRefusedForbiddenText = "سرور اجازهٔ این کار را نداد.";
inline constexpr std::string_view kRefusedMissingText = "سرور آنچه خواسته شد را پیدا نکرد.";
inline constexpr std::string_view kRefusedTooManyText =
    "سرور فعلاً درخواست تازه نمی\u200cپذیرد؛ کمی بعد دوباره تلاش کنید.";
// no device session yet
inline constexpr std::string_view kNoSessionText = "ابتدا یک\u200cبار آنلاین وارد شوید.";
// the stored business service is absent or blank
inline constexpr std::string_view kNoBusinessServiceText =
    "سرویس کسب\u200cوکار مشخص نیست؛ دوباره آنلاین وارد شوید.";
// a panel path that names another address
inline constexpr std::string_view kPanelPathNotRelativeText = "مسیر پنل باید نسبی باشد.";
// a panel path with a forbidden part or character
inline constexpr std::string_view kPanelPathInvalidText = "مسیر پنل نامعتبر است.";
// before the refused method
inline constexpr std::string_view kPanelMethodPrefix = "متد «";
// after the refused method
inline constexpr std::string_view kPanelMethodSuffix = "» برای آینهٔ پنل پشتیبانی نمی\u200cشود.";
// a picture that does not decode; the Base64 decoder's message is the detail
inline constexpr std::string_view kBadImageText = "تصویر نامعتبر است.";
// a picture's media type that does not read; the fault is the detail
inline constexpr std::string_view kBadImageTypeText = "نوع تصویر نامعتبر است.";
// why a request reached no answer, by the HTTP client's failure (after the network prefix)
inline constexpr std::string_view kServerUnreachableText = "سرور در دسترس نیست.";
inline constexpr std::string_view kServerNotFoundText = "نشانی سرور پیدا نشد.";
inline constexpr std::string_view kServerTimedOutText = "سرور در زمان مقرر پاسخ نداد.";
inline constexpr std::string_view kSecureLinkFailedText = "ارتباط امن با سرور برقرار نشد.";
inline constexpr std::string_view kLinkCutText = "ارتباط با سرور در میانهٔ کار قطع شد.";
inline constexpr std::string_view kServerAddressInvalidText = "نشانی سرور معتبر نیست.";
inline constexpr std::string_view kRequestNotSentText = "درخواست به سرور فرستاده نشد.";
// the request went out and no answer came back whole (the error's delivery says the server may
// have carried it out; the caller tells what follows from that)
inline constexpr std::string_view kAnswerLostText =
    "درخواست فرستاده شد اما پاسخ سرور دریافت نشد.";
// an answer body above the client's bound (after the protocol prefix); the server did answer
inline constexpr std::string_view kAnswerTooLargeText =
    "پاسخ سرور بیش از اندازه بزرگ بود و خوانده نشد.";
// the register's own queue of server calls was full: told whole, since the server was never
// asked and the link may be as good as ever
inline constexpr std::string_view kQueueFullText =
    "درخواست\u200cهای بسیاری در صف سرور مانده\u200cاند و این درخواست به سرور فرستاده نشد.";
// no stored panel description of this business service
inline constexpr std::string_view kPanelCacheMissingText =
    "نسخهٔ ذخیره\u200cشدهٔ پنل صندوق روی این دستگاه نیست.";
// the stored panel description does not parse
inline constexpr std::string_view kPanelCacheUnreadableText = "نسخهٔ محلی پنل صندوق خوانده نشد.";

}  // namespace zelkor
