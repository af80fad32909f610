// The test server's own answers, one per endpoint.
#include <charconv>
#include <utility>

#include "multipart_form.h"
#include "test_server.h"

namespace zelkor::test_support {
namespace {

using nlohmann::json;

// Turns each request the test server receives into its answer. answer refuses unknown endpoints,
// lets login through without a session, then maps the bearer token to a session and dispatches to
// one handler per endpoint. Each handler parses and checks the request body before taking mutex_,
// then reads or changes settings_, sessions_, domain_ or the panel state under it. Refusals go
// through refusal_answer and results through envelope_answer. Panel calls pass the domain's orders
// through shared_orders_ in both directions, so the panel and the sync routes see the same orders.
std::optional<std::string> string_member(const json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The request body as a JSON object, or the refusal to send.
Expected<json, HttpResponse> object_body(const HttpRequest& request) {
  // Parsing with exceptions off gives a discarded value instead of throwing, so malformed text
  // becomes a 400 here rather than an exception escaping the handler.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) {
    return fail(refusal_answer(400, "invalid_json", "request body is not JSON"));
  }
  // Valid JSON that is not an object, such as an array or a number, is refused too, so every
  // caller can use find and contains on the result.
  if (!body.is_object()) {
    return fail(refusal_answer(400, "invalid_body", "request body must be a JSON object"));
  }
  return body;
}

// The message names the refused method, e.g. "GET is not served here".
HttpResponse wrong_method(const HttpRequest& request) {
  return refusal_answer(405, "method_not_allowed", request.method + " is not served here");
}

// Both the catalog snapshot and every pull carry this summary, so the register gets the permit's
// profile, allowlist and limits with each full state it receives.
json offline_summary(const ServerSettings& settings) {
  return {{"profile", settings.permit.offline_profile},
          {"allowlist", settings.permit.offline_allowlist},
          {"limits",
           {{"max_invoice_lines", settings.permit.max_invoice_lines},
            {"max_daily_offline_amount", settings.permit.max_daily_offline_amount}}}};
}

// What a relayed panel request carried, echoed back for assertions.
json panel_echo(std::string_view relayed, const HttpRequest& request) {
  // body_size counts the raw bytes of the body, whatever the content type.
  json echo = {{"method", request.method},
               {"path", std::string(relayed)},
               {"target", request.target},
               {"body_size", request.body.size()}};
  const auto content_type = request.header("Content-Type");
  // A missing header becomes JSON null rather than an absent member, so assertions can always read
  // the key.
  echo["content_type"] = content_type ? json(*content_type) : json();
  // body stays null for multipart forms and for empty bodies.
  echo["body"] = nullptr;
  // Only a content type that yields a multipart boundary is read as a form; any other non-empty
  // body is tried as JSON below.
  if (const auto boundary = content_type ? multipart_boundary(*content_type) : std::nullopt) {
    auto parts = parse_multipart(request.body, *boundary);
    // A malformed form still gives an echo, with form_error in place of parts.
    if (!parts) {
      echo["form_error"] = parts.error();
      return echo;
    }
    json list = json::array();
    for (const auto& part : *parts) {
      // value holds the part's bytes as text and data_base64 the same bytes encoded, so binary
      // uploads can be compared exactly.
      json entry = {{"name", part.name},
                    {"size", part.data.size()},
                    {"value", part.data},
                    {"data_base64", base64_encode(part.data)}};
      entry["filename"] = part.filename ? json(*part.filename) : json();
      entry["content_type"] = part.content_type ? json(*part.content_type) : json();
      list.push_back(std::move(entry));
    }
    echo["parts"] = std::move(list);
  } else if (!request.body.empty()) {
    // Body text that is not JSON is echoed verbatim under body_text; JSON goes under body.
    json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded()) {
      echo["body_text"] = request.body;
    } else {
      echo["body"] = std::move(body);
    }
  }
  return echo;
}

}  // namespace

// The token is whatever follows "Bearer "; a missing header or another scheme gives an empty
// token. A known token yields its stored session. Otherwise, when require_token is off, a made-up
// session with that token, an empty device uuid and user id 0 is returned without being stored;
// when it is on, none is returned, which answer turns into a 401.
std::optional<DeviceSessionInfo> TestServer::session_for(const HttpRequest& request) const {
  const auto authorization = request.header("Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  std::string token;
  if (authorization && authorization->compare(0, kBearer.size(), kBearer) == 0) {
    token = authorization->substr(kBearer.size());
  }
  std::lock_guard lock(mutex_);
  if (const auto found = sessions_.find(token); found != sessions_.end()) return found->second;
  if (!settings_.require_token) return DeviceSessionInfo{token, "", 0};
  return std::nullopt;
}

// Callers must already hold mutex_. A fixed server_time_text wins over the clock, so tests can pin
// the reported time.
std::string TestServer::server_time_locked() const {
  if (settings_.server_time_text) return *settings_.server_time_text;
  return rfc3339_utc(unix_seconds(clock_.wall_now()));
}

HttpResponse TestServer::answer(Endpoint endpoint, std::string_view rest,
                                const HttpRequest& request) {
  // An unknown endpoint is refused before any method or token check.
  if (endpoint == Endpoint::unknown) {
    return refusal_answer(404, std::nullopt, "no such endpoint: " + request.target);
  }
  const bool post = request.method == "POST";
  // Login is the only route served without a session.
  if (endpoint == Endpoint::login) return post ? answer_login(request) : wrong_method(request);

  const auto session = session_for(request);
  if (!session) return refusal_answer(401, std::nullopt, "missing or unknown bearer token");

  switch (endpoint) {
    case Endpoint::catalog_snapshot: {
      if (request.method != "GET") return wrong_method(request);
      std::lock_guard lock(mutex_);
      json data = offline_summary(settings_);
      data["server_time"] = server_time_locked();
      data["menu"] = domain_.menu_json();
      // Orders and expenses are always empty in the snapshot; only the menu comes from the domain.
      data["orders"] = json::array();
      data["expenses"] = json::array();
      return envelope_answer(data);
    }
    case Endpoint::heartbeat: {
      if (!post) return wrong_method(request);
      std::lock_guard lock(mutex_);
      json data = {{"server_time", server_time_locked()}};
      if (settings_.min_app_version) data["min_app_version"] = *settings_.min_app_version;
      // The heartbeat carries a fresh permit only when heartbeat_offers_permit is set;
      // lease_refresh below always issues one.
      if (settings_.heartbeat_offers_permit) {
        data["lease"] = issue_permit_locked(session->device_uuid, session->user_id);
      }
      return envelope_answer(data);
    }
    case Endpoint::lease_refresh: {
      if (!post) return wrong_method(request);
      std::lock_guard lock(mutex_);
      return envelope_answer(
          {{"lease", issue_permit_locked(session->device_uuid, session->user_id)}});
    }
    // Push, pull and ack take mutex_ themselves, after checking the body.
    case Endpoint::sync_push:
      return post ? answer_push(request) : wrong_method(request);
    case Endpoint::sync_pull:
      return post ? answer_pull(request) : wrong_method(request);
    case Endpoint::sync_ack:
      return post ? answer_ack(*session, request) : wrong_method(request);
    case Endpoint::print_claim: {
      if (!post) return wrong_method(request);
      std::lock_guard lock(mutex_);
      const auto job = domain_.claim_print_job(session->device_uuid);
      json data = {{"job", nullptr}};
      // Having no job to claim is still a success, with data.job null.
      if (job) data["job"] = {{"id", job->id}, {"payload_base64", job->payload_base64}};
      return envelope_answer(data);
    }
    case Endpoint::print_complete:
      return post ? answer_print_complete(rest, request) : wrong_method(request);
    case Endpoint::panel_bootstrap:
    // Both panel routes check the method inside, since bootstrap allows only GET while other panel
    // paths allow GET and POST.
    case Endpoint::panel:
      return answer_panel(endpoint, rest, *session, request);
    case Endpoint::login:
    case Endpoint::unknown:
      break;
  }
  // Login and unknown endpoints have already returned above, so the break only completes the
  // switch.
  return refusal_answer(404, std::nullopt, "no such endpoint: " + request.target);
}

HttpResponse TestServer::answer_login(const HttpRequest& request) {
  auto body = object_body(request);
  if (!body) return body.error();
  const auto username = string_member(*body, "username");
  const auto password = string_member(*body, "password");
  const auto device_uuid = string_member(*body, "device_uuid");
  // An empty device_uuid is refused, but an empty username or password passes this check as long
  // as it is a text.
  if (!username || !password || !device_uuid || device_uuid->empty()) {
    return refusal_answer(422, "validation_error",
                          "username, password and device_uuid are required texts");
  }
  // An absent or null business_id accepts the configured business. A given one must be an integer
  // equal to settings_.business.id, so the text "7" is refused even when the id is 7.
  const json business_id = body->contains("business_id") ? (*body)["business_id"] : json();
  std::string token = new_token();

  std::lock_guard lock(mutex_);
  if (!business_id.is_null() && !(business_id.is_number_integer() &&
                                  business_id.get<std::int64_t>() == settings_.business.id)) {
    return refusal_answer(404, std::nullopt, "business not found");
  }
  const TestUser* user = nullptr;
  // The loop does not stop at the first match, so when two users share a username and password,
  // the later one in settings_.users logs in.
  for (const auto& candidate : settings_.users) {
    if (candidate.username == *username && candidate.password == *password) user = &candidate;
  }
  if (!user) return refusal_answer(401, std::nullopt, "wrong user name or password");

  // Each login adds a new token, and earlier tokens stay valid.
  sessions_[token] = DeviceSessionInfo{token, *device_uuid, user->id};
  json data = {
      {"token", token},
      {"offline_profile", settings_.permit.offline_profile},
      {"business", nullptr},
      {"device", {{"uuid", *device_uuid}, {"business_id", settings_.business.id}}},
      {"user", {{"id", user->id}, {"name", user->name}}},
      {"lease", issue_permit_locked(*device_uuid, user->id)},
  };
  // business stays null in the answer unless sent_at_login is set.
  if (settings_.business.sent_at_login) {
    data["business"] = {{"id", settings_.business.id},
                        {"name", settings_.business.name},
                        {"service", settings_.business.service}};
  }
  return envelope_answer(data);
}

HttpResponse TestServer::answer_push(const HttpRequest& request) {
  auto body = object_body(request);
  if (!body) return body.error();
  const auto operations = body->find("operations");
  if (operations == body->end() || !operations->is_array()) {
    return refusal_answer(400, "invalid_body", "\"operations\" must be an array");
  }
  std::lock_guard lock(mutex_);
  json results = json::array();
  for (const auto& operation : *operations) {
    // Every operation is recorded in pushed_, scripted ones included, before its result is chosen.
    pushed_.push_back(operation);
    const std::string uuid = string_member(operation, "client_uuid").value_or("");
    const std::string type = string_member(operation, "type").value_or("");
    // A scripted answer for this client_uuid and type is taken once and replaces the domain's
    // result. Missing members match as empty texts. With omit_result there is no entry at all, so
    // results can be shorter than operations.
    if (auto scripted = scripts_.take_operation(uuid, type)) {
      if (!scripted->omit_result) results.push_back(scripted->result_for(uuid));
      continue;
    }
    results.push_back(domain_.apply(operation));
  }
  return envelope_answer({{"results", std::move(results)}});
}

HttpResponse TestServer::answer_pull(const HttpRequest& request) {
  auto body = object_body(request);
  if (!body) return body.error();
  const auto cursor = string_member(*body, "cursor");
  if (!cursor) return refusal_answer(400, "invalid_body", "\"cursor\" must be a text");
  std::lock_guard lock(mutex_);
  // Pages are cut at pull_page_size, and a cursor the domain rejects becomes a 400 carrying the
  // domain's message.
  auto changes = domain_.pull(*cursor, settings_.pull_page_size);
  if (!changes) return refusal_answer(400, "invalid_cursor", changes.error());
  json data = offline_summary(settings_);
  data["server_time"] = server_time_locked();
  // update copies the page's members over the summary, so a page member with the same name
  // replaces the summary's value.
  data.update(*changes);
  return envelope_answer(data);
}

HttpResponse TestServer::answer_ack(const DeviceSessionInfo& session, const HttpRequest& request) {
  auto body = object_body(request);
  if (!body) return body.error();
  const auto cursor = string_member(*body, "cursor");
  if (!cursor) return refusal_answer(400, "invalid_body", "\"cursor\" must be a text");
  std::lock_guard lock(mutex_);
  // The cursor is recorded for the session's device, and the answer always confirms it, echoing
  // the cursor back.
  domain_.acknowledge(session.device_uuid, *cursor);
  return envelope_answer({{"acknowledged", true}, {"cursor", *cursor}});
}

HttpResponse TestServer::answer_print_complete(std::string_view rest, const HttpRequest& request) {
  constexpr std::string_view kJobs = "/print/jobs/";
  constexpr std::string_view kComplete = "/complete";
  // For rest "/print/jobs/42/complete" (23 characters), this takes substr(12, 23 - 12 - 9 = 2),
  // which is "42".
  const std::string_view id_text =
      rest.substr(kJobs.size(), rest.size() - kJobs.size() - kComplete.size());
  std::int64_t id = 0;
  const auto [ptr, ec] = std::from_chars(id_text.data(), id_text.data() + id_text.size(), id);
  // An id text that is empty or has trailing characters, such as "42x", gets the same 404 as an
  // unknown job, before the body is even read.
  if (ec != std::errc() || ptr != id_text.data() + id_text.size()) {
    return refusal_answer(404, "job_not_found", "no print job " + std::string(id_text));
  }
  auto body = object_body(request);
  if (!body) return body.error();
  const auto status = string_member(*body, "status");
  const auto error_member = body->find("error");
  // error must be present and be null or a text; leaving it out is refused just like giving a
  // number.
  if (!status || error_member == body->end() ||
      !(error_member->is_null() || error_member->is_string())) {
    return refusal_answer(400, "invalid_body", "\"status\" text and \"error\" text or null needed");
  }
  std::optional<std::string> error;
  if (error_member->is_string()) error = error_member->get<std::string>();
  std::lock_guard lock(mutex_);
  // A well-formed id that the domain does not know is also a 404.
  if (!domain_.complete_print_job(id, *status, error)) {
    return refusal_answer(404, "job_not_found", "no print job " + std::string(id_text));
  }
  return envelope_answer({{"id", id}, {"status", *status}});
}

HttpResponse TestServer::answer_panel(Endpoint endpoint, std::string_view rest,
                                      const DeviceSessionInfo& session,
                                      const HttpRequest& request) {
  constexpr std::string_view kPanel = "/panel/";
  // For rest "/panel/cafe/orders", after is "cafe/orders" and service is "cafe"; with no further
  // slash, the whole remainder is the service.
  const std::string_view after = rest.substr(kPanel.size());
  const std::size_t slash = after.find('/');
  const std::string_view service = after.substr(0, slash);
  // The relayed path as sent, query included: the raw target after the service segment.
  const std::size_t service_end = std::string(kApiPrefix).size() + kPanel.size() + service.size();
  const std::string_view relayed =
      std::string_view(request.target).substr(std::min(service_end, request.target.size()));

  {
    // The lock is scoped so that it is released before answer_panel_bootstrap, which takes mutex_
    // itself.
    std::lock_guard lock(mutex_);
    if (service != settings_.business.service) {
      return refusal_answer(404, std::nullopt, "unknown business service");
    }
  }
  if (endpoint == Endpoint::panel_bootstrap) {
    if (request.method != "GET") return wrong_method(request);
    return answer_panel_bootstrap(session);
  }
  if (request.method != "GET" && request.method != "POST") return wrong_method(request);
  // The relayed body is read before locking, as in the other handlers.
  const json body = relayed_panel_body(request);
  std::lock_guard lock(mutex_);
  // The server's backups of the business, under every variant: the status tells the day's
  // allowance, a snapshot spends one of it.
  const std::string_view path = rest.substr(kPanel.size() + service.size());
  if (path == "/backup/status" || path == "/backup/snapshot") {
    if (request.method != "POST") return wrong_method(request);
    // quota is a reference, so the decrement below persists in settings_ across requests.
    json& quota = settings_.backup_quota;
    if (path == "/backup/status") return envelope_answer({{"quota", quota}});
    // With unlimited not true, a missing remaining counts as 0. With remaining 1, the first
    // snapshot succeeds and leaves 0, and the next one gets a 429.
    if (quota.value("unlimited", false) != true) {
      const std::int64_t remaining = quota.value("remaining", std::int64_t{0});
      if (remaining <= 0)
        return refusal_answer(429, "backup_quota_exceeded", "no backups left today");
      quota["remaining"] = remaining - 1;
    }
    return envelope_answer(
        {{"snapshot", {{"created_at", server_time_locked()}}}, {"quota", quota}});
  }
  // The classic variant skips the panel model, so every path other than backups is echoed.
  if (panel_variant_ != PanelVariant::classic) {
    PanelCaller caller{settings_.business.id, session.user_id, "", server_time_locked()};
    for (const auto& user : settings_.users) {
      if (user.id == session.user_id) caller.user_name = user.name;
    }
    // The panel lists and changes the same orders the registers push and pull.
    shared_orders_.to_panel(domain_, panel_model_);
    if (auto reply = panel_model_.answer(path, body, caller)) {
      if (reply->refusal()) return refusal_answer(reply->status, reply->code, reply->message);
      shared_orders_.to_domain(domain_, panel_model_);
      return envelope_answer(reply->data);
    }
  }
  // Paths the model does not answer fall through to the echo.
  return envelope_answer(panel_echo(relayed, request));
}

HttpResponse TestServer::answer_panel_bootstrap(const DeviceSessionInfo& session) {
  std::lock_guard lock(mutex_);
  // A set panel_description overrides the variant entirely and does not advance panel_bootstraps_.
  if (!settings_.panel_description.is_null()) return envelope_answer(settings_.panel_description);
  PanelIdentity identity{settings_.business.id,
                         settings_.business.name,
                         session.user_id,
                         "",
                         settings_.permit.offline_allowlist,
                         settings_.permit.offline_profile};
  for (const auto& user : settings_.users) {
    if (user.id == session.user_id) identity.user_name = user.name;
  }
  const auto description = panel_description(panel_variant_, identity);
  const bool served_before = panel_variant_ == PanelVariant::stored_copy && panel_bootstraps_ > 0;
  // A variant with no description, such as none, gives a 503. stored_copy is served only on its
  // first successful bootstrap; the counter rises only on success.
  if (!description || served_before) {
    return refusal_answer(503, "panel_unavailable", "the panel is not available");
  }
  ++panel_bootstraps_;
  return envelope_answer(*description);
}

}  // namespace zelkor::test_support
