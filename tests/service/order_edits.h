// Order edits and settlements made as the page makes them: an edit carries the version of the
// order its editor opened (taken here as the order stands now), a settlement the total its row
// showed (the stored total now). Tests that mean another version or total call the commands
// themselves.
// Free functions on the test's AppState; the test's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_text.h"
#include "core/order_payload.h"
#include "service/local_orders.h"
#include "storage/document_store.h"
#include "storage/session_store.h"

namespace zelkor::service_test {

// The stored order of the session's business with that uuid, when there is one.
inline std::optional<LocalDocument> stored_order(AppState& state, std::string_view uuid) {
  const auto session = load_device_session(state.store());
  if (!session || !*session) return std::nullopt;
  auto document = load_local_document(state.store(), (*session)->business_id, uuid);
  if (!document) return std::nullopt;
  return *document;
}

// The version an editor opened on the order now would hold ("" without the order).
inline std::string opened_revision(AppState& state, std::string_view uuid) {
  const auto order = stored_order(state, uuid);
  if (!order) return {};
  return order_revision(read_json_text(order->payload).value_or(nlohmann::json::object()));
}

inline Result<LocalDocument> edit_as_opened(AppState& state, std::string_view uuid,
                                            const std::vector<InvoiceLine>& lines) {
  return update_local_order(state, uuid, lines, opened_revision(state, uuid));
}

inline Result<LocalDocument> settle_as_shown(AppState& state, std::string_view uuid,
                                             std::string_view method) {
  const auto order = stored_order(state, uuid);
  return settle_local_order(state, uuid, method, order ? order->total : 0);
}

}  // namespace zelkor::service_test
