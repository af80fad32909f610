/*
 * Builds the server address for panel traffic and forwards the panel's requests to the server as a
 * JSON GET, a JSON POST or a multipart POST. It also turns operation availability into the panel's
 * control records and their JSON. panel_address is the common gate for the mirror and form
 * requests: the service must be one safe segment, and the path must pass sanitize_panel_path
 * before the two are joined. The form request flattens an ordered JSON body into text parts, adds
 * an optional decoded picture part, sends it through the API client and decodes the answer
 * envelope.
 */
#include "api/panel_relay.h"

#include <utility>
#include <vector>

#include "api/answer_decoding.h"
#include "api/api_texts.h"
#include "api/panel_path.h"
#include "core/json_text.h"
#include "core/text.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

// The trailing slash joins the service, and the checked path brings its own leading "/": service
// "shop1" with path "orders" gives "/api/v1/pos/panel/shop1/orders".
constexpr std::string_view kPanelRoot = "/api/v1/pos/panel/";

// "/api/v1/pos/panel/" + service + the checked path.
Result<std::string> panel_address(std::string_view service, std::string_view path) {
  // The service is checked first, so a bad service is refused with no_business_service whatever
  // the path is.
  if (!is_safe_path_segment(service)) return fail(no_business_service());
  const std::string checked = ZELKOR_TRY(sanitize_panel_path(path));
  return std::string(kPanelRoot) + std::string(service) + checked;
}

}  // namespace

AppError no_business_service() { return AppError::validation(std::string(kNoBusinessServiceText)); }

PanelControl panel_control_from(OperationAvailability availability) {
  PanelControl control;
  control.key = std::move(availability.name);
  // Maps allowed to active, blocked_offline to disabled and not_permitted to hidden.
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
  // Reached only for a value outside the three enumerators, which is then written as hidden.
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

Result<json> panel_mirror_request(ApiClient& api, std::string_view token, std::string_view service,
                                  std::string_view method, std::string_view path, json body) {
  // An address refusal returns before any request is made.
  const std::string address = ZELKOR_TRY(panel_address(service, path));
  // Only ASCII letters are raised, so "post" becomes "POST" and other bytes stay as they are.
  std::string upper(method);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "GET") return get_json(api, token, address);
  if (upper == "POST") return post_json(api, token, address, std::move(body));
  // Any other method, such as "put", is refused with its upper-cased name, "PUT", inside the
  // message.
  return fail(AppError::validation(std::string(kPanelMethodPrefix) + upper +
                                   std::string(kPanelMethodSuffix)));
}

Result<json> panel_description_request(ApiClient& api, std::string_view token,
                                       std::string_view service) {
  // The address is the panel root, the service and "/bootstrap" joined as given.
  return get_json(api, token, std::string(kPanelRoot) + std::string(service) + "/bootstrap");
}

Result<json> api_panel_form(ApiClient& api, std::string_view token, std::string_view service,
                            std::string_view path, nlohmann::ordered_json body,
                            const PanelPicture& picture) {
  std::string address = ZELKOR_TRY(panel_address(service, path));
  std::vector<FormPart> parts;
  // A body that is not an object (array, scalar or null) adds no text parts, so only the picture,
  // if any, is sent.
  if (body.is_object()) {
    // The non-const reference to the ordered object keeps the body's member order and lets each
    // value be moved out.
    for (auto& [name, value] : body.get_ref<nlohmann::ordered_json::object_t&>()) {
      // Null members send no part at all, rather than the text "null".
      if (value.is_null()) continue;
      FormPart part;
      part.name = name;
      if (value.is_string()) {
        // Strings go without JSON quotes: "abc" is sent as abc.
        part.data = std::move(value.get_ref<std::string&>());
      } else {
        // Other values are written as JSON text, so 3 becomes "3". Converting to nlohmann::json
        // stores nested object members in a sorted map, so they come out in key order.
        part.data = ZELKOR_TRY(write_json_text(json(std::move(value))));
      }
      parts.push_back(std::move(part));
    }
  }
  // An absent or empty picture adds no image part, even when a name or media type is given.
  if (picture.base64 && !picture.base64->empty()) {
    auto bytes = decode_picture_base64(*picture.base64);
    if (!bytes) {
      return fail(AppError::validation(std::string(kBadImageText)).with_detail(bytes.error()));
    }
    FormPart image;
    image.name = "image";
    image.data.assign(bytes->begin(), bytes->end());
    if (picture.name && !picture.name->empty()) image.file_name = *picture.name;
    if (picture.mime && !picture.mime->empty()) {
      // The media type is checked only when it is non-empty. A bad one refuses the whole request
      // before anything is sent.
      if (auto fault = media_type_fault(*picture.mime)) {
        return fail(AppError::validation(std::string(kBadImageTypeText)).with_detail(*fault));
      }
      image.media_type = *picture.mime;
    }
    parts.push_back(std::move(image));
  }
  HttpRequest request;
  request.method = HttpMethod::post;
  request.path = std::move(address);
  request.bearer_token = std::string(token);
  request.form = std::move(parts);
  // A transport failure returns here; otherwise decode_envelope interprets the answer.
  const HttpAnswer answer = ZELKOR_TRY(api.send(request));
  return decode_envelope(answer);
}

}  // namespace zelkor
