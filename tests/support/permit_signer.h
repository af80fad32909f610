// Issues signed offline permits as the real server does: a JSON object of the permit's members
// signed with Ed25519 over their canonical bytes (every member except "signature", "public_key"
// and "key_id"; see canonical_json.h). The key pair comes from a fixed 32-byte test seed.
// Ownership: the signer owns its key pair. Thread contract: immutable after construction, safe
// from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zelkor::test_support {

using Ed25519Seed = std::array<std::uint8_t, 32>;

// The seed the test server signs with unless told otherwise: bytes 0x01, 0x02, ..., 0x20.
Ed25519Seed default_test_seed();

// What a test may set on the permits the server issues. Times are RFC 3339 texts; when left
// empty they are made from the server's clock (issued now, valid_for / offline_for from now).
struct PermitSettings {
  std::string offline_profile = "food_full";
  std::vector<std::string> offline_allowlist = {"order.create", "order.update",   "order.settle",
                                                "order.status", "invoice.create", "expense.create",
                                                "menu.toggle",  "menu.price"};
  std::uint64_t max_invoice_lines = 50;
  std::int64_t max_daily_offline_amount = 100'000'000;
  std::string role = "cashier";
  std::int64_t valid_for_seconds = 3 * 24 * 3600;
  std::int64_t offline_for_seconds = 7 * 24 * 3600;
  std::optional<std::string> issued_at;
  std::optional<std::string> lease_expires_at;
  std::optional<std::string> absolute_offline_until;
  // Identity overrides; by default the permit names the signed-in business, device and user.
  std::optional<std::int64_t> business_id;
  std::optional<std::string> device_id;
  std::optional<std::int64_t> user_id;
  // By default each permit for a device carries that device's next counter.
  std::optional<std::int64_t> counter;
  bool send_public_key = true;
  // Sent as "public_key" instead of the signer's own key text (e.g. a key that does not match).
  std::optional<std::string> public_key_text;
  // Signs with this seed instead of the server's own, while still advertising the server's key.
  std::optional<Ed25519Seed> signing_seed_override;
  std::optional<std::string> key_id = "test-key-1";
  // Members added to the permit object after signing: carried, not covered by the signature.
  nlohmann::json extra_members = nlohmann::json::object();
};

// The identity and moment a permit is issued for.
struct PermitIssue {
  std::int64_t business_id = 0;
  std::string device_id;
  std::int64_t user_id = 0;
  std::int64_t counter = 0;
  std::int64_t now_unix = 0;
  std::string lease_id;
  std::string nonce;
};

class PermitSigner {
 public:
  explicit PermitSigner(const Ed25519Seed& seed = default_test_seed());

  // Standard padded Base64 of the 32-byte public key.
  const std::string& public_key_base64() const { return public_key_base64_; }

  // The whole permit object, "signature" and (unless switched off) "public_key" included.
  nlohmann::json issue(const PermitSettings& settings, const PermitIssue& issue) const;

  // The bytes a permit's signature covers: its canonical JSON without "signature",
  // "public_key" and "key_id".
  static std::string signed_bytes(const nlohmann::json& permit);

  // Detached Ed25519 signature of `message` with `seed`'s key, in padded Base64.
  static std::string sign_base64(const Ed25519Seed& seed, const std::string& message);

 private:
  Ed25519Seed seed_;
  std::string public_key_base64_;
};

// "YYYY-MM-DDTHH:MM:SSZ" of Unix seconds.
std::string rfc3339_utc(std::int64_t unix_seconds);

std::string base64_encode(const std::string& bytes);
// Standard padded Base64 only; none when the text is not such Base64.
std::optional<std::string> base64_decode(const std::string& text);

}  // namespace zelkor::test_support
