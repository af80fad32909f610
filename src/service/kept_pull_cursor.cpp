/*
 * Keeps one pull cursor in the meta table as a JSON object holding the cursor, its business_id and
 * its device_uuid. keep writes it, kept returns it only when both match the caller's pair, and
 * forget deletes it only once kept has found it matching.
 */
#include "service/kept_pull_cursor.h"

#include <nlohmann/json.hpp>

#include "core/json_read.h"
#include "core/json_text.h"
#include "storage/session_store.h"

namespace zelkor {

Result<void> keep_pull_cursor(Storage& store, const DeviceSession& session) {
  // A session with no cursor writes nothing, so an earlier kept cursor stays as it was.
  if (!session.cursor) return {};
  nlohmann::json kept = nlohmann::json::object();
  kept["business_id"] = session.business_id;
  kept["cursor"] = *session.cursor;
  kept["device_uuid"] = session.device_uuid;
  const std::string text = ZELKOR_TRY(write_json_text(kept));
  return set_meta(store, kKeptPullCursorMetaKey, text);
}

Result<std::optional<std::string>> kept_pull_cursor(Storage& store, std::int64_t business_id,
                                                    std::string_view device_uuid) {
  const auto stored = ZELKOR_TRY(get_meta(store, kKeptPullCursorMetaKey));
  if (!stored) return std::optional<std::string>();
  const auto kept = read_json_text(*stored);
  // A stored value that is not JSON, or not an object, reads as no cursor rather than as an error.
  if (!kept || !kept->is_object()) return std::optional<std::string>();
  const auto business = kept->find("business_id");
  const auto device = kept->find("device_uuid");
  const auto cursor = kept->find("cursor");
  if (business == kept->end() || device == kept->end() || cursor == kept->end() ||
      !device->is_string() || !cursor->is_string()) {
    return std::optional<std::string>();
  }
  const auto kept_business = json_read::integer<std::int64_t>(*business);
  // Both must match: a cursor kept for business 7 and asked for by business 8 reads as none.
  if (!kept_business || *kept_business != business_id ||
      device->get<std::string>() != device_uuid) {
    return std::optional<std::string>();
  }
  return std::optional<std::string>(cursor->get<std::string>());
}

Result<void> forget_pull_cursor(Storage& store, std::int64_t business_id,
                                std::string_view device_uuid) {
  // Reading first means a cursor kept for another business or device is never deleted; a failed
  // read is returned as it is.
  if (!ZELKOR_TRY(kept_pull_cursor(store, business_id, device_uuid))) return {};
  return delete_meta(store, kKeptPullCursorMetaKey);
}

}  // namespace zelkor
