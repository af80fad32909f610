// The panel commands: the management panel's requests relayed to the server (api/panel_relay.h)
// after the register's own guards, in this order: a device session, an unlocked cashier, a
// stored business service that is one safe path segment. Also the panel description with its
// operation controls, cached in the store's meta (with the business service, business and
// cashier it came from) for use without a connection; an answer that arrives after the sign-in
// it was asked under has ended is not stored.
// The stored copy is also answered on its own, without a request to the server.
// Ownership: PanelLink borrows the store, the API client and the unlocked-cashier check from the
// application state for one call.
// Thread contract: a relay thread of the server lane, except the stored copy (the command thread,
// under the writer turn); the description's stored copy is written inside the link's writer turn,
// after the server has answered. The unlocked-cashier check takes its own lock briefly and never
// across the server request.
#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "api/api_client.h"
#include "api/panel_relay.h"
#include "core/app_error.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

// Meta keys of the cached panel description: the data of the last successful description
// answer as compact JSON text, the business service it was fetched for, and its owner: the
// business and cashier ids of the sign-in that fetched it ("42/7").
inline constexpr std::string_view kPanelCacheKey = "panel_bootstrap_cache";
inline constexpr std::string_view kPanelCacheServiceKey = "panel_bootstrap_cache_service";
inline constexpr std::string_view kPanelCacheOwnerKey = "panel_bootstrap_cache_owner";
inline constexpr std::string_view kBusinessServiceKey = "business_service";

// What the three panel commands borrow from the application state.
struct PanelLink {
  Storage& storage;
  ApiClient& api;
  std::function<bool()> cashier_unlocked;  // whether a cashier has unlocked the register
  // The store's writer turn (AppState::writer_turn), taken around the stored copy's write; none
  // where no other thread writes the store.
  std::function<std::unique_lock<std::mutex>()> writer_turn = nullptr;
};

// The stored business service, trimmed. Absent, blank or not one safe path segment: AppError
// validation with the business-service text.
Result<std::string> load_business_service(Storage& storage);

// The commands' operations. A missing body is JSON null.
Result<nlohmann::json> handle_panel_request(PanelLink& link, std::string_view method,
                                            std::string_view path, nlohmann::json body);
Result<nlohmann::json> handle_panel_form_request(PanelLink& link, std::string_view path,
                                                 nlohmann::ordered_json body,
                                                 const PanelPicture& picture);
Result<nlohmann::json> handle_panel_bootstrap(PanelLink& link);
// The stored copy of the description alone, without asking the server: for a panel that has just
// met a lost connection and should not wait on the server again. Without a stored copy of this
// business service: validation with the missing-copy text.
Result<nlohmann::json> handle_panel_stored_copy(PanelLink& link);

// Adds "controls", "online" and "cached" to an object description; anything else unchanged.
// The description's offline allowlist and profile decide the controls, the stored permit filling
// in what it lacks; offline, on the stored copy, the stored permit alone decides the profile and
// which of the register's own offline operations are offered.
Result<nlohmann::json> build_panel_bootstrap(nlohmann::json description,
                                             const DeviceSession& session, bool online);

AppError panel_cache_unreadable();

}  // namespace zelkor
