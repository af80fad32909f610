// The permit check as the register runs it before relying on a stored permit: read the JSON
// value into a Lease, then validate it (identity, counter, profile, Ed25519 signature).
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <string>

#include "core/base64.h"
#include "core/lease.h"

namespace zelkor {
namespace {

// Pairs the signed permit value with the base64 public key that validate_lease is given as a
// separate argument.
struct SignedPermit {
  nlohmann::json value;
  std::string public_key;
};

// The seed is fixed, so every call derives the same Ed25519 key pair and signature, and each
// benchmark starts from identical input.
SignedPermit make_permit() {
  if (sodium_init() < 0) std::abort();
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
  seed.fill(7);
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};
  crypto_sign_seed_keypair(pk.data(), sk.data(), seed.data());

  nlohmann::json value = {
      {"lease_id", "lease-0001"},
      {"business_id", 42},
      {"device_id", "3f1c2a9e-8d7b-4c6a-9e5f-1a2b3c4d5e6f"},
      {"user_id", 9},
      {"role", "cashier"},
      {"offline_profile", "food_full"},
      {"offline_allowlist",
       {"order.create", "order.update", "order.settle", "order.status", "menu.toggle", "menu.price",
        "expense.create"}},
      {"limits", {{"max_invoice_lines", 50}, {"max_daily_offline_amount", 50000000}}},
      {"issued_at", "2026-03-20T12:00:00Z"},
      {"lease_expires_at", "2026-03-27T12:00:00Z"},
      {"absolute_offline_until", "2026-03-30T12:00:00Z"},
      {"counter", 12},
      {"nonce", "b7c1d0e2f3a4"},
      {"signature", ""},
      {"key_id", "k1"},
  };
  // The lease is parsed before signing, so the signed message comes from the same lease_from_value
  // and lease_signing_value path that the benchmarks time.
  auto lease = lease_from_value(value);
  if (!lease) std::abort();
  const std::string message = canonical_json_bytes(lease_signing_value(*lease));
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       sk.data());
  // Signature and public key are written into the value only after the message was made from the
  // parsed lease.
  value["signature"] = base64_encode(signature);
  value["public_key"] = base64_encode(pk);
  return {std::move(value), base64_encode(pk)};
}

void BM_PermitCheck(benchmark::State& state) {
  // Key derivation and signing happen once, outside the timed loop.
  const SignedPermit permit = make_permit();
  for (auto _ : state) {
    // Each iteration both reads and validates, so this figure includes the parse cost that
    // BM_PermitRead measures on its own.
    auto lease = lease_from_value(permit.value);
    // Business 42, the device id and user 9 match the permit's own fields; the last argument, 11,
    // is one below the permit's counter of 12.
    auto accepted = validate_lease(*lease, permit.public_key, 42,
                                   "3f1c2a9e-8d7b-4c6a-9e5f-1a2b3c4d5e6f", 9, 11);
    // SkipWithError stops the benchmark from reporting a figure for a permit that was refused.
    if (!accepted) state.SkipWithError("permit refused");
    benchmark::DoNotOptimize(accepted);
  }
}
BENCHMARK(BM_PermitCheck);

void BM_PermitRead(benchmark::State& state) {
  const SignedPermit permit = make_permit();
  for (auto _ : state) {
    auto lease = lease_from_value(permit.value);
    benchmark::DoNotOptimize(lease);
  }
}
BENCHMARK(BM_PermitRead);

void BM_SignedBytes(benchmark::State& state) {
  const SignedPermit permit = make_permit();
  const auto lease = *lease_from_value(permit.value);
  for (auto _ : state) {
    // Times only building the canonical byte form of the signing value, the message that was
    // signed in make_permit.
    auto bytes = canonical_json_bytes(lease_signing_value(lease));
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_SignedBytes);

}  // namespace
}  // namespace zelkor
