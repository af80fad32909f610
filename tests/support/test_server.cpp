/*
 * Runs the HTTP test server. An HttpListener hands each request to handle, which logs it, may park
 * it behind a path hold, then answers through answer or follows the first matching EndpointScript.
 * One mutex_ guards the settings, scripts, log, sessions, permit counters, domain, panel model and
 * hold bookkeeping. path_changed_ is its condition variable, woken by every release and by each
 * change in the waiting counts. Destruction sets closing_ first, so parked requests wake and are
 * dropped before the listener stops.
 */
#include "test_server.h"

#include <utility>

namespace zelkor::test_support {

using nlohmann::json;

std::string json_text(const json& value) {
  // No indent, and replace as the error handler, so invalid UTF-8 in a string is replaced instead
  // of throwing.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

HttpResponse envelope_answer(const json& data, int status) {
  return HttpResponse{status, "application/json",
                      json_text(json{{"success", true}, {"data", data}})};
}

HttpResponse refusal_answer(int status, std::optional<std::string> code, std::string message,
                            const json& details) {
  // A details value that is not an object is discarded; code and message are written after it, so
  // they override members of the same name.
  json data = details.is_object() ? details : json::object();
  if (code) data["code"] = std::move(*code);
  data["message"] = std::move(message);
  return HttpResponse{status, "application/json",
                      json_text(json{{"success", false}, {"data", std::move(data)}})};
}

std::pair<Endpoint, std::string_view> classify_path(std::string_view path) {
  const std::string_view prefix = TestServer::kApiPrefix;
  // The prefix must be followed by '/', so a path equal to kApiPrefix is unknown with an empty
  // rest; start's hold predicate treats an empty rest as a non-API request.
  if (path.substr(0, prefix.size()) != prefix || path.size() == prefix.size() ||
      path[prefix.size()] != '/') {
    return {Endpoint::unknown, {}};
  }
  const std::string_view rest = path.substr(prefix.size());
  static const std::pair<std::string_view, Endpoint> kFixed[] = {
      {"/auth/login", Endpoint::login},
      {"/catalog/snapshot", Endpoint::catalog_snapshot},
      {"/devices/heartbeat", Endpoint::heartbeat},
      {"/sync/push", Endpoint::sync_push},
      {"/sync/pull", Endpoint::sync_pull},
      {"/sync/ack", Endpoint::sync_ack},
      {"/lease/refresh", Endpoint::lease_refresh},
      {"/print/jobs/claim", Endpoint::print_claim},
  };
  for (const auto& [fixed, endpoint] : kFixed) {
    if (rest == fixed) return {endpoint, rest};
  }
  constexpr std::string_view kJobs = "/print/jobs/";
  constexpr std::string_view kComplete = "/complete";
  // Needs at least one character between the parts: "/print/jobs/7/complete" has 22 characters,
  // more than 12 + 9, while "/print/jobs//complete" has 21 and stays unknown.
  if (rest.substr(0, kJobs.size()) == kJobs && rest.size() > kJobs.size() + kComplete.size() &&
      rest.substr(rest.size() - kComplete.size()) == kComplete) {
    return {Endpoint::print_complete, rest};
  }
  constexpr std::string_view kPanel = "/panel/";
  if (rest.substr(0, kPanel.size()) == kPanel) {
    const std::string_view after = rest.substr(kPanel.size());
    const std::size_t slash = after.find('/');
    // Only one segment before "/bootstrap" counts: "/panel/x/bootstrap" is panel_bootstrap, while
    // "/panel/x/a/bootstrap" and "/panel/x" are plain panel.
    if (slash != std::string_view::npos && after.substr(slash) == "/bootstrap") {
      return {Endpoint::panel_bootstrap, rest};
    }
    return {Endpoint::panel, rest};
  }
  // Unknown paths under the prefix keep their rest, so they are still logged, holdable and
  // scriptable like any API request.
  return {Endpoint::unknown, rest};
}

Expected<std::unique_ptr<TestServer>, std::string> TestServer::start(TestServerOptions options) {
  // The handler captures a raw pointer, and the destructor stops listener_ before the server's
  // members are destroyed.
  std::unique_ptr<TestServer> server(new TestServer(options));
  // A hang holds API requests only: everything else (the control routes) must keep answering,
  // or a hung server could never be resumed from another process.
  auto listener = HttpListener::start(
      options.port,
      [raw = server.get()](HttpRequest request) { return raw->handle(std::move(request)); },
      [](const HttpRequest& head) { return !classify_path(head.path()).second.empty(); });
  // On failure the unique_ptr frees the server, and its destructor finds no listener_ and skips
  // stop.
  if (!listener) return fail("test server could not listen: " + listener.error());
  server->listener_ = std::move(*listener);
  return server;
}

TestServer::TestServer(const TestServerOptions& options)
    : clock_(options.clock ? *options.clock : SystemClock::instance()),
      random_(options.random ? *options.random : SystemRandom::instance()),
      signer_(options.signing_seed),
      front_routes_(options.front_routes),
      panel_variant_(options.panel) {
  if (options.seed_menu) domain_.seed_menu();
}

// closing_ is set under the lock and waiters are notified after the lock is released, so every
// request parked in pass_path_hold wakes, gets false and is dropped.
TestServer::~TestServer() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  path_changed_.notify_all();
  if (listener_) listener_->stop();
}

std::uint16_t TestServer::port() const { return listener_->port(); }

std::string TestServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(listener_->port());
}

// Holds at the listener only requests that start's predicate marks as API requests, so control
// routes keep answering.
void TestServer::hang() { listener_->hold(); }

void TestServer::resume() { listener_->release(); }

bool TestServer::hung() const { return listener_->held(); }

std::size_t TestServer::held_requests() const { return listener_->waiting(); }

bool TestServer::wait_for_held(std::size_t count, std::chrono::milliseconds limit) const {
  return listener_->wait_for_waiting(count, limit);
}

bool TestServer::wait_until_idle(std::chrono::milliseconds limit) const {
  return listener_->wait_until_idle(limit);
}

void TestServer::hold_path(std::string path) {
  std::lock_guard lock(mutex_);
  held_paths_.insert(std::move(path));
}

// Parks only the next request at the path. The mark is consumed on arrival, but that request stays
// parked until release_path of that path or release_paths runs.
void TestServer::hold_next_at(std::string path) {
  std::lock_guard lock(mutex_);
  hold_next_.insert(std::move(path));
}

void TestServer::release_path(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    held_paths_.erase(path);
    hold_next_.erase(path);
    next_waiting_.erase(path);
    // These counters only grow; they let a request parked by hold_next_at see a release even
    // though its mark is already gone.
    ++path_releases_[path];
  }
  path_changed_.notify_all();
}

void TestServer::release_paths() {
  {
    std::lock_guard lock(mutex_);
    held_paths_.clear();
    hold_next_.clear();
    next_waiting_.clear();
    ++all_releases_;
  }
  path_changed_.notify_all();
}

std::vector<std::string> TestServer::held_paths() const {
  std::lock_guard lock(mutex_);
  return {held_paths_.begin(), held_paths_.end()};
}

std::vector<std::string> TestServer::waiting_paths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const std::string& path : next_waiting_) out.push_back(path);
  return out;
}

std::size_t TestServer::held_at(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = waiting_at_.find(path);
  return found == waiting_at_.end() ? 0 : found->second;
}

bool TestServer::wait_for_held_at(const std::string& path, std::size_t count,
                                  std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // Waits for exactly count, so a count of 0 waits for parked requests to leave.
  return path_changed_.wait_for(lock, limit, [&] {
    const auto found = waiting_at_.find(path);
    return (found == waiting_at_.end() ? 0 : found->second) == count;
  });
}

// Returns false only while closing, which makes handle drop the request.
bool TestServer::pass_path_hold(const std::string& path) {
  std::unique_lock lock(mutex_);
  // The one-shot mark is consumed here even when the server is closing.
  const bool next_held = hold_next_.erase(path) != 0;
  if ((next_held || held_paths_.count(path) != 0) && !closing_) {
    // Counters are read before waiting, and a next-held request resumes when either changes, e.g.
    // path_releases_ going from 3 to 4.
    const std::uint64_t path_seen = path_releases_[path];
    const std::uint64_t all_seen = all_releases_;
    ++waiting_at_[path];
    if (next_held) next_waiting_.insert(path);
    path_changed_.notify_all();
    path_changed_.wait(lock, [&] {
      if (closing_) return true;
      if (next_held) return path_releases_[path] != path_seen || all_releases_ != all_seen;
      // A request parked by hold_path resumes once the path leaves held_paths_, by whichever
      // release removed it.
      return held_paths_.count(path) == 0;
    });
    // Zero counts are erased, so the map lists only paths with parked requests.
    if (--waiting_at_[path] == 0) waiting_at_.erase(path);
    path_changed_.notify_all();
  }
  return !closing_;
}

ServerSettings TestServer::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void TestServer::set_settings(ServerSettings settings) {
  std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
}

void TestServer::script(EndpointScript script) {
  std::lock_guard lock(mutex_);
  scripts_.add(std::move(script));
}

void TestServer::script(OperationScript script) {
  std::lock_guard lock(mutex_);
  scripts_.add(std::move(script));
}

void TestServer::clear_scripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

std::vector<RecordedRequest> TestServer::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<RecordedRequest> TestServer::requests_to(Endpoint endpoint) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& entry : log_) {
    if (entry.endpoint == endpoint) out.push_back(entry);
  }
  return out;
}

void TestServer::clear_requests() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

std::string TestServer::new_token() { return "zt-" + new_uuid_v4(random_); }

std::string TestServer::add_session(std::string device_uuid, std::int64_t user_id) {
  std::string token = new_token();
  std::lock_guard lock(mutex_);
  sessions_[token] = DeviceSessionInfo{token, std::move(device_uuid), user_id};
  return token;
}

void TestServer::revoke_tokens() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
}

std::vector<DeviceSessionInfo> TestServer::sessions() const {
  std::lock_guard lock(mutex_);
  std::vector<DeviceSessionInfo> out;
  for (const auto& [token, session] : sessions_) out.push_back(session);
  return out;
}

json TestServer::issue_permit(const std::string& device_uuid, std::int64_t user_id) {
  std::lock_guard lock(mutex_);
  return issue_permit_locked(device_uuid, user_id);
}

// The caller must hold mutex_. Each permit raises the device's counter by one, starting at 1, and
// last_permit_counter reports that value; lease_id and nonce are fresh UUIDs.
json TestServer::issue_permit_locked(const std::string& device_uuid, std::int64_t user_id) {
  PermitIssue issue;
  issue.business_id = settings_.business.id;
  issue.device_id = device_uuid;
  issue.user_id = user_id;
  issue.counter = ++counters_[device_uuid];
  issue.now_unix = unix_seconds(clock_.wall_now());
  issue.lease_id = new_uuid_v4(random_);
  issue.nonce = new_uuid_v4(random_);
  return signer_.issue(settings_.permit, issue);
}

std::int64_t TestServer::last_permit_counter(const std::string& device_uuid) const {
  std::lock_guard lock(mutex_);
  const auto found = counters_.find(device_uuid);
  return found == counters_.end() ? 0 : found->second;
}

void TestServer::put_menu_item(ServerMenuItem item) {
  std::lock_guard lock(mutex_);
  domain_.put_menu_item(std::move(item));
}

ServerOrder TestServer::put_order(ServerOrder order) {
  std::lock_guard lock(mutex_);
  return domain_.put_order(std::move(order));
}

bool TestServer::set_order_status(const std::string& client_uuid, const std::string& status,
                                  bool settled) {
  std::lock_guard lock(mutex_);
  return domain_.set_order_status(client_uuid, status, settled);
}

std::int64_t TestServer::queue_print_job(std::string payload_base64) {
  std::lock_guard lock(mutex_);
  return domain_.queue_print_job(std::move(payload_base64));
}

std::vector<ServerOrder> TestServer::orders() const {
  std::lock_guard lock(mutex_);
  return domain_.orders();
}

std::vector<ServerMenuItem> TestServer::menu() const {
  std::lock_guard lock(mutex_);
  return domain_.menu();
}

std::vector<ServerDocument> TestServer::documents() const {
  std::lock_guard lock(mutex_);
  return domain_.documents();
}

std::vector<PrintJob> TestServer::print_jobs() const {
  std::lock_guard lock(mutex_);
  return domain_.print_jobs();
}

std::vector<Acknowledgement> TestServer::acknowledgements() const {
  std::lock_guard lock(mutex_);
  return domain_.acknowledgements();
}

std::vector<json> TestServer::pushed_operations() const {
  std::lock_guard lock(mutex_);
  return pushed_;
}

PanelVariant TestServer::panel_variant() const {
  std::lock_guard lock(mutex_);
  return panel_variant_;
}

void TestServer::set_panel_variant(PanelVariant variant) {
  std::lock_guard lock(mutex_);
  panel_variant_ = variant;
  panel_bootstraps_ = 0;
}

json TestServer::panel_state() const {
  std::lock_guard lock(mutex_);
  return panel_model_.state();
}

std::optional<std::string> TestServer::patch_panel_state(const json& patch) {
  std::lock_guard lock(mutex_);
  // Register versions reach the panel first, so the patch applies to current records. Only an
  // accepted patch is carried back to the domain as new order versions.
  shared_orders_.to_panel(domain_, panel_model_);
  auto refused = panel_model_.patch_state(patch);
  if (!refused) shared_orders_.to_domain(domain_, panel_model_);
  return refused;
}

std::optional<std::string> TestServer::append_panel_records(const json& lists) {
  std::lock_guard lock(mutex_);
  return panel_model_.append(lists);
}

void TestServer::reset_panel_model() {
  std::lock_guard lock(mutex_);
  panel_model_.reset();
  // Without forget, orders the panel had taken at their current version would be skipped and
  // missing from the fresh records.
  shared_orders_.forget();
  panel_bootstraps_ = 0;
}

HttpReply TestServer::handle(HttpRequest request) {
  // Front routes run first and without the lock, and a route that answers bypasses logging, holds
  // and scripts.
  if (front_routes_) {
    if (auto reply = front_routes_(*this, request)) return std::move(*reply);
  }
  const std::string path(request.path());
  const auto [endpoint, rest] = classify_path(path);
  {
    std::lock_guard lock(mutex_);
    // Sequence numbers start at 1 and restart after clear_requests. Logging comes before any hold,
    // so a parked request already shows in requests().
    log_.push_back(RecordedRequest{log_.size() + 1, endpoint, request});
  }
  HttpReply reply;
  // Holds are matched against rest, the part after the prefix, such as "/sync/push".
  if (!pass_path_hold(std::string(rest))) {
    reply.kind = HttpReply::Kind::drop;
    return reply;
  }
  std::optional<EndpointScript> script;
  {
    std::lock_guard lock(mutex_);
    // Taken after the hold, so a one-shot script goes to the first request released, not the first
    // that arrived.
    script = scripts_.take(endpoint, rest);
  }
  if (!script) {
    reply.response = answer(endpoint, rest, request);
    return reply;
  }
  // The delay is set for every action, drop and stream included.
  reply.delay = script->delay;
  switch (script->action) {
    case EndpointScript::Action::normal:
      reply.response = answer(endpoint, rest, request);
      break;
    case EndpointScript::Action::raw:
      reply.response = HttpResponse{script->status, script->content_type, script->body};
      break;
    case EndpointScript::Action::refuse:
      reply.response =
          refusal_answer(script->status, script->code, script->message, script->details);
      break;
    case EndpointScript::Action::drop:
      reply.kind = HttpReply::Kind::drop;
      break;
    case EndpointScript::Action::raw_after_apply:
      (void)answer(endpoint, rest, request);
      reply.response = HttpResponse{script->status, script->content_type, script->body};
      break;
    case EndpointScript::Action::drop_after_apply:
      (void)answer(endpoint, rest, request);
      reply.kind = HttpReply::Kind::drop;
      break;
    case EndpointScript::Action::huge:
      (void)answer(endpoint, rest, request);
      reply.kind = HttpReply::Kind::stream;
      reply.stream_size = script->huge_size;
      reply.stream_declared = script->huge_declared;
      break;
  }
  return reply;
}

}  // namespace zelkor::test_support
