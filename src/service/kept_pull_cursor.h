// The pull cursor kept across a logout. The device session row, and the cursor in it, go with
// the logout; without the cursor the next sign-in would read the server's change log from its
// start. So the logout keeps the cursor under the meta key "kept_pull_cursor", named by the
// business and the device it belongs to, and a sign-in of the same business on the same device
// takes it up again. A sign-in to another business, or a device identifier the server changed,
// starts from the start of the log as before.
// Thread contract: the command thread (logout), a relay thread (sign-in) and the sync thread (a
// cursor the server refused), each inside the store's writer turn; every call is one or two
// statements under the store's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_error.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

inline constexpr std::string_view kKeptPullCursorMetaKey = "kept_pull_cursor";

// Keeps the session's cursor with its business and device; a session without a cursor keeps
// nothing and leaves an earlier kept cursor as it is.
Result<void> keep_pull_cursor(Storage& store, const DeviceSession& session);

// Forgets the kept cursor when it belongs to this business and device (the server no longer
// knows it); one kept for another business stays.
Result<void> forget_pull_cursor(Storage& store, std::int64_t business_id,
                                std::string_view device_uuid);

// The kept cursor when it belongs to this business and device; none otherwise, and none when
// the stored value does not read.
Result<std::optional<std::string>> kept_pull_cursor(Storage& store, std::int64_t business_id,
                                                    std::string_view device_uuid);

}  // namespace zelkor
