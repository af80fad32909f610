// The test server's panel fixture: the named panel descriptions it serves (a variant chosen by
// the test), and how a relayed panel request reads (its path after the business service, its
// body as one JSON object also for multipart forms).
//
//   classic        the description the in-process server always served: permission names in
//                  the operation style ("order.view"), so only the controls that need no
//                  permission are active; relayed requests are echoed, not modelled
//   none           no description: the bootstrap is refused, so a fresh register has no panel
//   all_active     every operation's permission, every accounting permission and sub-tab, an
//                  offline allowlist of every operation and the "universal_min" profile: online
//                  every control is active
//   settings_only  no permissions: every control that needs one is hidden
//   stored_copy    the all_active description for the first bootstrap, then refusals, so the
//                  register falls back to its stored copy
//   non_object     a description that is a JSON text, not an object
//
// Thread contract: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_message.h"

namespace zelkor::test_support {

enum class PanelVariant { classic, none, all_active, settings_only, stored_copy, non_object };

std::string_view panel_variant_name(PanelVariant variant);
std::optional<PanelVariant> panel_variant_from_name(std::string_view name);
std::vector<PanelVariant> panel_variants();

// What a description names besides its variant's permissions.
struct PanelIdentity {
  std::int64_t business_id = 0;
  std::string business_name;
  std::int64_t user_id = 0;
  std::string user_name;
  std::vector<std::string> offline_allowlist;  // the permit's, for the classic description
  std::string offline_profile;                 // the permit's, for the classic description
};

// Every permission name the all_active description grants, operations first, then accounting.
const std::vector<std::string>& all_panel_permissions();

// The description a variant serves; none for "none" (the bootstrap is refused). For
// "stored_copy" the description of its first bootstrap.
std::optional<nlohmann::json> panel_description(PanelVariant variant,
                                                const PanelIdentity& identity);

// The relayed part of a panel request target "/api/v1/pos/panel/<service>/...", query included;
// none for another target.
std::optional<std::string> relayed_panel_target(std::string_view target);
// The body of a relayed request as one JSON value: the JSON body as sent; for a multipart form
// an object of its text parts (each value a text) and its file parts ({filename, content_type,
// size, data_base64}); null for an empty body or one that is not JSON.
nlohmann::json relayed_panel_body(const HttpRequest& request);

}  // namespace zelkor::test_support
