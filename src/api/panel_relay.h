// The panel relay: the management panel's requests go to the server's panel interface under
// "/api/v1/pos/panel/<business service>" after the register's own guards (a device session, an
// unlocked cashier, a stored business service that is one safe path segment) and path checks,
// so the front end never talks to the server itself. Also the panel description with its
// operation controls, cached in the store's meta (with the business service it came from) for
// use without a connection.
// Ownership: PanelLink borrows the store, the API client and the unlocked-cashier check from the
// application state for one call.
// Thread contract: commands run these on the main thread; the unlocked-cashier check takes its
// own lock briefly and never across the server request.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_client.h"
#include "core/app_error.h"
#include "core/operation_catalog.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

// Meta keys of the cached panel description: the data of the last successful description
// answer as compact JSON text, and the business service it was fetched for.
inline constexpr std::string_view kPanelCacheKey = "panel_bootstrap_cache";
inline constexpr std::string_view kPanelCacheServiceKey = "panel_bootstrap_cache_service";
inline constexpr std::string_view kBusinessServiceKey = "business_service";

// What the three panel commands borrow from the application state.
struct PanelLink {
  Storage& storage;
  ApiClient& api;
  std::function<bool()> cashier_unlocked;  // whether a cashier has unlocked the register
};

// The picture of a form request; every member optional as the front end sends them.
struct PanelPicture {
  std::optional<std::string> base64;
  std::optional<std::string> name;
  std::optional<std::string> mime;
};

enum class ControlState : std::uint8_t { active, disabled, hidden };

// One operation's control as the panel shows it.
struct PanelControl {
  std::string key;
  ControlState state = ControlState::active;
  std::optional<std::string> reason;
  std::optional<std::string> permission;
};

PanelControl panel_control_from(OperationAvailability availability);
nlohmann::json write_control_state_json(ControlState state);
// {"key", "permission"?, "reason"?, "state"}: absent reason and permission are left out.
nlohmann::json write_panel_control_json(const PanelControl& control);

// The stored business service, trimmed. Absent, blank or not one safe path segment: AppError
// validation with the business-service text.
Result<std::string> load_business_service(Storage& storage);

// GET or POST (method upper-cased in its ASCII letters) to the panel path; GET drops the body.
Result<nlohmann::json> panel_mirror_request(ApiClient& api, std::string_view token,
                                            std::string_view service, std::string_view method,
                                            std::string_view path, nlohmann::json body);
// A multipart POST: one text part per member of an object body (in the body's order, nulls
// skipped, strings as they are, other values as compact JSON), then the picture part "image".
Result<nlohmann::json> api_panel_form(ApiClient& api, std::string_view token,
                                      std::string_view service, std::string_view path,
                                      nlohmann::ordered_json body, const PanelPicture& picture);

// The commands' operations. A missing body is JSON null.
Result<nlohmann::json> handle_panel_request(PanelLink& link, std::string_view method,
                                            std::string_view path, nlohmann::json body);
Result<nlohmann::json> handle_panel_form_request(PanelLink& link, std::string_view path,
                                                 nlohmann::ordered_json body,
                                                 const PanelPicture& picture);
Result<nlohmann::json> handle_panel_bootstrap(PanelLink& link);

// Adds "controls", "online" and "cached" to an object description; anything else unchanged.
Result<nlohmann::json> build_panel_bootstrap(nlohmann::json description,
                                             const DeviceSession& session, bool online);

AppError panel_cache_unreadable();

}  // namespace zelkor
