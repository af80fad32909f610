#include "test_server_control.h"

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelkor::test_support {
namespace {

using nlohmann::json;

constexpr Endpoint kEndpoints[] = {
    Endpoint::login,          Endpoint::catalog_snapshot,
    Endpoint::heartbeat,      Endpoint::sync_push,
    Endpoint::sync_pull,      Endpoint::sync_ack,
    Endpoint::lease_refresh,  Endpoint::print_claim,
    Endpoint::print_complete, Endpoint::panel_bootstrap,
    Endpoint::panel,          Endpoint::unknown,
};

std::optional<Endpoint> endpoint_by_name(std::string_view name) {
  for (const Endpoint endpoint : kEndpoints) {
    if (endpoint_name(endpoint) == name) return endpoint;
  }
  return std::nullopt;
}

bool convert(const json& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.get<std::string>();
  return true;
}
bool convert(const json& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.get<bool>();
  return true;
}
bool convert(const json& value, std::int64_t& out) {
  if (!value.is_number_integer()) return false;
  out = value.get<std::int64_t>();
  return true;
}
bool convert(const json& value, std::uint64_t& out) {
  if (!value.is_number_unsigned()) return false;
  out = value.get<std::uint64_t>();
  return true;
}
bool convert(const json& value, int& out) {
  std::int64_t wide = 0;
  if (!convert(value, wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
  out = static_cast<int>(wide);
  return true;
}
bool convert(const json& value, std::vector<std::string>& out) {
  if (!value.is_array()) return false;
  std::vector<std::string> texts;
  for (const json& element : value) {
    if (!element.is_string()) return false;
    texts.push_back(element.get<std::string>());
  }
  out = std::move(texts);
  return true;
}
bool convert(const json& value, json& out) {
  out = value;
  return true;
}

// A request body read member by member. A member of the wrong type, or one that no reading
// asked for, fails the whole body: a misspelt name in a test is an error, never ignored.
class BodyReader {
 public:
  explicit BodyReader(json object) : object_(std::move(object)) {}

  // Keeps `out` as it is when the member is absent.
  template <class T>
  void take(std::string_view name, T& out) {
    if (const json* value = member(name); value && !convert(*value, out)) bad(name);
  }
  // Null clears `out`.
  template <class T>
  void take(std::string_view name, std::optional<T>& out) {
    const json* value = member(name);
    if (value == nullptr) return;
    if (value->is_null()) {
      out.reset();
      return;
    }
    T read{};
    if (!convert(*value, read)) return bad(name);
    out = std::move(read);
  }
  bool has(std::string_view name) const { return object_.contains(name); }
  // A member that is itself an object, read by its own reader.
  std::optional<BodyReader> nested(std::string_view name) {
    const json* value = member(name);
    if (value == nullptr) return std::nullopt;
    if (!value->is_object()) {
      bad(name);
      return std::nullopt;
    }
    return BodyReader(*value);
  }
  void fail_with(std::string text) {
    if (error_.empty()) error_ = std::move(text);
  }
  // The first failure, or a member nobody took.
  std::optional<std::string> error() const {
    if (!error_.empty()) return error_;
    for (const auto& [name, value] : object_.items()) {
      if (!taken_.contains(name)) return "unknown member \"" + name + "\"";
    }
    return std::nullopt;
  }

 private:
  const json* member(std::string_view name) {
    const auto found = object_.find(name);
    if (found == object_.end()) return nullptr;
    taken_.insert(std::string(name));
    return &*found;
  }
  void bad(std::string_view name) {
    fail_with("member \"" + std::string(name) + "\" has the wrong type");
  }

  json object_;
  std::set<std::string, std::less<>> taken_;
  std::string error_;
};

HttpReply reply(int status, const json& body) {
  HttpReply out;
  out.response = HttpResponse{status, "application/json", json_text(body)};
  return out;
}

HttpReply bad_request(std::string text) { return reply(400, json{{"error", std::move(text)}}); }

HttpReply read_script(TestServer& server, BodyReader body) {
  std::string endpoint_text;
  std::string action = "normal";
  std::int64_t delay_ms = 0;
  EndpointScript script;
  body.take("endpoint", endpoint_text);
  body.take("action", action);
  body.take("path", script.path);
  body.take("status", script.status);
  body.take("body", script.body);
  body.take("content_type", script.content_type);
  body.take("code", script.code);
  body.take("message", script.message);
  body.take("details", script.details);
  body.take("delay_ms", delay_ms);
  body.take("sticky", script.sticky);
  const auto endpoint = endpoint_by_name(endpoint_text);
  if (!endpoint) body.fail_with("unknown endpoint \"" + endpoint_text + "\"");
  static const std::pair<std::string_view, EndpointScript::Action> kActions[] = {
      {"normal", EndpointScript::Action::normal},
      {"respond", EndpointScript::Action::raw},
      {"refuse", EndpointScript::Action::refuse},
      {"drop", EndpointScript::Action::drop},
      {"lost_answer", EndpointScript::Action::drop_after_apply},
  };
  bool known_action = false;
  for (const auto& [name, value] : kActions) {
    if (name == action) {
      script.action = value;
      known_action = true;
    }
  }
  if (!known_action) body.fail_with("unknown action \"" + action + "\"");
  if (delay_ms < 0) body.fail_with("delay_ms must not be negative");
  if (script.status < 100 || script.status > 599) body.fail_with("status must be 100 to 599");
  if (!script.details.is_object()) body.fail_with("details must be an object");
  if (auto error = body.error()) return bad_request(*error);
  script.endpoint = *endpoint;
  script.delay = std::chrono::milliseconds(delay_ms);
  server.script(std::move(script));
  return reply(200, json{{"queued", "script"}});
}

HttpReply read_operation(TestServer& server, BodyReader body) {
  OperationScript script;
  body.take("client_uuid", script.client_uuid);
  body.take("type", script.type);
  body.take("status", script.status);
  body.take("message", script.message);
  body.take("conflict_type", script.conflict_type);
  body.take("server_id", script.server_id);
  body.take("server_version", script.server_version);
  body.take("omit_result", script.omit_result);
  body.take("raw_result", script.raw_result);
  body.take("sticky", script.sticky);
  if (auto error = body.error()) return bad_request(*error);
  server.script(std::move(script));
  return reply(200, json{{"queued", "operation"}});
}

json optional_text(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

json settings_json(const ServerSettings& s) {
  const PermitSettings& p = s.permit;
  return json{
      {"min_app_version", optional_text(s.min_app_version)},
      {"server_time", optional_text(s.server_time_text)},
      {"heartbeat_offers_permit", s.heartbeat_offers_permit},
      {"require_token", s.require_token},
      {"pull_page_size", s.pull_page_size},
      {"business_sent_at_login", s.business.sent_at_login},
      {"panel_description", s.panel_description},
      {"permit",
       {{"offline_profile", p.offline_profile},
        {"offline_allowlist", p.offline_allowlist},
        {"role", p.role},
        {"max_invoice_lines", p.max_invoice_lines},
        {"max_daily_offline_amount", p.max_daily_offline_amount},
        {"valid_for_seconds", p.valid_for_seconds},
        {"offline_for_seconds", p.offline_for_seconds},
        {"issued_at", optional_text(p.issued_at)},
        {"lease_expires_at", optional_text(p.lease_expires_at)},
        {"absolute_offline_until", optional_text(p.absolute_offline_until)},
        {"counter", p.counter ? json(*p.counter) : json(nullptr)},
        {"send_public_key", p.send_public_key}}},
  };
}

HttpReply change_settings(TestServer& server, BodyReader body) {
  ServerSettings s = server.settings();
  std::uint64_t page_size = s.pull_page_size;
  body.take("min_app_version", s.min_app_version);
  body.take("server_time", s.server_time_text);
  body.take("heartbeat_offers_permit", s.heartbeat_offers_permit);
  body.take("require_token", s.require_token);
  body.take("pull_page_size", page_size);
  body.take("business_sent_at_login", s.business.sent_at_login);
  body.take("panel_description", s.panel_description);
  if (auto permit = body.nested("permit")) {
    PermitSettings& p = s.permit;
    permit->take("offline_profile", p.offline_profile);
    permit->take("offline_allowlist", p.offline_allowlist);
    permit->take("role", p.role);
    permit->take("max_invoice_lines", p.max_invoice_lines);
    permit->take("max_daily_offline_amount", p.max_daily_offline_amount);
    permit->take("valid_for_seconds", p.valid_for_seconds);
    permit->take("offline_for_seconds", p.offline_for_seconds);
    permit->take("issued_at", p.issued_at);
    permit->take("lease_expires_at", p.lease_expires_at);
    permit->take("absolute_offline_until", p.absolute_offline_until);
    permit->take("counter", p.counter);
    permit->take("send_public_key", p.send_public_key);
    if (auto error = permit->error()) body.fail_with("permit: " + *error);
  }
  if (page_size == 0) body.fail_with("pull_page_size must be at least 1");
  if (auto error = body.error()) return bad_request(*error);
  s.pull_page_size = static_cast<std::size_t>(page_size);
  server.set_settings(s);
  return reply(200, settings_json(s));
}

// The value of `name=` in the request's query, none when absent.
std::optional<std::string> query_value(std::string_view target, std::string_view name) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

HttpReply request_log(TestServer& server, const HttpRequest& request) {
  std::vector<RecordedRequest> log;
  if (auto name = query_value(request.target, "endpoint")) {
    const auto endpoint = endpoint_by_name(*name);
    if (!endpoint) return bad_request("unknown endpoint \"" + *name + "\"");
    log = server.requests_to(*endpoint);
  } else {
    log = server.requests();
  }
  json out = json::array();
  for (const RecordedRequest& entry : log) {
    json headers = json::array();
    for (const auto& [name, value] : entry.request.headers) headers.push_back({name, value});
    out.push_back({{"sequence", entry.sequence},
                   {"endpoint", endpoint_name(entry.endpoint)},
                   {"method", entry.request.method},
                   {"target", entry.request.target},
                   {"headers", std::move(headers)},
                   {"body", entry.request.body}});
  }
  return reply(200, json{{"requests", std::move(out)}});
}

}  // namespace

std::optional<HttpReply> answer_control(TestServer& server, const HttpRequest& request) {
  const std::string_view path = request.path();
  if (path.substr(0, kControlPrefix.size()) != kControlPrefix) return std::nullopt;
  const std::string_view route = path.substr(kControlPrefix.size());
  const bool get = request.method == "GET";
  const bool post = request.method == "POST";

  std::optional<BodyReader> body;
  if (post) {
    json parsed = request.body.empty() ? json::object() : json::parse(request.body, nullptr, false);
    if (!parsed.is_object()) return bad_request("the body must be a JSON object");
    body.emplace(std::move(parsed));
  }

  if (route == "script" && post) return read_script(server, std::move(*body));
  if (route == "operation" && post) return read_operation(server, std::move(*body));
  if (route == "settings" && get) return reply(200, settings_json(server.settings()));
  if (route == "settings" && post) return change_settings(server, std::move(*body));
  if (route == "requests" && get) return request_log(server, request);
  if (route == "pushed" && get) return reply(200, json{{"operations", server.pushed_operations()}});
  if (route == "orders" && get) {
    json orders = json::array();
    for (const ServerOrder& order : server.orders()) orders.push_back(order.to_json());
    return reply(200, json{{"orders", std::move(orders)}});
  }
  if (route == "reset" && post) {
    if (auto error = body->error()) return bad_request(*error);
    server.clear_scripts();
    server.clear_requests();
    server.set_settings(ServerSettings{});
    return reply(200, json{{"reset", true}});
  }
  static constexpr std::string_view kRoutes[] = {"script", "operation", "settings", "requests",
                                                 "pushed", "orders",    "reset"};
  for (const std::string_view known : kRoutes) {
    if (route == known) return reply(405, json{{"error", "method not allowed"}});
  }
  return reply(404, json{{"error", "no control route " + std::string(path)}});
}

}  // namespace zelkor::test_support
