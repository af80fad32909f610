// The records the server sends in the data of its answers, and their readers. Every reader
// follows the one strict record rule of core/json_read.h: an object by exact member name, an
// array by position, strict member types, one English message on the first failure. Members
// carrying a signed permit stay unread JSON values; the permit check reads them.
// PullResponse is declared with the core (core/pull_response.h) and read there.
// Thread contract: pure functions of the value they consume; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace zelkor {

struct BusinessInfo {
  std::int64_t id = 0;
  std::string name;
  std::string service;  // the path segment of the panel relay
  bool operator==(const BusinessInfo&) const = default;
};

struct DeviceInfo {
  std::string uuid;
  std::int64_t business_id = 0;
  bool operator==(const DeviceInfo&) const = default;
};

struct LoginUser {
  std::int64_t id = 0;
  std::string name;
  bool operator==(const LoginUser&) const = default;
};

// Answer of the login.
struct LoginResponse {
  std::string token;
  std::string offline_profile;
  std::optional<BusinessInfo> business;
  DeviceInfo device;
  LoginUser user;
  nlohmann::json lease;  // the signed permit, unread; null when the server sent null
  bool operator==(const LoginResponse&) const = default;
};

// Answer of the device heartbeat.
struct HeartbeatResponse {
  std::string server_time;
  std::string min_app_version;  // empty when absent
  std::optional<nlohmann::json> lease;
  bool operator==(const HeartbeatResponse&) const = default;
};

// Answer of the permit refresh.
struct LeaseResponse {
  nlohmann::json lease;
  bool operator==(const LeaseResponse&) const = default;
};

// Answer of the sync push: one result object per pushed operation, unread.
struct PushResponse {
  std::vector<nlohmann::json> results;
  bool operator==(const PushResponse&) const = default;
};

struct PrintJobPayload {
  std::int64_t id = 0;
  std::string payload_base64;
  bool operator==(const PrintJobPayload&) const = default;
};

// Answer of the print-job claim; no job when none waits.
struct ClaimPrintJobResponse {
  std::optional<PrintJobPayload> job;
  bool operator==(const ClaimPrintJobResponse&) const = default;
};

ReadResult<LoginResponse> login_response_from_value(nlohmann::json value);
ReadResult<BusinessInfo> business_info_from_value(nlohmann::json value);
ReadResult<DeviceInfo> device_info_from_value(nlohmann::json value);
ReadResult<LoginUser> login_user_from_value(nlohmann::json value);
ReadResult<HeartbeatResponse> heartbeat_response_from_value(nlohmann::json value);
ReadResult<LeaseResponse> lease_response_from_value(nlohmann::json value);
ReadResult<PushResponse> push_response_from_value(nlohmann::json value);
ReadResult<ClaimPrintJobResponse> claim_print_job_response_from_value(nlohmann::json value);
ReadResult<PrintJobPayload> print_job_payload_from_value(nlohmann::json value);

}  // namespace zelkor
