// The device identifier: a lower-case hyphenated UUID kept under the meta key "device_uuid",
// made on first use.
// Thread contract: the command thread (bootstrap) or the login's relay thread, the caller holding
// the writer turn, so that two first uses never store two identifiers; store calls take the
// store's lock one statement at a time.
#pragma once

#include <string>
#include <string_view>

#include "core/app_error.h"
#include "service/app_state.h"

namespace zelkor {

inline constexpr std::string_view kDeviceUuidMetaKey = "device_uuid";

// The stored identifier, trimmed and with ASCII capitals made small, when that is a valid
// lower-case UUID (the stored text itself is left as it is); otherwise a new random version-4
// UUID, stored before it is returned. Failure: the storage error of the read or the write.
Result<std::string> ensure_device_uuid(AppState& state);

}  // namespace zelkor
