// The application layer's Persian texts: the window title and the failures of setup.
// Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

// the title of the one window
inline constexpr std::string_view kWindowTitle = "صندوق فروش زلکور";

// a command that failed by an exception (after the internal prefix); its words are the detail
inline constexpr std::string_view kCommandBrokeText = "این کار انجام نشد.";

// the per-user data folder cannot be found or made; the reason follows
inline constexpr std::string_view kDataFolderUnavailableText = "پوشهٔ دادهٔ برنامه در دسترس نیست: ";
// the encrypted store did not open; the store's error text follows
inline constexpr std::string_view kStoreOpenFailedText = "پایگاه\u200cدادهٔ محلی باز نشد: ";
// the copy of the store's files or going on without its lost log was asked while the store is open
inline constexpr std::string_view kStoreOpenNothingRefusedText =
    "پایگاه داده باز است و چیزی رد نشده است؛ برای رونوشت از داده\u200cها پشتیبان محلی بگیرید.";
// the server client could not be set up; the reason follows
inline constexpr std::string_view kClientFailedText = "تنظیم کلاینت سرور ناموفق بود: ";

}  // namespace zelkor
