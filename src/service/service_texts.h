// The Persian texts of the register's state: sync-state labels, status warnings and the refusals
// of the permit store and the PIN unlock. Constants only; safe from any thread.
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
// warning text before the hours left (Persian digits)
inline constexpr std::string_view kLeaseEndingPrefix = "تا پایان مجوز آفلاین ";
// warning text after the hours left
inline constexpr std::string_view kLeaseEndingSuffix = " ساعت مانده است؛ دستگاه را آنلاین کنید.";
// a permit from the server that does not read
inline constexpr std::string_view kPermitUnreadableText = "مجوز آفلاین سرور معتبر نیست.";
// no public key to verify a permit with
inline constexpr std::string_view kPermitKeyMissingText = "کلید عمومی مجوز یافت نشد.";
// an unlock of a cashier without a PIN row
inline constexpr std::string_view kPinNotRegisteredText = "برای این کاربر PIN ثبت نشده است.";

}  // namespace zelkor
