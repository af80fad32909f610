#include "service/panel_commands.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/api_texts.h"
#include "api/panel_path.h"
#include "core/json_text.h"
#include "core/operation_catalog.h"
#include "core/text.h"
#include "storage/connection.h"
#include "storage/session_store.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

// The guards shared by the three commands, in their order.
struct PanelGrant {
  DeviceSession session;
  std::string service;
};

Result<PanelGrant> run_guards(PanelLink& link) {
  std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(link.storage));
  if (!session) return fail(AppError::validation(std::string(kNoSessionText)));
  if (!link.cashier_unlocked || !link.cashier_unlocked()) return fail(AppError::unauthorized());
  std::string service = ZELKOR_TRY(load_business_service(link.storage));
  return PanelGrant{std::move(*session), std::move(service)};
}

std::vector<std::string> string_elements(const json* array) {
  std::vector<std::string> out;
  if (array == nullptr || !array->is_array()) return out;
  for (const json& element : *array) {
    if (element.is_string()) out.push_back(element.get<std::string>());
  }
  return out;
}

const json* member(const json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// Whose a stored description is: the business and the cashier whose token fetched it, since the
// description carries that cashier's permissions and the business's own settings.
std::string panel_cache_owner(const DeviceSession& session) {
  return std::to_string(session.business_id) + "/" + std::to_string(session.user_id);
}

// Keeps the description for use without a connection, with the business service, business and
// cashier it was fetched for, as one transaction, and only while the device session is still the
// sign-in that fetched it: an answer that arrives after a logout writes nothing. Failures are
// ignored: the copy stored before stays whole.
void store_panel_cache(Storage& storage, const PanelGrant& grant, const json& description) {
  auto text = write_json_text(description);
  if (!text) return;
  const std::string owner = panel_cache_owner(grant.session);
  static_cast<void>(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto transaction = ZELKOR_TRY(Transaction::begin(c));
    if (!ZELKOR_TRY(session_is_on(c, session_key(grant.session)))) return {};
    const std::pair<std::string_view, std::string_view> values[] = {
        {kPanelCacheKey, *text},
        {kPanelCacheServiceKey, grant.service},
        {kPanelCacheOwnerKey, owner}};
    ZELKOR_TRY_VOID(set_meta_values_on(c, values));
    return transaction.commit();
  }));
}

// The stored description of the granted service, business and cashier completed as offline;
// without one (or with one kept for another), `missing`.
Result<json> stored_panel_bootstrap(PanelLink& link, const PanelGrant& grant, AppError missing) {
  const std::optional<std::string> stored = ZELKOR_TRY(get_meta(link.storage, kPanelCacheKey));
  if (!stored) return fail(std::move(missing));
  const std::optional<std::string> stored_service =
      ZELKOR_TRY(get_meta(link.storage, kPanelCacheServiceKey));
  const std::optional<std::string> stored_owner =
      ZELKOR_TRY(get_meta(link.storage, kPanelCacheOwnerKey));
  // A description kept for another business service, business or cashier is never shown here; a
  // copy that names no owner (kept before owners were) is not known to be this one's.
  if (!stored_service || *stored_service != grant.service || !stored_owner ||
      *stored_owner != panel_cache_owner(grant.session)) {
    return fail(std::move(missing));
  }
  Result<json> cached = read_json_text(*stored);
  if (!cached) return fail(panel_cache_unreadable());
  return build_panel_bootstrap(std::move(*cached), grant.session, false);
}

}  // namespace

AppError panel_cache_unreadable() {
  return AppError::protocol(std::string(kPanelCacheUnreadableText));
}

Result<std::string> load_business_service(Storage& storage) {
  const std::optional<std::string> stored = ZELKOR_TRY(get_meta(storage, kBusinessServiceKey));
  if (!stored) return fail(no_business_service());
  std::string service = trimmed(*stored);
  if (!is_safe_path_segment(service)) return fail(no_business_service());
  return service;
}

Result<json> handle_panel_request(PanelLink& link, std::string_view method, std::string_view path,
                                  json body) {
  const PanelGrant grant = ZELKOR_TRY(run_guards(link));
  return panel_mirror_request(link.api, grant.session.token, grant.service, method, path,
                              std::move(body));
}

Result<json> handle_panel_form_request(PanelLink& link, std::string_view path,
                                       nlohmann::ordered_json body, const PanelPicture& picture) {
  const PanelGrant grant = ZELKOR_TRY(run_guards(link));
  return api_panel_form(link.api, grant.session.token, grant.service, path, std::move(body),
                        picture);
}

Result<json> handle_panel_bootstrap(PanelLink& link) {
  const PanelGrant grant = ZELKOR_TRY(run_guards(link));
  auto fetched = panel_description_request(link.api, grant.session.token, grant.service);
  if (fetched) {
    std::unique_lock<std::mutex> turn;
    if (link.writer_turn) turn = link.writer_turn();
    store_panel_cache(link.storage, grant, *fetched);
    return build_panel_bootstrap(std::move(*fetched), grant.session, true);
  }
  return stored_panel_bootstrap(link, grant, std::move(fetched.error()));
}

Result<json> handle_panel_stored_copy(PanelLink& link) {
  const PanelGrant grant = ZELKOR_TRY(run_guards(link));
  return stored_panel_bootstrap(link, grant,
                                AppError::validation(std::string(kPanelCacheMissingText)));
}

Result<json> build_panel_bootstrap(json description, const DeviceSession& session, bool online) {
  const json* offline = member(description, "offline");
  const std::vector<std::string> permissions = string_elements(member(description, "permissions"));
  const json* permit_allowlist = member(session.lease_json, "offline_allowlist");
  const json* permit_profile = member(session.lease_json, "offline_profile");
  std::vector<std::string> allowlist =
      string_elements(offline != nullptr ? member(*offline, "allowlist") : nullptr);
  if (allowlist.empty()) allowlist = string_elements(permit_allowlist);
  std::string profile;
  const json* given = offline != nullptr ? member(*offline, "profile") : nullptr;
  if (online && given != nullptr && given->is_string()) {
    profile = given->get<std::string>();
  } else if (permit_profile != nullptr && permit_profile->is_string()) {
    profile = permit_profile->get<std::string>();
  }
  if (!online) {
    // On the stored copy the register's own offline operations run under the stored permit,
    // whatever the description said when it was fetched: each of them is offered only when the
    // permit names it, so a control that the register would refuse is never shown as usable.
    std::erase_if(allowlist, [](const std::string& entry) {
      return offline_operation_from_name(entry).has_value();
    });
    for (std::string& entry : string_elements(permit_allowlist)) {
      if (offline_operation_from_name(entry)) allowlist.push_back(std::move(entry));
    }
  }
  if (!description.is_object()) return description;
  json controls = json::array();
  for (auto& availability : operation_availability(online, permissions, allowlist,
                                                   std::optional<std::string>(profile))) {
    controls.push_back(write_panel_control_json(panel_control_from(std::move(availability))));
  }
  description["controls"] = std::move(controls);
  description["online"] = online;
  description["cached"] = !online;
  return description;
}

}  // namespace zelkor
