// One call per server endpoint under "/api/v1/pos": each builds its path and JSON body, sends
// it through the ApiClient and decodes the answer with its record's reader. Every call carries
// the device's bearer token except the login. Nothing is retried or cached.
// Thread contract: as ApiClient (one thread at a time per client).
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_client.h"
#include "api/server_records.h"
#include "core/app_error.h"
#include "core/pull_response.h"
#include "project/version.h"

namespace zelkor {

// The application version the login announces.
inline constexpr std::string_view kAppVersion = kProjectVersion;

struct LoginRequest {
  std::string username;
  std::string password;
  std::string device_uuid;
  std::optional<std::int64_t> business_id;
};

Result<LoginResponse> api_login(ApiClient& client, const LoginRequest& request);
Result<PullResponse> api_catalog_snapshot(ApiClient& client, std::string_view token);
// The heartbeat's total time-out. It is below the page's 15-second poll, so a server that accepts
// the connection and never answers counts one failed contact per poll, as one that refuses it
// does, and the register shows itself offline after three polls.
// The client's HttpTimeouts::heartbeat holds it (a test may give the heartbeat another).
inline constexpr std::chrono::milliseconds kHeartbeatTimeout = HttpTimeouts{}.heartbeat;

Result<HeartbeatResponse> api_heartbeat(ApiClient& client, std::string_view token);
Result<PushResponse> api_sync_push(ApiClient& client, std::string_view token,
                                   const std::vector<nlohmann::json>& operations);
Result<PullResponse> api_sync_pull(ApiClient& client, std::string_view token,
                                   const std::optional<std::string>& cursor);
// The answer's data must be present and not null; it is then dropped.
Result<void> api_sync_ack(ApiClient& client, std::string_view token, std::string_view cursor);
Result<LeaseResponse> api_lease_refresh(ApiClient& client, std::string_view token);
Result<ClaimPrintJobResponse> api_claim_print_job(ApiClient& client, std::string_view token);
Result<nlohmann::json> api_complete_print_job(ApiClient& client, std::string_view token,
                                              std::int64_t job_id, std::string_view status,
                                              const std::optional<std::string>& error);

}  // namespace zelkor
