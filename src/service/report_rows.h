// What the read-only reports share: the business they report on (the device session's, none
// before the first online login or after logout).
// Thread contract: the command thread. report_business reads the session under the store's lock for
// its one statement.
#pragma once

#include <cstdint>
#include <optional>

#include "core/app_error.h"
#include "storage/storage.h"

namespace zelkor {

// The device session's business, or nothing when there is no session.
Result<std::optional<std::int64_t>> report_business(Storage& store);

}  // namespace zelkor
