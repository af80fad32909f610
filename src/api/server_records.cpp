/*
 * Reads the server's answer records from JSON. Each record type has one reader, built once, that
 * names its members as required or defaulted and gives the function that reads each member.
 * Readers nest: the login reader reads business, device and user through their own readers, and
 * the claim reader reads its job through the job reader. Each public from_value function moves its
 * value into the matching reader. Lease and push-result members are kept as unread JSON.
 */
#include "api/server_records.h"

#include <utility>

#include "api/api_client.h"

namespace zelkor {
namespace {

namespace jr = json_read;

// The session's token goes into the Authorization header of every later request: an empty one,
// or one holding a control character (a line break), is no token.
ReadResult<std::string> token_text(nlohmann::json& value) {
  // A value that is not text already fails here, with the text reader's message.
  ReadResult<std::string> token = jr::text(value);
  // Runs only after a successful text read. An empty token, or one such as "a\r\nb" that
  // header_value_unsafe rejects, fails with the value echoed and "a token" as what was expected.
  if (token && (token->empty() || header_value_unsafe(*token))) {
    return fail(jr::invalid_value(nlohmann::json(*token), "a token"));
  }
  return token;
}

const RecordReader<BusinessInfo>& business_reader() {
  // A function-local static is built on the first call; C++ makes that start thread-safe, and
  // later calls reuse the same reader.
  static const auto reader = RecordReader<BusinessInfo>("BusinessInfo")
                                 .with_default("id", &BusinessInfo::id, jr::i64)
                                 .with_default("name", &BusinessInfo::name, jr::text)
                                 .with_default("service", &BusinessInfo::service, jr::text);
  return reader;
}

const RecordReader<DeviceInfo>& device_reader() {
  // Both members are required, so a device without a uuid or business id fails the whole login
  // read.
  static const auto reader = RecordReader<DeviceInfo>("DeviceInfo")
                                 .required("uuid", &DeviceInfo::uuid, jr::text)
                                 .required("business_id", &DeviceInfo::business_id, jr::i64);
  return reader;
}

const RecordReader<LoginUser>& user_reader() {
  static const auto reader = RecordReader<LoginUser>("LoginUser")
                                 .required("id", &LoginUser::id, jr::i64)
                                 .with_default("name", &LoginUser::name, jr::text);
  return reader;
}

const RecordReader<LoginResponse>& login_reader() {
  static const auto reader =
      RecordReader<LoginResponse>("LoginResponse")
          .required("token", &LoginResponse::token, token_text)
          .required("offline_profile", &LoginResponse::offline_profile, jr::text)
          .with_default("business", &LoginResponse::business,
                        jr::optional(jr::record(business_reader())))
          .required("device", &LoginResponse::device, jr::record(device_reader()))
          .required("user", &LoginResponse::user, jr::record(user_reader()))
          .required("lease", &LoginResponse::lease, jr::any_value);
  return reader;
}

const RecordReader<HeartbeatResponse>& heartbeat_reader() {
  static const auto reader =
      RecordReader<HeartbeatResponse>("HeartbeatResponse")
          .required("server_time", &HeartbeatResponse::server_time, jr::text)
          .with_default("min_app_version", &HeartbeatResponse::min_app_version, jr::text)
          .with_default("lease", &HeartbeatResponse::lease, jr::optional(jr::any_value));
  return reader;
}

const RecordReader<LeaseResponse>& lease_reader() {
  static const auto reader = RecordReader<LeaseResponse>("LeaseResponse")
                                 .required("lease", &LeaseResponse::lease, jr::any_value);
  return reader;
}

const RecordReader<PushResponse>& push_reader() {
  static const auto reader = RecordReader<PushResponse>("PushResponse")
                                 .required("results", &PushResponse::results, jr::value_list);
  return reader;
}

const RecordReader<PrintJobPayload>& job_reader() {
  static const auto reader =
      RecordReader<PrintJobPayload>("PrintJobPayload")
          .required("id", &PrintJobPayload::id, jr::i64)
          .with_default("payload_base64", &PrintJobPayload::payload_base64, jr::text);
  return reader;
}

const RecordReader<ClaimPrintJobResponse>& claim_reader() {
  static const auto reader =
      RecordReader<ClaimPrintJobResponse>("ClaimPrintJobResponse")
          .with_default("job", &ClaimPrintJobResponse::job, jr::optional(jr::record(job_reader())));
  return reader;
}

}  // namespace

ReadResult<LoginResponse> login_response_from_value(nlohmann::json value) {
  // The value is taken by value and moved into the reader, so a caller that moves its JSON in
  // avoids a copy.
  return login_reader().read(std::move(value));
}
ReadResult<BusinessInfo> business_info_from_value(nlohmann::json value) {
  return business_reader().read(std::move(value));
}
ReadResult<DeviceInfo> device_info_from_value(nlohmann::json value) {
  return device_reader().read(std::move(value));
}
ReadResult<LoginUser> login_user_from_value(nlohmann::json value) {
  return user_reader().read(std::move(value));
}
ReadResult<HeartbeatResponse> heartbeat_response_from_value(nlohmann::json value) {
  return heartbeat_reader().read(std::move(value));
}
ReadResult<LeaseResponse> lease_response_from_value(nlohmann::json value) {
  return lease_reader().read(std::move(value));
}
ReadResult<PushResponse> push_response_from_value(nlohmann::json value) {
  return push_reader().read(std::move(value));
}
ReadResult<ClaimPrintJobResponse> claim_print_job_response_from_value(nlohmann::json value) {
  return claim_reader().read(std::move(value));
}
ReadResult<PrintJobPayload> print_job_payload_from_value(nlohmann::json value) {
  return job_reader().read(std::move(value));
}

}  // namespace zelkor
