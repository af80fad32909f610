// The printing layer's Persian texts: the failures of a raw print and of storing the print
// settings. Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

// Failure texts of a raw print. The first four are followed by their reason (kReasonSeparator
// and kPrintServiceTimedOut for a step cut short by its time limit) and kSentenceEnd; the
// system's own words and status are the error's detail, never part of its text.
inline constexpr std::string_view kPrinterOpenFailed = "چاپگر باز نشد: ";
inline constexpr std::string_view kDocumentStartFailed = "سند چاپ شروع نشد";
inline constexpr std::string_view kPageStartFailed = "صفحهٔ چاپ شروع نشد";
inline constexpr std::string_view kPrinterWriteFailed = "نوشتن روی چاپگر ناموفق بود";
inline constexpr std::string_view kReasonSeparator = "؛ ";
inline constexpr std::string_view kSentenceEnd = ".";
inline constexpr std::string_view kReceiptNotAllSent = "کل رسید به چاپگر ارسال نشد.";

// Why a printer could not be opened, by the print service's status, after kPrinterOpenFailed.
inline constexpr std::string_view kPrinterUnavailable = "سرویس چاپ یا چاپگر در دسترس نیست";
inline constexpr std::string_view kPrinterNotFound = "چاپگری با این نام پیدا نشد";
inline constexpr std::string_view kPrinterNotPermitted = "اجازهٔ چاپ روی این چاپگر داده نشد";
inline constexpr std::string_view kPrinterBusy = "چاپگر مشغول است";
inline constexpr std::string_view kPrinterNotAccepting = "چاپگر فعلاً کار چاپ نمی\u200cپذیرد";
inline constexpr std::string_view kPrinterDeviceError = "چاپگر خطای دستگاه گزارش کرد";
inline constexpr std::string_view kPrintServiceError = "سرویس چاپ خطا داد";
inline constexpr std::string_view kPrintServiceTimedOut = "سرویس چاپ در زمان مقرر پاسخ نداد";

// the print settings could not be stored; the store's error text follows
inline constexpr std::string_view kSettingsNotStored = "تنظیمات چاپ ذخیره نشد: ";

}  // namespace zelkor
