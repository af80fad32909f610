// The panel relay's server calls: the management panel's requests go to the server's panel
// interface under "/api/v1/pos/panel/<business service>" after the path checks, so the front end
// never talks to the server itself; and the operation controls the panel description is given.
// The register's own guards and the offline copy of the description are the panel commands'
// (service/panel_commands.h).
// Thread contract: the calls use the API client given (one thread at a time); the rest is pure.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_client.h"
#include "core/app_error.h"
#include "core/operation_catalog.h"

namespace zelkor {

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

// The refusal of a business service that is absent, blank or not one safe path segment.
AppError no_business_service();

// GET or POST (method upper-cased in its ASCII letters) to the panel path; GET drops the body.
Result<nlohmann::json> panel_mirror_request(ApiClient& api, std::string_view token,
                                            std::string_view service, std::string_view method,
                                            std::string_view path, nlohmann::json body);
// GET of the panel description of the service ("<panel path>/bootstrap").
Result<nlohmann::json> panel_description_request(ApiClient& api, std::string_view token,
                                                 std::string_view service);
// A multipart POST: one text part per member of an object body (in the body's order, nulls
// skipped, strings as they are, other values as compact JSON), then the picture part "image".
Result<nlohmann::json> api_panel_form(ApiClient& api, std::string_view token,
                                      std::string_view service, std::string_view path,
                                      nlohmann::ordered_json body, const PanelPicture& picture);

}  // namespace zelkor
