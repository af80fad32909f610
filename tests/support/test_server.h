// TestServer: a stand-in for the real server's HTTP/JSON API under "/api/v1/pos/" on an
// ephemeral 127.0.0.1 port, for tests in-process and for the zelkor-test-server program.
// It logs every request, issues tokens at login, signs offline permits with Ed25519 from a fixed
// test seed, keeps a small domain model (orders, menu, invoices, expenses, change log, print
// jobs) and can be scripted per endpoint and per pushed operation.
// Answers are envelopes {"success": true, "data": ...} or refusals {"success": false, "data":
// {"code"?, "message", ...}} with their HTTP status.
// Ownership: the server owns its listener, threads and records; the destructor stops it and
// joins every thread. Clock and RandomSource given in the options must outlive it.
// Thread contract: every public member is safe from any thread; requests are served on the
// listener's connection threads. One mutex guards all state; no I/O happens under it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/random.h"
#include "core/result.h"
#include "http_listener.h"
#include "http_message.h"
#include "panel_fixture.h"
#include "panel_model.h"
#include "permit_signer.h"
#include "server_domain.h"
#include "server_script.h"
#include "shared_orders.h"

namespace zelkor::test_support {

struct TestUser {
  std::string username;
  std::string password;
  std::int64_t id = 0;
  std::string name;
};

struct BusinessSettings {
  std::int64_t id = 42;
  std::string name = "Zelkor Test Cafe";
  std::string service = "cafe";
  bool sent_at_login = true;  // false: the login answer's "business" is null
};

struct ServerSettings {
  BusinessSettings business;
  // Two cashiers, so that a register can be handed from one to the other.
  std::vector<TestUser> users = {{"cashier", "secret", 7, "Test Cashier"},
                                 {"cashier2", "secret2", 8, "Second Cashier"}};
  PermitSettings permit;
  std::optional<std::string> min_app_version = std::string();  // none: member left out
  std::optional<std::string> server_time_text;                 // sent instead of the clock's time
  bool heartbeat_offers_permit = false;  // heartbeat answers carry a fresh permit
  bool require_token = true;             // refuse unknown bearer tokens with 401
  std::size_t pull_page_size = 100;      // changes per pull answer
  nlohmann::json panel_description;      // not null: served by every panel variant
  // The business's daily allowance of server backups, as POST /panel/{service}/backup/status
  // answers it under `quota`; each snapshot taken spends one while it is not unlimited.
  nlohmann::json backup_quota = {{"unlimited", false}, {"remaining", 3}, {"limit", 3}};
};

class TestServer;

// Routes answered ahead of the API (the program's control routes): an answer ends the request,
// which is then neither logged nor scripted; none passes it on to the API.
using FrontRoutes = std::function<std::optional<HttpReply>(TestServer&, const HttpRequest&)>;

struct TestServerOptions {
  std::uint16_t port = 0;  // 0: an ephemeral port
  bool seed_menu = false;  // start with a few menu items
  Ed25519Seed signing_seed = default_test_seed();
  const Clock* clock = nullptr;    // SystemClock when none
  RandomSource* random = nullptr;  // SystemRandom when none
  FrontRoutes front_routes;        // none by default
  // The panel description served and whether relayed panel requests reach the panel model
  // (every variant but classic) or are echoed (classic); see panel_fixture.h.
  PanelVariant panel = PanelVariant::classic;
};

struct RecordedRequest {
  std::uint64_t sequence = 0;  // 1, 2, ... in order of arrival
  Endpoint endpoint = Endpoint::unknown;
  HttpRequest request;  // method, raw target, headers and body bytes as sent
};

// A device signed in with a token.
struct DeviceSessionInfo {
  std::string token;
  std::string device_uuid;
  std::int64_t user_id = 0;
};

class TestServer {
 public:
  static constexpr std::string_view kApiPrefix = "/api/v1/pos";

  static Expected<std::unique_ptr<TestServer>, std::string> start(TestServerOptions options = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::uint16_t port() const;
  std::string base_url() const;  // "http://127.0.0.1:PORT"
  const std::string& public_key_base64() const { return signer_.public_key_base64(); }

  ServerSettings settings() const;
  void set_settings(ServerSettings settings);

  // A hang as the server process stopped and continued by a signal (SIGSTOP, SIGCONT) would
  // give: while hung, every API request (a path under kApiPrefix), on a connection new or
  // already open, is accepted and then left without an answer and not carried out, not even
  // logged, so its client's time-out runs out; one being carried out when the hang began keeps
  // its answer back. resume() lets every waiting request go on as if nothing had happened: it is
  // carried out and answered; a client that gave up meanwhile finds its connection closed, the
  // request carried out with its answer lost. Requests outside the API, the control routes
  // among them, are answered throughout, so a hung server can be resumed from another process.
  // The destructor cuts a hang short: waiting requests are closed unanswered.
  void hang();
  void resume();
  bool hung() const;
  // API requests waiting for resume() now.
  std::size_t held_requests() const;
  // Waits until `count` API requests wait for resume(); false when `limit` passes first.
  bool wait_for_held(std::size_t count, std::chrono::milliseconds limit) const;
  // Waits until every connection the server accepted has been served (answered or closed);
  // false when `limit` passes first.
  bool wait_until_idle(std::chrono::milliseconds limit) const;

  // A hold on one API path (after kApiPrefix, no query, as EndpointScript::at_path takes it):
  // from hold_path() on, a request to it arrives and is logged, then waits before it is carried
  // out, its client connected and unanswered, until release_path() (or release_paths(), for
  // every held path) lets it go on; the rest of the server answers throughout. Unlike a delay it
  // ends when the test says so, not after a time a slow machine may overrun. The destructor
  // closes the waiting requests unanswered.
  void hold_path(std::string path);
  // A hold on the next request to `path` only: that one waits as at hold_path() until
  // release_path() or release_paths(); the requests after it pass. Lets a test keep one thread's
  // call waiting while another thread's call to the same path goes through.
  void hold_next_at(std::string path);
  void release_path(const std::string& path);
  void release_paths();
  std::vector<std::string> held_paths() const;
  // The paths where a request held by hold_next_at waits and has not been released.
  std::vector<std::string> waiting_paths() const;
  // Requests waiting at the hold on `path` now.
  std::size_t held_at(const std::string& path) const;
  // Waits until `count` requests wait at the hold on `path`; false when `limit` passes first.
  bool wait_for_held_at(const std::string& path, std::size_t count,
                        std::chrono::milliseconds limit) const;

  // Scripts, used in the order added; see server_script.h.
  void script(EndpointScript script);
  void script(OperationScript script);
  void clear_scripts();

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests_to(Endpoint endpoint) const;
  void clear_requests();

  // A token for a device without a login round trip.
  std::string add_session(std::string device_uuid, std::int64_t user_id);
  void revoke_tokens();
  std::vector<DeviceSessionInfo> sessions() const;

  // A permit for a device as login and refresh issue it; advances the device's counter.
  nlohmann::json issue_permit(const std::string& device_uuid, std::int64_t user_id);
  // The counter of the last permit issued to the device, 0 when none.
  std::int64_t last_permit_counter(const std::string& device_uuid) const;

  // Server-side records.
  void put_menu_item(ServerMenuItem item);
  ServerOrder put_order(ServerOrder order);
  bool set_order_status(const std::string& client_uuid, const std::string& status, bool settled);
  std::int64_t queue_print_job(std::string payload_base64);
  std::vector<ServerOrder> orders() const;
  std::vector<ServerMenuItem> menu() const;
  std::vector<ServerDocument> documents() const;
  std::vector<PrintJob> print_jobs() const;
  std::vector<Acknowledgement> acknowledgements() const;
  // Every pushed operation as received, in order.
  std::vector<nlohmann::json> pushed_operations() const;

  // The panel fixture: the description variant (a change starts its bootstrap count anew) and
  // the panel model's records (see panel_model.h).
  PanelVariant panel_variant() const;
  void set_panel_variant(PanelVariant variant);
  nlohmann::json panel_state() const;
  std::optional<std::string> patch_panel_state(const nlohmann::json& patch);
  std::optional<std::string> append_panel_records(const nlohmann::json& lists);
  void reset_panel_model();

 private:
  explicit TestServer(const TestServerOptions& options);
  HttpReply handle(HttpRequest request);
  // The server's own answer to a request; defined in test_server_routes.cpp.
  HttpResponse answer(Endpoint endpoint, std::string_view rest, const HttpRequest& request);
  HttpResponse answer_login(const HttpRequest& request);
  HttpResponse answer_push(const HttpRequest& request);
  HttpResponse answer_pull(const HttpRequest& request);
  HttpResponse answer_ack(const DeviceSessionInfo& session, const HttpRequest& request);
  HttpResponse answer_print_complete(std::string_view rest, const HttpRequest& request);
  HttpResponse answer_panel(Endpoint endpoint, std::string_view rest,
                            const DeviceSessionInfo& session, const HttpRequest& request);
  HttpResponse answer_panel_bootstrap(const DeviceSessionInfo& session);
  std::optional<DeviceSessionInfo> session_for(const HttpRequest& request) const;
  std::string server_time_locked() const;
  nlohmann::json issue_permit_locked(const std::string& device_uuid, std::int64_t user_id);
  std::string new_token();
  // Waits while `path` is held; false when the server is stopping.
  bool pass_path_hold(const std::string& path);

  const Clock& clock_;
  RandomSource& random_;
  const PermitSigner signer_;
  const FrontRoutes front_routes_;
  std::unique_ptr<HttpListener> listener_;

  mutable std::mutex mutex_;
  ServerSettings settings_;                            // guarded by mutex_
  ScriptBook scripts_;                                 // guarded by mutex_
  std::vector<RecordedRequest> log_;                   // guarded by mutex_
  std::map<std::string, DeviceSessionInfo> sessions_;  // by token; guarded by mutex_
  std::map<std::string, std::int64_t> counters_;       // by device; guarded by mutex_
  ServerDomain domain_;                                // guarded by mutex_
  std::vector<nlohmann::json> pushed_;                 // guarded by mutex_
  PanelVariant panel_variant_;                         // guarded by mutex_
  int panel_bootstraps_ = 0;          // descriptions served under this variant; guarded by mutex_
  PanelModel panel_model_;            // guarded by mutex_
  SharedOrders shared_orders_;        // the domain's and the panel's orders as one; mutex_
  std::set<std::string> held_paths_;  // guarded by mutex_
  std::set<std::string> hold_next_;   // paths whose next request is held; mutex_
  // Paths whose held next request waits and has not been released yet; mutex_. A released
  // request leaves waiting_at_ only once its thread wakes, so that map lags a release.
  std::set<std::string> next_waiting_;
  // Releases so far of each path, and of all paths; a held next request waits for a change.
  std::map<std::string, std::uint64_t> path_releases_;  // mutex_
  std::uint64_t all_releases_ = 0;                      // mutex_
  std::map<std::string, std::size_t> waiting_at_;       // requests at each path's hold; mutex_
  bool closing_ = false;                                // the destructor has begun; mutex_
  // Signalled when a path is released, closing_ turns true or waiting_at_ changes.
  mutable std::condition_variable path_changed_;
};

// Classifies a request path: its endpoint and the part after "/api/v1/pos" (empty when the path
// lies outside it).
std::pair<Endpoint, std::string_view> classify_path(std::string_view path);

// {"success":true,"data":data} and the refusal {"success":false,"data":{...}} as HTTP answers.
HttpResponse envelope_answer(const nlohmann::json& data, int status = 200);
HttpResponse refusal_answer(int status, std::optional<std::string> code, std::string message,
                            const nlohmann::json& details = nlohmann::json::object());
// Compact JSON text, invalid UTF-8 replaced rather than thrown on.
std::string json_text(const nlohmann::json& value);

}  // namespace zelkor::test_support
