/*
 * Gives the device session's business id for the reports, or an empty optional when no session is
 * stored.
 */
#include "service/report_rows.h"

#include "storage/session_store.h"

namespace zelkor {

Result<std::optional<std::int64_t>> report_business(Storage& store) {
  auto session = ZELKOR_TRY(load_device_session(store));
  if (!session.has_value()) return std::optional<std::int64_t>{};
  return std::optional<std::int64_t>((session)->business_id);
}

}  // namespace zelkor
