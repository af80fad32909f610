// The signed offline permit (lease): its record, reading from JSON, the bytes its signature
// covers, the Ed25519 check, acceptance, and the offline deadline.
// A Lease owns all its texts and lists. Pure functions of their arguments; safe from any thread.
//
// The signed bytes are canonical_json_bytes(lease_signing_value(lease)): the record's members as
// read (so members of the received object that the record does not have are not covered), less
// "signature", "public_key" and "key_id". The signature and public key are standard padded
// Base64, trimmed of Unicode white space before strict decoding; verification is libsodium's
// Ed25519, which also refuses small-order keys and R values and non-canonical S.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/canonical_json.h"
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

// Reading by the strict record rule (json_read.h); failures carry the reader's message text.
// An object is read by member name; an array is read by position in declaration order.
Expected<Lease, std::string> lease_from_value(const nlohmann::json& value);
Expected<LeaseLimits, std::string> lease_limits_from_value(const nlohmann::json& value);

nlohmann::json lease_to_value(const Lease& lease);
nlohmann::json lease_signing_value(const Lease& lease);

// Outcome 1 (bad_public_key) when the trimmed key text is not canonical padded Base64 of 32
// bytes that are a valid curve point; 2 (bad_signature) for a signature text that does not
// decode to 64 bytes or does not verify over the signed bytes.
Expected<void, LeaseRejection> verify_lease_signature(const Lease& lease,
                                                      std::string_view public_key);
// The first failing check decides: identity (3), counter strictly above the previous one (4),
// profile "universal_min" or "food_full" (5), no "order." or "menu." entry under
// "universal_min" (6), then the signature check (1 or 2).
Expected<void, LeaseRejection> validate_lease(const Lease& lease, std::string_view public_key,
                                              std::int64_t expected_business_id,
                                              std::string_view expected_device_id,
                                              std::int64_t expected_user_id,
                                              std::int64_t previous_counter);

// The earlier of lease_expires_at and absolute_offline_until (the former on a tie), with its own
// offset; none when either does not parse as RFC 3339.
std::optional<DateTime> offline_deadline(const Lease& lease);
// In force: a deadline exists and has not passed on the trusted clock.
bool lease_valid_now(const Lease& lease, const TrustedClock& clock);
// Some allowlist entry equals the operation name byte for byte.
bool offline_permit_allows(const Lease& lease, std::string_view operation);
// Some entry begins with "order." or "menu." (an entry exactly "order." counts).
bool has_order_or_menu_entry(const std::vector<std::string>& allowlist);

}  // namespace zelkor
