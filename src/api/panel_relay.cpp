#include "api/panel_relay.h"

#include <utility>
#include <vector>

#include "api/answer_decoding.h"
#include "api/api_texts.h"
#include "api/panel_path.h"
#include "core/text.h"
#include "storage/session_store.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

constexpr std::string_view kPanelRoot = "/api/v1/pos/panel/";

AppError no_business_service() { return AppError::validation(std::string(kNoBusinessServiceText)); }

// The guards shared by the three commands, in their order.
struct PanelGrant {
  DeviceSession session;
  std::string service;
};

Result<PanelGrant> run_guards(PanelLink& link) {
  auto session = load_device_session(link.storage);
  if (!session) return fail(std::move(session.error()));
  if (!*session) return fail(AppError::validation(std::string(kNoSessionText)));
  if (!link.cashier_unlocked || !link.cashier_unlocked()) return fail(AppError::unauthorized());
  auto service = load_business_service(link.storage);
  if (!service) return fail(std::move(service.error()));
  return PanelGrant{std::move(**session), std::move(*service)};
}

// "/api/v1/pos/panel/" + service + the checked path.
Result<std::string> panel_address(std::string_view service, std::string_view path) {
  if (!is_safe_path_segment(service)) return fail(no_business_service());
  auto checked = sanitize_panel_path(path);
  if (!checked) return fail(std::move(checked.error()));
  return std::string(kPanelRoot) + std::string(service) + *checked;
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

// Keeps the description of this service for use without a connection. Failures are ignored:
// the service key is blanked first, so a half-finished write never pairs one service's
// description with another service.
void store_panel_cache(Storage& storage, std::string_view service, const json& description) {
  auto text = write_compact_json(description);
  if (!text) return;
  if (!set_meta(storage, kPanelCacheServiceKey, "")) return;
  if (!set_meta(storage, kPanelCacheKey, *text)) return;
  static_cast<void>(set_meta(storage, kPanelCacheServiceKey, service));
}

}  // namespace

AppError panel_cache_unreadable() {
  return AppError::protocol(std::string(kPanelCacheUnreadableText));
}

PanelControl panel_control_from(OperationAvailability availability) {
  PanelControl control;
  control.key = std::move(availability.name);
  switch (availability.state) {
    case AvailabilityState::allowed:
      control.state = ControlState::active;
      break;
    case AvailabilityState::blocked_offline:
      control.state = ControlState::disabled;
      break;
    case AvailabilityState::not_permitted:
      control.state = ControlState::hidden;
      break;
  }
  control.reason = std::move(availability.reason);
  control.permission = std::move(availability.permission);
  return control;
}

json write_control_state_json(ControlState state) {
  switch (state) {
    case ControlState::active:
      return "active";
    case ControlState::disabled:
      return "disabled";
    case ControlState::hidden:
      return "hidden";
  }
  return "hidden";
}

json write_panel_control_json(const PanelControl& control) {
  json out = json::object();
  out["key"] = control.key;
  out["state"] = write_control_state_json(control.state);
  if (control.reason) out["reason"] = *control.reason;
  if (control.permission) out["permission"] = *control.permission;
  return out;
}

Result<std::string> load_business_service(Storage& storage) {
  auto stored = get_meta(storage, kBusinessServiceKey);
  if (!stored) return fail(std::move(stored.error()));
  if (!*stored) return fail(no_business_service());
  std::string service = trimmed(**stored);
  if (!is_safe_path_segment(service)) return fail(no_business_service());
  return service;
}

Result<json> panel_mirror_request(ApiClient& api, std::string_view token, std::string_view service,
                                  std::string_view method, std::string_view path, json body) {
  auto address = panel_address(service, path);
  if (!address) return fail(std::move(address.error()));
  std::string upper(method);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "GET") return get_json(api, token, *address);
  if (upper == "POST") return post_json(api, token, *address, std::move(body));
  return fail(AppError::validation(std::string(kPanelMethodPrefix) + upper +
                                   std::string(kPanelMethodSuffix)));
}

Result<json> api_panel_form(ApiClient& api, std::string_view token, std::string_view service,
                            std::string_view path, nlohmann::ordered_json body,
                            const PanelPicture& picture) {
  auto address = panel_address(service, path);
  if (!address) return fail(std::move(address.error()));
  std::vector<FormPart> parts;
  if (body.is_object()) {
    for (auto& [name, value] : body.get_ref<nlohmann::ordered_json::object_t&>()) {
      if (value.is_null()) continue;
      FormPart part;
      part.name = name;
      if (value.is_string()) {
        part.data = std::move(value.get_ref<std::string&>());
      } else {
        auto text = compact_json_text(json(std::move(value)));
        if (!text) return fail(std::move(text.error()));
        part.data = std::move(*text);
      }
      parts.push_back(std::move(part));
    }
  }
  if (picture.base64 && !picture.base64->empty()) {
    auto bytes = decode_picture_base64(*picture.base64);
    if (!bytes) return fail(AppError::validation(std::string(kBadImagePrefix) + bytes.error()));
    FormPart image;
    image.name = "image";
    image.data.assign(bytes->begin(), bytes->end());
    if (picture.name && !picture.name->empty()) image.file_name = *picture.name;
    if (picture.mime && !picture.mime->empty()) {
      if (auto fault = media_type_fault(*picture.mime)) {
        return fail(AppError::validation(std::string(kBadImageTypePrefix) + *fault));
      }
      image.media_type = *picture.mime;
    }
    parts.push_back(std::move(image));
  }
  HttpRequest request;
  request.method = HttpMethod::post;
  request.path = std::move(*address);
  request.bearer_token = std::string(token);
  request.form = std::move(parts);
  auto answer = api.send(request);
  if (!answer) return fail(std::move(answer.error()));
  return decode_envelope(*answer);
}

Result<json> handle_panel_request(PanelLink& link, std::string_view method, std::string_view path,
                                  json body) {
  auto grant = run_guards(link);
  if (!grant) return fail(std::move(grant.error()));
  return panel_mirror_request(link.api, grant->session.token, grant->service, method, path,
                              std::move(body));
}

Result<json> handle_panel_form_request(PanelLink& link, std::string_view path,
                                       nlohmann::ordered_json body, const PanelPicture& picture) {
  auto grant = run_guards(link);
  if (!grant) return fail(std::move(grant.error()));
  return api_panel_form(link.api, grant->session.token, grant->service, path, std::move(body),
                        picture);
}

Result<json> handle_panel_bootstrap(PanelLink& link) {
  auto grant = run_guards(link);
  if (!grant) return fail(std::move(grant.error()));
  const std::string address = std::string(kPanelRoot) + grant->service + "/bootstrap";
  auto fetched = get_json(link.api, grant->session.token, address);
  if (fetched) {
    store_panel_cache(link.storage, grant->service, *fetched);
    return build_panel_bootstrap(std::move(*fetched), grant->session, true);
  }
  auto stored = get_meta(link.storage, kPanelCacheKey);
  if (!stored) return fail(std::move(stored.error()));
  if (!*stored) return fail(std::move(fetched.error()));
  auto stored_service = get_meta(link.storage, kPanelCacheServiceKey);
  if (!stored_service) return fail(std::move(stored_service.error()));
  // A description kept for another business service is never shown for this one.
  if (!*stored_service || **stored_service != grant->service) {
    return fail(std::move(fetched.error()));
  }
  json cached = json::parse(**stored, nullptr, false);
  if (cached.is_discarded()) return fail(panel_cache_unreadable());
  return build_panel_bootstrap(std::move(cached), grant->session, false);
}

Result<json> build_panel_bootstrap(json description, const DeviceSession& session, bool online) {
  const json* offline = member(description, "offline");
  const std::vector<std::string> permissions = string_elements(member(description, "permissions"));
  std::vector<std::string> allowlist =
      string_elements(offline != nullptr ? member(*offline, "allowlist") : nullptr);
  if (allowlist.empty()) {
    allowlist = string_elements(member(session.lease_json, "offline_allowlist"));
  }
  std::string profile;
  const json* given = offline != nullptr ? member(*offline, "profile") : nullptr;
  const json* stored = member(session.lease_json, "offline_profile");
  if (given != nullptr && given->is_string()) {
    profile = given->get<std::string>();
  } else if (stored != nullptr && stored->is_string()) {
    profile = stored->get<std::string>();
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
