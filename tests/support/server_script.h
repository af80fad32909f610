// Scripted answers of the test server: per endpoint (a given HTTP status and raw body, a refusal
// with code and details, a dropped connection, a delay) and per pushed operation (any status
// text, a missing result, a result object given whole). A script is used once or stays (sticky)
// until the scripts are cleared. ScriptBook holds the queued scripts and picks the one that
// applies; it has no lock of its own: its owner guards it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor::test_support {

// The server's endpoints, all under "/api/v1/pos".
enum class Endpoint {
  login,             // POST /auth/login
  catalog_snapshot,  // GET  /catalog/snapshot
  heartbeat,         // POST /devices/heartbeat
  sync_push,         // POST /sync/push
  sync_pull,         // POST /sync/pull
  sync_ack,          // POST /sync/ack
  lease_refresh,     // POST /lease/refresh
  print_claim,       // POST /print/jobs/claim
  print_complete,    // POST /print/jobs/{id}/complete
  panel_bootstrap,   // GET  /panel/{service}/bootstrap
  panel,             // GET or POST /panel/{service}/{path}, JSON or multipart
  unknown,           // anything else
};

std::string_view endpoint_name(Endpoint endpoint);

// What an endpoint script does with a matching request.
struct EndpointScript {
  enum class Action {
    normal,  // the server's own answer (useful with a delay)
    raw,     // `status` with `body` sent byte for byte
    refuse,  // `status` with {"success":false,"data":{code?, message, ...details}}
    drop,    // close the connection without an answer; nothing is carried out
    // carry the request out as usual, then close without an answer (the answer "got lost")
    drop_after_apply,
    // carry the request out as usual, then answer `status` with `body` byte for byte instead of
    // the server's own answer (a gateway's page that lost it)
    raw_after_apply,
    // carry the request out as usual, then answer 200 with a success envelope whose data is one
    // text, `huge_size` bytes in all, made while it is sent (never held whole); with
    // `huge_declared` false the body has no Content-Length and ends where the connection does
    huge,
  };
  Endpoint endpoint = Endpoint::unknown;
  // When set, only requests whose path (after "/api/v1/pos", without the query) equals it.
  std::optional<std::string> path;
  Action action = Action::normal;
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::optional<std::string> code;  // refuse: the "code" member, left out when none
  std::string message = "refused by test script";
  nlohmann::json details = nlohmann::json::object();  // refuse: further members of data
  std::chrono::milliseconds delay{0};
  bool sticky = false;
  std::uint64_t huge_size = 0;  // huge: the body's length in bytes
  bool huge_declared = true;    // huge: whether the head declares that length

  static EndpointScript respond(Endpoint endpoint, int status, std::string body);
  static EndpointScript refusal(Endpoint endpoint, int status, std::optional<std::string> code,
                                std::string message,
                                nlohmann::json details = nlohmann::json::object());
  static EndpointScript dropped(Endpoint endpoint);
  static EndpointScript lost_answer(Endpoint endpoint);
  static EndpointScript huge_answer(Endpoint endpoint, std::uint64_t size, bool declared = true);
  static EndpointScript delayed(Endpoint endpoint, std::chrono::milliseconds delay);
  EndpointScript& at_path(std::string exact_path);
  EndpointScript& after(std::chrono::milliseconds wait);
  EndpointScript& always();
};

// What the push answer says about one operation, chosen by client_uuid or by operation type.
// A scripted operation is not applied to the server's records.
struct OperationScript {
  std::optional<std::string> client_uuid;
  std::optional<std::string> type;
  bool omit_result = false;                  // leave the operation out of "results"
  std::optional<nlohmann::json> raw_result;  // sent as the result element, whatever it is
  std::string status = "failed";             // any text, e.g. "synced", "SYNCED", "weird"
  std::optional<std::string> message;
  std::optional<std::string> conflict_type;  // sent as {"conflict":{"type":...}}
  std::optional<std::int64_t> server_id;
  std::optional<std::string> server_version;
  bool sticky = false;

  bool matches(std::string_view uuid, std::string_view op_type) const;
  nlohmann::json result_for(const std::string& uuid) const;
};

class ScriptBook {
 public:
  void add(EndpointScript script) { endpoint_scripts_.push_back(std::move(script)); }
  void add(OperationScript script) { operation_scripts_.push_back(std::move(script)); }
  void clear();
  // The first queued script for this request; a one-shot script is used up.
  std::optional<EndpointScript> take(Endpoint endpoint, std::string_view path);
  std::optional<OperationScript> take_operation(std::string_view uuid, std::string_view type);

 private:
  std::deque<EndpointScript> endpoint_scripts_;
  std::deque<OperationScript> operation_scripts_;
};

}  // namespace zelkor::test_support
