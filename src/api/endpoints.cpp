/*
 * Implements one function per server endpoint: each builds its JSON body, sends it through the
 * client and decodes the answer. POST calls go through send_post, which serialises the body and
 * attaches the bearer token when one is given, and post_for then decodes the answer into a typed
 * record with a reader function. The catalogue snapshot is the only GET and, like the pull, is
 * decoded by decode_pull_response. The ack and the print-job completion read only the envelope.
 * Each call makes one request and returns any send failure unchanged.
 */
#include "api/endpoints.h"

#include <utility>

#include "api/answer_decoding.h"
#include "core/json_text.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

// POST with a JSON body; the bearer token is left out when none is given (the login).
Result<HttpAnswer> send_post(ApiClient& client, std::optional<std::string_view> token,
                             std::string path, const json& body,
                             std::optional<std::chrono::milliseconds> total_timeout = {}) {
  HttpRequest request;
  request.method = HttpMethod::post;
  request.path = std::move(path);
  if (token) request.bearer_token = std::string(*token);
  // A body that write_json_text cannot serialise returns its error here, before the client sends
  // anything.
  request.json_body = ZELKOR_TRY(write_json_text(body));
  // Left empty, the client's own total time-out applies; only the heartbeat passes one.
  request.total_timeout = total_timeout;
  return client.send(request);
}

// T is the decoded record; Reader turns the answer's data into T and is handed to decode_record.
template <class T, class Reader>
Result<T> post_for(ApiClient& client, std::optional<std::string_view> token, std::string path,
                   const json& body, Reader reader,
                   std::optional<std::chrono::milliseconds> total_timeout = {}) {
  const HttpAnswer answer =
      ZELKOR_TRY(send_post(client, token, std::move(path), body, total_timeout));
  return decode_record<T>(answer, reader);
}

}  // namespace

Result<LoginResponse> api_login(ApiClient& client, const LoginRequest& request) {
  json body = json::object();
  body["app_version"] = kAppVersion;
  // An absent business id is sent as an explicit JSON null, so the member is always present.
  body["business_id"] = request.business_id ? json(*request.business_id) : json(nullptr);
  body["device_uuid"] = request.device_uuid;
  body["password"] = request.password;
  body["platform"] = "windows";
  body["username"] = request.username;
  // No token is sent: the login is the only call here without one.
  return post_for<LoginResponse>(client, std::nullopt, "/api/v1/pos/auth/login", body,
                                 &login_response_from_value);
}

Result<PullResponse> api_catalog_snapshot(ApiClient& client, std::string_view token) {
  HttpRequest request;
  request.method = HttpMethod::get;
  request.path = "/api/v1/pos/catalog/snapshot";
  request.bearer_token = std::string(token);
  // Only a failure to get an answer returns here; any received answer, whatever its status, goes
  // to decode_pull_response.
  const HttpAnswer answer = ZELKOR_TRY(client.send(request));
  return decode_pull_response(answer);
}

Result<HeartbeatResponse> api_heartbeat(ApiClient& client, std::string_view token) {
  // The heartbeat is the one call given its own total time-out, client.timeouts().heartbeat.
  return post_for<HeartbeatResponse>(client, token, "/api/v1/pos/devices/heartbeat", json::object(),
                                     &heartbeat_response_from_value, client.timeouts().heartbeat);
}

Result<PushResponse> api_sync_push(ApiClient& client, std::string_view token,
                                   const std::vector<json>& operations) {
  json body = json::object();
  body["operations"] = json::array();
  // Operations keep the order given; an empty list sends an empty array.
  for (const json& operation : operations) body["operations"].push_back(operation);
  return post_for<PushResponse>(client, token, "/api/v1/pos/sync/push", body,
                                &push_response_from_value);
}

Result<PullResponse> api_sync_pull(ApiClient& client, std::string_view token,
                                   const std::optional<std::string>& cursor) {
  json body = json::object();
  // With no cursor the member is an empty string, never null or absent.
  body["cursor"] = cursor ? *cursor : std::string();
  const HttpAnswer answer = ZELKOR_TRY(send_post(client, token, "/api/v1/pos/sync/pull", body));
  return decode_pull_response(answer);
}

Result<void> api_sync_ack(ApiClient& client, std::string_view token, std::string_view cursor) {
  json body = json::object();
  body["cursor"] = cursor;
  const HttpAnswer answer = ZELKOR_TRY(send_post(client, token, "/api/v1/pos/sync/ack", body));
  // Only the envelope's verdict matters; its result is discarded.
  ZELKOR_TRY_VOID(decode_envelope(answer));
  return {};
}

Result<LeaseResponse> api_lease_refresh(ApiClient& client, std::string_view token) {
  return post_for<LeaseResponse>(client, token, "/api/v1/pos/lease/refresh", json::object(),
                                 &lease_response_from_value);
}

Result<ClaimPrintJobResponse> api_claim_print_job(ApiClient& client, std::string_view token) {
  return post_for<ClaimPrintJobResponse>(client, token, "/api/v1/pos/print/jobs/claim",
                                         json::object(), &claim_print_job_response_from_value);
}

Result<json> api_complete_print_job(ApiClient& client, std::string_view token, std::int64_t job_id,
                                    std::string_view status,
                                    const std::optional<std::string>& error) {
  json body = json::object();
  // A missing error is sent as null, so the body always has both members.
  body["error"] = error ? json(*error) : json(nullptr);
  body["status"] = status;
  const HttpAnswer answer = ZELKOR_TRY(send_post(
      client, token, "/api/v1/pos/print/jobs/" + std::to_string(job_id) + "/complete", body));
  // The answer's data is returned as plain JSON, without a record reader.
  return decode_envelope(answer);
}

}  // namespace zelkor
