// The store's own Persian texts (the failure texts of opening, and the order-edit check).
// Constants only; any thread may read them.
#pragma once

#include <string_view>

namespace zelkor {

// the data folder could not be created
inline constexpr std::string_view kDataFolderFailedText = "پوشهٔ داده ساخته نشد: ";
// the random source failed
inline constexpr std::string_view kKeyGenerationFailedText = "تولید کلید ناموفق بود: ";
// the key file could not be created or written
inline constexpr std::string_view kKeyWriteFailedText = "کلید نوشته نشد: ";
// the key file could not be flushed to the disk
inline constexpr std::string_view kKeyFlushFailedText = "کلید ذخیره نشد: ";
// the key file could not be read
inline constexpr std::string_view kKeyReadFailedText = "کلید خوانده نشد: ";
// the unsealed key is not 32 bytes
inline constexpr std::string_view kKeyLengthInvalidText = "طول کلید محلی معتبر نیست.";
// an order edit found no order document
inline constexpr std::string_view kLocalOrderNotFoundText = "سفارش محلی یافت نشد.";

// Data-protection failures are followed by the platform's error text.
inline constexpr std::string_view kProtectFailedText = "DPAPI encrypt failed: ";
inline constexpr std::string_view kUnprotectFailedText = "DPAPI decrypt failed: ";

}  // namespace zelkor
