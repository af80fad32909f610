// The signed offline permit (lease): its record, reading from JSON, the bytes its signature
// covers, the Ed25519 check, acceptance, and the offline deadline.
// Pure functions of their arguments; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/rfc3339.h"
#include "core/trusted_clock.h"

namespace zelkor {

struct LeaseLimits {
  std::uint64_t max_invoice_lines = 0;
  std::int64_t max_daily_offline_amount = 0;
  bool operator==(const LeaseLimits&) const = default;
};

struct Lease {
  std::string lease_id;
  std::int64_t business_id = 0;
  std::string device_id;
  std::int64_t user_id = 0;
  std::string role;
  std::string offline_profile;
  std::vector<std::string> offline_allowlist;
  LeaseLimits limits;
  std::string issued_at;
  std::string lease_expires_at;
  std::string absolute_offline_until;
  std::int64_t counter = 0;
  std::string nonce;
  std::string signature;
  std::optional<std::string> public_key;
  std::optional<std::string> key_id;
  bool operator==(const Lease&) const = default;
};

// Why validate_lease refuses a permit; the values are the stored codes.
enum class LeaseRejection : std::uint8_t {
  bad_public_key = 1,
  bad_signature = 2,
  identity_mismatch = 3,
  counter_not_newer = 4,
  unknown_profile = 5,
  profile_allowlist_mismatch = 6,
};

// Reading failures carry the reader's message text.
Expected<Lease, std::string> lease_from_value(const nlohmann::json& value);
Expected<LeaseLimits, std::string> lease_limits_from_value(const nlohmann::json& value);

nlohmann::json lease_to_value(const Lease& lease);
nlohmann::json lease_signing_value(const Lease& lease);
nlohmann::json canonicalize_json(const nlohmann::json& value);
std::string canonical_json_bytes(const nlohmann::json& value);

Expected<void, LeaseRejection> verify_lease_signature(const Lease& lease,
                                                      std::string_view public_key);
Expected<void, LeaseRejection> validate_lease(const Lease& lease, std::string_view public_key,
                                              std::int64_t expected_business_id,
                                              std::string_view expected_device_id,
                                              std::int64_t expected_user_id,
                                              std::int64_t previous_counter);

std::optional<DateTime> offline_deadline(const Lease& lease);
bool lease_valid_now(const Lease& lease, const TrustedClock& clock);
bool offline_permit_allows(const Lease& lease, std::string_view operation);
bool has_order_or_menu_entry(const std::vector<std::string>& allowlist);

}  // namespace zelkor
