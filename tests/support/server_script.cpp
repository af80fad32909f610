/*
 * Builds the scripts the test server consults and picks one per request. Each static maker sets an
 * endpoint, an action and only the fields that action reads, and leaves the header's defaults for
 * the rest. at_path, after and always then refine a made script in a chain. ScriptBook::take and
 * take_operation scan their queues front to back, so an earlier script wins, and they remove the
 * match unless it is sticky.
 */
#include "server_script.h"

#include <utility>

namespace zelkor::test_support {

std::string_view endpoint_name(Endpoint endpoint) {
  switch (endpoint) {
    case Endpoint::login:
      return "login";
    case Endpoint::catalog_snapshot:
      return "catalog_snapshot";
    case Endpoint::heartbeat:
      return "heartbeat";
    case Endpoint::sync_push:
      return "sync_push";
    case Endpoint::sync_pull:
      return "sync_pull";
    case Endpoint::sync_ack:
      return "sync_ack";
    case Endpoint::lease_refresh:
      return "lease_refresh";
    case Endpoint::print_claim:
      return "print_claim";
    case Endpoint::print_complete:
      return "print_complete";
    case Endpoint::panel_bootstrap:
      return "panel_bootstrap";
    case Endpoint::panel:
      return "panel";
    case Endpoint::unknown:
      return "unknown";
  }
  // Reached only for a value outside the enumerators, e.g. one cast from an integer, since every
  // named case returns above.
  return "unknown";
}

EndpointScript EndpointScript::respond(Endpoint endpoint, int status, std::string body) {
  EndpointScript script;
  script.endpoint = endpoint;
  script.action = Action::raw;
  script.status = status;
  script.body = std::move(body);
  return script;
}

EndpointScript EndpointScript::refusal(Endpoint endpoint, int status,
                                       std::optional<std::string> code, std::string message,
                                       nlohmann::json details) {
  EndpointScript script;
  script.endpoint = endpoint;
  script.action = Action::refuse;
  script.status = status;
  script.code = std::move(code);
  script.message = std::move(message);
  script.details = std::move(details);
  return script;
}

EndpointScript EndpointScript::dropped(Endpoint endpoint) {
  EndpointScript script;
  script.endpoint = endpoint;
  script.action = Action::drop;
  return script;
}

EndpointScript EndpointScript::lost_answer(Endpoint endpoint) {
  EndpointScript script;
  script.endpoint = endpoint;
  script.action = Action::drop_after_apply;
  return script;
}

EndpointScript EndpointScript::huge_answer(Endpoint endpoint, std::uint64_t size, bool declared) {
  EndpointScript script;
  script.endpoint = endpoint;
  script.action = Action::huge;
  script.huge_size = size;
  script.huge_declared = declared;
  return script;
}

// Keeps Action::normal so the server still gives its own answer, only later by the delay.
EndpointScript EndpointScript::delayed(Endpoint endpoint, std::chrono::milliseconds delay) {
  EndpointScript script;
  script.endpoint = endpoint;
  script.action = Action::normal;
  script.delay = delay;
  return script;
}

EndpointScript& EndpointScript::at_path(std::string exact_path) {
  path = std::move(exact_path);
  return *this;
}

EndpointScript& EndpointScript::after(std::chrono::milliseconds wait) {
  delay = wait;
  return *this;
}

// A sticky script is copied out by ScriptBook::take but never erased, so it answers every matching
// request until clear.
EndpointScript& EndpointScript::always() {
  sticky = true;
  return *this;
}

// An unset filter matches anything, so a script with neither client_uuid nor type matches every
// operation.
bool OperationScript::matches(std::string_view uuid, std::string_view op_type) const {
  if (client_uuid && *client_uuid != uuid) return false;
  if (type && *type != op_type) return false;
  return true;
}

nlohmann::json OperationScript::result_for(const std::string& uuid) const {
  // A given raw_result wins outright, and status, message and the other fields are then ignored.
  if (raw_result) return *raw_result;
  nlohmann::json result = {{"client_uuid", uuid}, {"status", status}};
  if (message) result["message"] = *message;
  // Example: conflict_type "stale" adds {"conflict":{"type":"stale"}} beside client_uuid and
  // status.
  if (conflict_type) result["conflict"] = {{"type", *conflict_type}};
  if (server_id) result["server_id"] = *server_id;
  if (server_version) result["server_version"] = *server_version;
  return result;
}

void ScriptBook::clear() {
  endpoint_scripts_.clear();
  operation_scripts_.clear();
}

std::optional<EndpointScript> ScriptBook::take(Endpoint endpoint, std::string_view path) {
  for (auto it = endpoint_scripts_.begin(); it != endpoint_scripts_.end(); ++it) {
    // A script without a path matches any path of its endpoint; with one, the request's rest must
    // equal it exactly.
    if (it->endpoint != endpoint || (it->path && *it->path != path)) continue;
    // Copied before the erase because erasing invalidates it; the return right after keeps the
    // loop from using the dead iterator.
    EndpointScript found = *it;
    if (!it->sticky) endpoint_scripts_.erase(it);
    return found;
  }
  return std::nullopt;
}

std::optional<OperationScript> ScriptBook::take_operation(std::string_view uuid,
                                                          std::string_view type) {
  for (auto it = operation_scripts_.begin(); it != operation_scripts_.end(); ++it) {
    if (!it->matches(uuid, type)) continue;
    OperationScript found = *it;
    if (!it->sticky) operation_scripts_.erase(it);
    return found;
  }
  return std::nullopt;
}

}  // namespace zelkor::test_support
