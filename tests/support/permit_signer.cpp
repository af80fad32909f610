/*
 * Issues signed permits for tests. A permit's members are built from the settings, each optional
 * setting replacing the value derived from the issue data. The permit is signed with Ed25519 over
 * its canonical JSON, leaving out the signature, public key and key id. The signing key is derived
 * from a 32-byte seed whenever a signature is needed, and only the public key is kept as base64. A
 * shared one-time libsodium start-up runs before any libsodium call.
 */
#include "permit_signer.h"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "canonical_json.h"

namespace zelkor::test_support {
namespace {

struct SodiumInit {
  SodiumInit() {
    if (sodium_init() < 0) {
      std::fputs("libsodium failed to initialise\n", stderr);
      std::abort();
    }
  }
};

// The function-local static runs sodium_init once, even with callers on several threads. Failure
// aborts the process.
void ensure_sodium() { static const SodiumInit init; }

}  // namespace

Ed25519Seed default_test_seed() {
  Ed25519Seed seed{};
  // The bytes run 1, 2, 3 and so on, so every run derives the same key pair.
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(i + 1);
  return seed;
}

std::string base64_encode(const std::string& bytes) {
  ensure_sodium();
  const std::size_t size = sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(size, '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // For 3 bytes, the length with its terminating zero is 5, and this leaves the 4 base64
  // characters.
  out.resize(size - 1);  // the encoder's terminating zero
  return out;
}

std::optional<std::string> base64_decode(const std::string& text) {
  ensure_sodium();
  // Decoded data is never longer than its base64 text, so the buffer is large enough.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::string rfc3339_utc(std::int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm parts{};
  // The time is in UTC with whole seconds, for example 0 gives 1970-01-01T00:00:00Z.
  gmtime_r(&t, &parts);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

PermitSigner::PermitSigner(const Ed25519Seed& seed) : seed_(seed) {
  ensure_sodium();
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(public_key, secret_key, seed_.data());
  // Only the public key is kept. The secret key is wiped, and sign_base64 derives it again from
  // the seed.
  sodium_memzero(secret_key, sizeof secret_key);
  public_key_base64_ =
      base64_encode(std::string(reinterpret_cast<const char*>(public_key), sizeof public_key));
}

std::string PermitSigner::sign_base64(const Ed25519Seed& seed, const std::string& message) {
  ensure_sodium();
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(public_key, secret_key, seed.data());
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), secret_key);
  sodium_memzero(secret_key, sizeof secret_key);
  return base64_encode(std::string(reinterpret_cast<const char*>(signature), sizeof signature));
}

std::string PermitSigner::signed_bytes(const nlohmann::json& permit) {
  nlohmann::json signed_members = permit;
  if (signed_members.is_object()) {
    // These members are left out of the bytes that get signed, so adding them after signing keeps
    // the signature valid.
    signed_members.erase("signature");
    signed_members.erase("public_key");
    signed_members.erase("key_id");
  }
  return canonical_json(signed_members);
}

nlohmann::json PermitSigner::issue(const PermitSettings& settings, const PermitIssue& issue) const {
  nlohmann::json permit = nlohmann::json::object();
  permit["lease_id"] = issue.lease_id;
  permit["business_id"] = settings.business_id.value_or(issue.business_id);
  permit["device_id"] = settings.device_id.value_or(issue.device_id);
  permit["user_id"] = settings.user_id.value_or(issue.user_id);
  permit["role"] = settings.role;
  permit["offline_profile"] = settings.offline_profile;
  permit["offline_allowlist"] = settings.offline_allowlist;
  permit["limits"] = {{"max_invoice_lines", settings.max_invoice_lines},
                      {"max_daily_offline_amount", settings.max_daily_offline_amount}};
  permit["issued_at"] = settings.issued_at.value_or(rfc3339_utc(issue.now_unix));
  permit["lease_expires_at"] =
      settings.lease_expires_at.value_or(rfc3339_utc(issue.now_unix + settings.valid_for_seconds));
  permit["absolute_offline_until"] = settings.absolute_offline_until.value_or(
      rfc3339_utc(issue.now_unix + settings.offline_for_seconds));
  permit["counter"] = settings.counter.value_or(issue.counter);
  permit["nonce"] = issue.nonce;

  // An override signs with another key, while the public key sent stays the one derived in the
  // constructor unless public_key_text is set.
  const Ed25519Seed& seed = settings.signing_seed_override.value_or(seed_);
  // The signature covers only the members set so far. The public key, key id and extra members are
  // added after it.
  permit["signature"] = sign_base64(seed, signed_bytes(permit));
  if (settings.send_public_key) {
    permit["public_key"] = settings.public_key_text.value_or(public_key_base64_);
  }
  if (settings.key_id) permit["key_id"] = *settings.key_id;
  if (settings.extra_members.is_object()) {
    for (auto it = settings.extra_members.begin(); it != settings.extra_members.end(); ++it) {
      // An extra member replaces any member of the same name, including the signature, after
      // signing.
      permit[it.key()] = it.value();
    }
  }
  return permit;
}

}  // namespace zelkor::test_support
