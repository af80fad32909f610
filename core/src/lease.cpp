/*
 * Reads, writes and checks signed device leases that grant offline permissions. Leases are parsed
 * by static RecordReader instances and turned back into JSON by lease_to_value. The signature
 * covers the canonical bytes of lease_signing_value, which is every field except the signature,
 * public key and key id. validate_lease applies identity, counter and profile checks before the
 * Ed25519 verification through libsodium. The remaining functions derive the offline deadline and
 * test the allowlist.
 */
#include "core/lease.h"

#include <sodium.h>

#include <algorithm>

#include "core/base64.h"
#include "core/json_read.h"
#include "core/text.h"

namespace zelkor {

namespace {

constexpr std::size_t kPublicKeyBytes = crypto_sign_PUBLICKEYBYTES;  // 32
constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;           // 64

const RecordReader<LeaseLimits>& limits_reader() {
  // Built once on first use; initialisation of a function-local static happens only once, even
  // with concurrent callers.
  static const auto reader =
      RecordReader<LeaseLimits>("LeaseLimits")
          .required("max_invoice_lines", &LeaseLimits::max_invoice_lines, json_read::u64)
          .required("max_daily_offline_amount", &LeaseLimits::max_daily_offline_amount,
                    json_read::i64);
  return reader;
}

const RecordReader<Lease>& lease_reader() {
  using namespace json_read;
  // Every field but the last two is required; public_key and key_id fall back to a default when
  // absent.
  static const auto reader =
      RecordReader<Lease>("Lease")
          .required("lease_id", &Lease::lease_id, text)
          .required("business_id", &Lease::business_id, i64)
          .required("device_id", &Lease::device_id, text)
          .required("user_id", &Lease::user_id, i64)
          .required("role", &Lease::role, text)
          .required("offline_profile", &Lease::offline_profile, text)
          .required("offline_allowlist", &Lease::offline_allowlist, text_list)
          .required("limits", &Lease::limits, record(limits_reader()))
          .required("issued_at", &Lease::issued_at, text)
          .required("lease_expires_at", &Lease::lease_expires_at, text)
          .required("absolute_offline_until", &Lease::absolute_offline_until, text)
          .required("counter", &Lease::counter, i64)
          .required("nonce", &Lease::nonce, text)
          .required("signature", &Lease::signature, text)
          .with_default("public_key", &Lease::public_key, optional(text))
          .with_default("key_id", &Lease::key_id, optional(text));
  return reader;
}

// An absent optional is written as null rather than left out.
nlohmann::json optional_text(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Trims and strictly decodes a Base64 text; none unless it gives exactly `size` bytes.
std::optional<Bytes> decode_exact(std::string_view text, std::size_t size) {
  // Surrounding white space is trimmed first, so a key with a trailing newline still decodes;
  // malformed text or a wrong length gives none.
  auto bytes = base64_decode(trim_white_space(text));
  if (!bytes || bytes->size() != size) return std::nullopt;
  return bytes;
}

bool sodium_ready() {
  // sodium_init runs once. A negative result is cached and makes every later verification refuse.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

Expected<Lease, std::string> lease_from_value(const nlohmann::json& value) {
  return lease_reader().read(value);
}

Expected<LeaseLimits, std::string> lease_limits_from_value(const nlohmann::json& value) {
  return limits_reader().read(value);
}

nlohmann::json lease_to_value(const Lease& lease) {
  nlohmann::json out = nlohmann::json::object();
  out["lease_id"] = lease.lease_id;
  out["business_id"] = lease.business_id;
  out["device_id"] = lease.device_id;
  out["user_id"] = lease.user_id;
  out["role"] = lease.role;
  out["offline_profile"] = lease.offline_profile;
  out["offline_allowlist"] = lease.offline_allowlist;
  // The limits object mirrors the two fields of limits_reader.
  out["limits"] = {{"max_invoice_lines", lease.limits.max_invoice_lines},
                   {"max_daily_offline_amount", lease.limits.max_daily_offline_amount}};
  out["issued_at"] = lease.issued_at;
  out["lease_expires_at"] = lease.lease_expires_at;
  out["absolute_offline_until"] = lease.absolute_offline_until;
  out["counter"] = lease.counter;
  out["nonce"] = lease.nonce;
  out["signature"] = lease.signature;
  out["public_key"] = optional_text(lease.public_key);
  out["key_id"] = optional_text(lease.key_id);
  return out;
}

nlohmann::json lease_signing_value(const Lease& lease) {
  nlohmann::json out = lease_to_value(lease);
  // With these three removed, the signature covers every other field, limits and allowlist
  // included, so changing the fields of lease_to_value changes what is signed.
  out.erase("signature");
  out.erase("public_key");
  out.erase("key_id");
  return out;
}

Expected<void, LeaseRejection> verify_lease_signature(const Lease& lease,
                                                      std::string_view public_key) {
  if (!sodium_ready()) return fail(LeaseRejection::bad_signature);  // no verifier: refuse

  // The key must decode to exactly 32 bytes and be a valid curve point before it is used.
  const auto key = decode_exact(public_key, kPublicKeyBytes);
  // Not a point of the curve (or one of small order) cannot be a signing key.
  if (!key || crypto_core_ed25519_is_valid_point(key->data()) != 1) {
    return fail(LeaseRejection::bad_public_key);
  }
  const auto signature = decode_exact(lease.signature, kSignatureBytes);
  if (!signature) return fail(LeaseRejection::bad_signature);

  // Canonical bytes make the message independent of member order, so a lease re-serialised in
  // another order still verifies.
  const std::string message = canonical_json_bytes(lease_signing_value(lease));
  if (crypto_sign_verify_detached(signature->data(),
                                  reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key->data()) != 0) {
    return fail(LeaseRejection::bad_signature);
  }
  return {};
}

Expected<void, LeaseRejection> validate_lease(const Lease& lease, std::string_view public_key,
                                              std::int64_t expected_business_id,
                                              std::string_view expected_device_id,
                                              std::int64_t expected_user_id,
                                              std::int64_t previous_counter) {
  // Checks run with the signature last, and the first failure decides the rejection.
  if (lease.business_id != expected_business_id || lease.device_id != expected_device_id ||
      lease.user_id != expected_user_id) {
    return fail(LeaseRejection::identity_mismatch);
  }
  // The counter must strictly increase: with previous 7, a lease with counter 7 or lower is
  // rejected and 8 is accepted.
  if (lease.counter <= previous_counter) return fail(LeaseRejection::counter_not_newer);
  if (lease.offline_profile != "universal_min" && lease.offline_profile != "food_full") {
    return fail(LeaseRejection::unknown_profile);
  }
  // The universal_min profile may not grant any order. or menu. entry; food_full has no such
  // limit.
  if (lease.offline_profile == "universal_min" &&
      has_order_or_menu_entry(lease.offline_allowlist)) {
    return fail(LeaseRejection::profile_allowlist_mismatch);
  }
  return verify_lease_signature(lease, public_key);
}

// The deadline is whichever of the two times is earlier. If either time fails to parse, the result
// is none.
std::optional<DateTime> offline_deadline(const Lease& lease) {
  const auto expires = parse_rfc3339(lease.lease_expires_at);
  if (!expires) return std::nullopt;
  const auto until = parse_rfc3339(lease.absolute_offline_until);
  if (!until) return std::nullopt;
  return *until < *expires ? *until : *expires;
}

bool lease_valid_now(const Lease& lease, const TrustedClock& clock) {
  const auto deadline = offline_deadline(lease);
  // A lease with an unparseable time is never valid now.
  return deadline && !deadline_passed(clock, *deadline);
}

bool offline_permit_allows(const Lease& lease, std::string_view operation) {
  // Exact, case-sensitive match against each allowlist entry; prefixes do not count.
  return std::ranges::any_of(lease.offline_allowlist,
                             [&](const std::string& entry) { return entry == operation; });
}

bool has_order_or_menu_entry(const std::vector<std::string>& allowlist) {
  return std::ranges::any_of(allowlist, [](const std::string& entry) {
    return entry.starts_with("order.") || entry.starts_with("menu.");
  });
}

}  // namespace zelkor
