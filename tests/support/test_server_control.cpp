#include "test_server_control.h"

#include <chrono>
#include <cstdint>
#include <optional>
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
  // The reader as a member visitor (see visit_settings): reads the named member into the field.
  template <class T>
  void operator()(std::string_view name, T& out) {
    take(name, out);
  }
  // A member that is itself an object, read by its own reader through `visit`; its failure
  // fails this body.
  template <class Visit>
  void nested(std::string_view name, Visit&& visit) {
    const json* value = member(name);
    if (value == nullptr) return;
    if (!value->is_object()) return bad(name);
    BodyReader inner(*value);
    visit(inner);
    if (auto error = inner.error()) fail_with(std::string(name) + ": " + *error);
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

// Another writer's change of one order, as the server then holds it: the members of "payload"
// merged over the order's (a null removes one, as "items": null sends the order without its
// lines), "total" its new total; its version moves on and the change enters the log.
HttpReply change_order(TestServer& server, BodyReader body) {
  std::string uuid;
  json payload = json::object();
  std::optional<std::int64_t> total;
  body.take("client_uuid", uuid);
  body.take("payload", payload);
  body.take("total", total);
  if (auto error = body.error()) return bad_request(*error);
  if (!payload.is_object()) return bad_request("member \"payload\" has the wrong type");
  for (ServerOrder order : server.orders()) {
    if (order.client_uuid != uuid) continue;
    order.payload.merge_patch(payload);
    if (total) {
      order.total = *total;
      order.payload["total"] = *total;
    }
    return reply(200, server.put_order(std::move(order)).to_json());
  }
  return bad_request("no order " + uuid);
}

// A member visitor that writes each visited field into a JSON object under its name (an
// optional field as null when empty).
class JsonWriter {
 public:
  template <class T>
  void operator()(std::string_view name, const T& field) {
    out_[std::string(name)] = field;
  }
  template <class T>
  void operator()(std::string_view name, const std::optional<T>& field) {
    out_[std::string(name)] = field ? json(*field) : json(nullptr);
  }
  template <class Visit>
  void nested(std::string_view name, Visit&& visit) {
    JsonWriter inner;
    visit(inner);
    out_[std::string(name)] = std::move(inner.out_);
  }
  json take() { return std::move(out_); }

 private:
  json out_ = json::object();
};

// The members of each control body, one list per record, visited with the field each one
// names: a BodyReader reads a body into the record, a JsonWriter writes the record out.
struct ScriptDraft {
  std::string endpoint;
  std::string action = "normal";
  std::int64_t delay_ms = 0;
  EndpointScript script;
};

template <class Visitor>
void visit_script(ScriptDraft& d, Visitor& visit) {
  visit("endpoint", d.endpoint);
  visit("action", d.action);
  visit("path", d.script.path);
  visit("status", d.script.status);
  visit("body", d.script.body);
  visit("content_type", d.script.content_type);
  visit("code", d.script.code);
  visit("message", d.script.message);
  visit("details", d.script.details);
  visit("delay_ms", d.delay_ms);
  visit("sticky", d.script.sticky);
}

template <class Visitor>
void visit_operation(OperationScript& o, Visitor& visit) {
  visit("client_uuid", o.client_uuid);
  visit("type", o.type);
  visit("status", o.status);
  visit("message", o.message);
  visit("conflict_type", o.conflict_type);
  visit("server_id", o.server_id);
  visit("server_version", o.server_version);
  visit("omit_result", o.omit_result);
  visit("raw_result", o.raw_result);
  visit("sticky", o.sticky);
}

template <class Visitor>
void visit_permit(PermitSettings& p, Visitor& visit) {
  visit("offline_profile", p.offline_profile);
  visit("offline_allowlist", p.offline_allowlist);
  visit("role", p.role);
  visit("max_invoice_lines", p.max_invoice_lines);
  visit("max_daily_offline_amount", p.max_daily_offline_amount);
  visit("valid_for_seconds", p.valid_for_seconds);
  visit("offline_for_seconds", p.offline_for_seconds);
  visit("issued_at", p.issued_at);
  visit("lease_expires_at", p.lease_expires_at);
  visit("absolute_offline_until", p.absolute_offline_until);
  visit("counter", p.counter);
  visit("send_public_key", p.send_public_key);
}

template <class Visitor>
void visit_settings(ServerSettings& s, Visitor& visit) {
  visit("min_app_version", s.min_app_version);
  visit("server_time", s.server_time_text);
  visit("heartbeat_offers_permit", s.heartbeat_offers_permit);
  visit("require_token", s.require_token);
  visit("pull_page_size", s.pull_page_size);
  visit("business_sent_at_login", s.business.sent_at_login);
  visit("panel_description", s.panel_description);
  visit.nested("permit", [&](auto& inner) { visit_permit(s.permit, inner); });
}

HttpReply read_script(TestServer& server, BodyReader body) {
  ScriptDraft draft;
  visit_script(draft, body);
  EndpointScript& script = draft.script;
  const auto endpoint = endpoint_by_name(draft.endpoint);
  if (!endpoint) body.fail_with("unknown endpoint \"" + draft.endpoint + "\"");
  static const std::pair<std::string_view, EndpointScript::Action> kActions[] = {
      {"normal", EndpointScript::Action::normal},
      {"respond", EndpointScript::Action::raw},
      {"refuse", EndpointScript::Action::refuse},
      {"drop", EndpointScript::Action::drop},
      {"lost_answer", EndpointScript::Action::drop_after_apply},
      {"gateway_page", EndpointScript::Action::raw_after_apply},
      {"huge_answer", EndpointScript::Action::huge},
  };
  bool known_action = false;
  for (const auto& [name, value] : kActions) {
    if (name == draft.action) {
      script.action = value;
      known_action = true;
    }
  }
  if (!known_action) body.fail_with("unknown action \"" + draft.action + "\"");
  if (draft.delay_ms < 0) body.fail_with("delay_ms must not be negative");
  if (script.status < 100 || script.status > 599) body.fail_with("status must be 100 to 599");
  if (!script.details.is_object()) body.fail_with("details must be an object");
  if (auto error = body.error()) return bad_request(*error);
  script.endpoint = *endpoint;
  script.delay = std::chrono::milliseconds(draft.delay_ms);
  // Past the register's bound on an answer (32 MiB), declared in the head.
  if (script.action == EndpointScript::Action::huge) script.huge_size = 33u * 1024 * 1024;
  server.script(std::move(script));
  return reply(200, json{{"queued", "script"}});
}

HttpReply read_operation(TestServer& server, BodyReader body) {
  OperationScript script;
  visit_operation(script, body);
  if (auto error = body.error()) return bad_request(*error);
  server.script(std::move(script));
  return reply(200, json{{"queued", "operation"}});
}

json settings_json(ServerSettings s) {
  JsonWriter writer;
  visit_settings(s, writer);
  return writer.take();
}

HttpReply change_settings(TestServer& server, BodyReader body) {
  ServerSettings s = server.settings();
  visit_settings(s, body);
  if (s.pull_page_size == 0) body.fail_with("pull_page_size must be at least 1");
  if (auto error = body.error()) return bad_request(*error);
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
    json item = {{"sequence", entry.sequence},     {"endpoint", endpoint_name(entry.endpoint)},
                 {"method", entry.request.method}, {"target", entry.request.target},
                 {"headers", std::move(headers)},  {"body", entry.request.body}};
    // Relayed panel requests also give their path after the business service and their body
    // read as JSON (a multipart form as an object of its parts).
    if (auto relayed = relayed_panel_target(entry.request.target)) {
      item["path"] = std::move(*relayed);
      item["json"] = relayed_panel_body(entry.request);
    }
    out.push_back(std::move(item));
  }
  return reply(200, json{{"requests", std::move(out)}});
}

HttpReply panel_variant_route(TestServer& server, std::optional<BodyReader> body) {
  if (body) {
    std::string name;
    body->take("name", name);
    const auto variant = panel_variant_from_name(name);
    if (!variant) body->fail_with("unknown panel variant \"" + name + "\"");
    if (auto error = body->error()) return bad_request(*error);
    server.set_panel_variant(*variant);
  }
  return reply(200, json{{"name", panel_variant_name(server.panel_variant())}});
}

// A change of the panel model from a whole request body; the model's records after it.
HttpReply panel_change(TestServer& server, const HttpRequest& request,
                       std::optional<std::string> (TestServer::*change)(const json&)) {
  const json body = json::parse(request.body, nullptr, false);
  if (auto error = (server.*change)(body)) return bad_request(*error);
  return reply(200, server.panel_state());
}

HttpReply hang_state(const TestServer& server) {
  return reply(200, json{{"hung", server.hung()}, {"held", server.held_requests()}});
}

// Every held path, and every path a request waits at (a hold of its next request), with the
// requests waiting at it now.
HttpReply path_holds(const TestServer& server) {
  json held = json::object();
  for (const std::string& path : server.held_paths()) held[path] = server.held_at(path);
  for (const std::string& path : server.waiting_paths()) held[path] = server.held_at(path);
  return reply(200, json{{"held", std::move(held)}});
}

// Holds a path (`path` required; `next` true holds only the next request to it) or releases one
// (`path`) or all of them (no `path`).
HttpReply change_path_hold(TestServer& server, BodyReader body, bool hold) {
  std::optional<std::string> path;
  std::optional<bool> next;
  body.take("path", path);
  if (hold) body.take("next", next);
  if (hold && !path) body.fail_with("path is required");
  if (path && (path->empty() || path->front() != '/')) body.fail_with("path must begin with /");
  if (auto error = body.error()) return bad_request(*error);
  if (hold && next.value_or(false)) {
    server.hold_next_at(*path);
  } else if (hold) {
    server.hold_path(*path);
  } else if (path) {
    server.release_path(*path);
  } else {
    server.release_paths();
  }
  return path_holds(server);
}

}  // namespace

// Changes one menu item at the server as another device would, `times` times in a row (each a
// change of its own in the log, at a new version); the last change sets `price` (and the other
// members given), the ones before count up to it. Answers the item.
HttpReply change_menu_item(TestServer& server, BodyReader body) {
  std::int64_t id = 0;
  std::optional<std::int64_t> price;
  std::optional<bool> is_active;
  std::optional<std::string> name;
  int times = 1;
  body.take("id", id);
  body.take("price", price);
  body.take("is_active", is_active);
  body.take("name", name);
  body.take("times", times);
  if (auto error = body.error()) return bad_request(*error);
  if (times < 1) return bad_request("times must be at least 1");
  std::optional<ServerMenuItem> item;
  for (const ServerMenuItem& known : server.menu()) {
    if (known.id == id) item = known;
  }
  if (!item) return reply(404, json{{"error", "no menu item " + std::to_string(id)}});
  for (int i = times - 1; i >= 0; --i) {
    if (price) item->price = *price - i;
    if (is_active) item->is_active = *is_active;
    if (name) item->name = *name;
    server.put_menu_item(*item);
  }
  for (const ServerMenuItem& known : server.menu()) {
    if (known.id == id) return reply(200, known.to_json());
  }
  return reply(200, item->to_json());
}

std::optional<HttpReply> answer_control(TestServer& server, const HttpRequest& request) {
  // Served while the API hangs (see TestServer::hang): the hang holds API paths only.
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
  if (route == "orders" && post) return change_order(server, std::move(*body));
  if (route == "menu" && get) {
    json menu = json::array();
    for (const ServerMenuItem& item : server.menu()) menu.push_back(item.to_json());
    return reply(200, json{{"menu", std::move(menu)}});
  }
  if (route == "menu" && post) return change_menu_item(server, std::move(*body));
  if (route == "panel/variant" && (get || post))
    return panel_variant_route(server, std::move(body));
  if (route == "panel/state" && get) return reply(200, server.panel_state());
  if (route == "panel/state" && post) {
    return panel_change(server, request, &TestServer::patch_panel_state);
  }
  if (route == "panel/append" && post) {
    return panel_change(server, request, &TestServer::append_panel_records);
  }
  if (route == "panel/reset" && post) {
    if (auto error = body->error()) return bad_request(*error);
    server.reset_panel_model();
    return reply(200, server.panel_state());
  }
  if (route == "hang" && get) return hang_state(server);
  if ((route == "hang" || route == "resume") && post) {
    if (auto error = body->error()) return bad_request(*error);
    if (route == "hang") {
      server.hang();
    } else {
      server.resume();
    }
    return hang_state(server);
  }
  if (route == "hold" && get) return path_holds(server);
  if (route == "hold" && post) return change_path_hold(server, std::move(*body), true);
  if (route == "release" && post) return change_path_hold(server, std::move(*body), false);
  if (route == "reset" && post) {
    if (auto error = body->error()) return bad_request(*error);
    server.clear_scripts();
    server.clear_requests();
    server.set_settings(ServerSettings{});
    server.resume();
    server.release_paths();
    return reply(200, json{{"reset", true}});
  }
  static constexpr std::string_view kRoutes[] = {
      "script", "operation", "settings",      "requests",    "pushed",       "orders",
      "menu",   "reset",     "panel/variant", "panel/state", "panel/append", "panel/reset",
      "hang",   "resume",    "hold",          "release"};
  for (const std::string_view known : kRoutes) {
    if (route == known) return reply(405, json{{"error", "method not allowed"}});
  }
  return reply(404, json{{"error", "no control route " + std::string(path)}});
}

}  // namespace zelkor::test_support
