/*
 * Unit tests for the test server's permit signer. They pin the exact canonical bytes a permit's
 * signature covers. They check that libsodium verifies a genuine permit and rejects one whose
 * covered members changed. They also exercise the key overrides and the Base64 and time helpers
 * that refusal tests rely on. Every test issues from the same fixed identity and clock, so the
 * output is reproducible byte for byte.
 */
#include "permit_signer.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace zelkor::test_support {
namespace {

using nlohmann::json;

// A fixed identity and moment, so issued times and signed bytes are the same on every run.
PermitIssue fixed_issue() {
  PermitIssue issue;
  issue.business_id = 42;
  issue.device_id = "0b7e3f7a-4a1c-4d2e-9f00-1234567890ab";
  issue.user_id = 7;
  issue.counter = 3;
  issue.now_unix = 1'767'225'600;  // 2026-01-01T00:00:00Z
  issue.lease_id = "lease-1";
  issue.nonce = "nonce-1";
  return issue;
}

// Verifies the permit's signature with libsodium against a Base64 public key, over the bytes
// the server says it signed.
bool verifies(const json& permit, const std::string& public_key_base64) {
  const auto key = base64_decode(public_key_base64);
  const auto signature = base64_decode(permit.at("signature").get<std::string>());
  // Sizes are checked before libsodium is called, because it reads exactly
  // crypto_sign_PUBLICKEYBYTES of key and crypto_sign_BYTES of signature through raw pointers. A
  // decode failure or a wrong length counts as not verified.
  if (!key || !signature || key->size() != crypto_sign_PUBLICKEYBYTES ||
      signature->size() != crypto_sign_BYTES) {
    return false;
  }
  // The message is recomputed from the permit as it now stands, so changing any covered member
  // makes verification fail.
  const std::string message = PermitSigner::signed_bytes(permit);
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(),
                                     reinterpret_cast<const unsigned char*>(key->data())) == 0;
}

TEST(PermitSigner, SignedBytesCoverEveryMemberButSignatureKeyAndKeyId) {
  PermitSettings settings;
  settings.offline_profile = "universal_min";
  settings.offline_allowlist = {"invoice.create", "expense.create"};
  settings.max_invoice_lines = 20;
  settings.max_daily_offline_amount = 5'000'000;
  settings.extra_members = {{"note", "not signed"}};
  const PermitSigner signer;
  const json permit = signer.issue(settings, fixed_issue());

  // Members appear in sorted order with no spaces, and limits are nested. The times follow from
  // the defaults: lease_expires_at is issued_at plus 3 days (valid_for_seconds), and
  // absolute_offline_until is issued_at plus 7 days (offline_for_seconds). The note appears here
  // because signed_bytes covers whatever the permit holds now.
  EXPECT_EQ(PermitSigner::signed_bytes(permit),
            "{\"absolute_offline_until\":\"2026-01-08T00:00:00Z\",\"business_id\":42,"
            "\"counter\":3,\"device_id\":\"0b7e3f7a-4a1c-4d2e-9f00-1234567890ab\","
            "\"issued_at\":\"2026-01-01T00:00:00Z\",\"lease_expires_at\":\"2026-01-04T00:00:00Z\","
            "\"lease_id\":\"lease-1\",\"limits\":{\"max_daily_offline_amount\":5000000,"
            "\"max_invoice_lines\":20},\"nonce\":\"nonce-1\",\"note\":\"not signed\","
            "\"offline_allowlist\":[\"invoice.create\",\"expense.create\"],"
            "\"offline_profile\":\"universal_min\",\"role\":\"cashier\",\"user_id\":7}");
  // The extra member is carried but was added after signing: the signature covers the
  // permit without it.
  json without_extra = permit;
  without_extra.erase("note");
  EXPECT_TRUE(verifies(without_extra, signer.public_key_base64()));
  // With the note present, the recomputed bytes differ from what was signed, so the full permit
  // fails.
  EXPECT_FALSE(verifies(permit, signer.public_key_base64()));
  EXPECT_EQ(permit.at("public_key"), signer.public_key_base64());
  EXPECT_EQ(permit.at("key_id"), "test-key-1");
}

TEST(PermitSigner, SignatureBreaksOnSignedChangesOnly) {
  const PermitSigner signer;
  const json permit = signer.issue(PermitSettings{}, fixed_issue());
  ASSERT_TRUE(verifies(permit, signer.public_key_base64()));

  // Each change touches a covered member. The limits entry only raises max_invoice_lines from the
  // default 50 to 51, and the allowlist entry replaces the list with two entries in swapped order.
  const std::vector<std::pair<std::string, json>> signed_changes = {
      {"counter", 4},
      {"device_id", "another-device"},
      {"limits", {{"max_invoice_lines", 51}, {"max_daily_offline_amount", 100'000'000}}},
      {"offline_allowlist", {"order.update", "order.create"}},
      {"lease_expires_at", "2030-01-01T00:00:00Z"},
  };
  for (const auto& [member, value] : signed_changes) {
    json changed = permit;
    changed[member] = value;
    EXPECT_FALSE(verifies(changed, signer.public_key_base64())) << member;
  }
  json unsigned_change = permit;
  unsigned_change["key_id"] = "other";
  unsigned_change["public_key"] = "ignored";
  // Both members are outside the signed bytes, and verification uses the key passed in, not the
  // one the permit carries.
  EXPECT_TRUE(verifies(unsigned_change, signer.public_key_base64()));
}

TEST(PermitSigner, KeyOverridesForRefusalTests) {
  const PermitSigner signer;
  const PermitSigner other(Ed25519Seed{9, 9, 9});
  EXPECT_NE(signer.public_key_base64(), other.public_key_base64());
  // The server's default seed gives a fixed key, so standalone runs advertise the same one.
  EXPECT_EQ(signer.public_key_base64(), PermitSigner(default_test_seed()).public_key_base64());

  PermitSettings foreign;
  foreign.signing_seed_override = Ed25519Seed{9, 9, 9};
  // Signed with the other seed but still advertising the server's key, so only the other signer's
  // key verifies it.
  const json signed_by_other = signer.issue(foreign, fixed_issue());
  EXPECT_EQ(signed_by_other.at("public_key"), signer.public_key_base64());
  EXPECT_FALSE(verifies(signed_by_other, signer.public_key_base64()));
  EXPECT_TRUE(verifies(signed_by_other, other.public_key_base64()));

  PermitSettings bare;
  bare.send_public_key = false;
  bare.key_id.reset();
  const json without_key = signer.issue(bare, fixed_issue());
  EXPECT_FALSE(without_key.contains("public_key"));
  EXPECT_FALSE(without_key.contains("key_id"));
  // Leaving out public_key and key_id does not touch the signed bytes, so the signature still
  // holds.
  EXPECT_TRUE(verifies(without_key, signer.public_key_base64()));

  PermitSettings odd_key;
  odd_key.public_key_text = " " + signer.public_key_base64() + "\n";
  // The override text is sent exactly as given, surrounding space and line break included.
  EXPECT_EQ(signer.issue(odd_key, fixed_issue()).at("public_key"), *odd_key.public_key_text);
}

TEST(PermitSigner, Base64RoundTripAndRefusals) {
  // Three bytes encode to four characters with no padding, while a single byte needs two padding
  // characters.
  EXPECT_EQ(base64_encode("\x01\x02\xff"), "AQL/");
  EXPECT_EQ(base64_decode("AQL/"), std::string("\x01\x02\xff"));
  EXPECT_EQ(base64_decode("AQ=="), std::string("\x01"));
  EXPECT_FALSE(base64_decode("AQ"));      // padding required
  EXPECT_FALSE(base64_decode("AQL_"));    // URL-safe alphabet
  EXPECT_FALSE(base64_decode("AQ==\n"));  // trailing line break
  EXPECT_EQ(rfc3339_utc(0), "1970-01-01T00:00:00Z");
}

}  // namespace
}  // namespace zelkor::test_support
