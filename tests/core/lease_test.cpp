/*
 * Tests offline permits, Lease: reading them from a JSON object or a positional array, and the
 * signed bytes, which are canonical JSON of every member but signature, public_key and key_id. It
 * also covers Ed25519 signatures made and checked with libsodium, the ordered checks of
 * validate_lease, the offline deadline and the allowlist rules. One Signer with a fixed seed signs
 * a permit parsed from kPermitText. Each test alters a fresh copy and checks which LeaseRejection,
 * value or error text comes back, re-signing where only a later check should fail.
 */
#include "core/lease.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <string>

#include "core/base64.h"

namespace zelkor {
namespace {

using nlohmann::json;

// One fixed signing key for every test: seed bytes 1, 2, ..., 32.
struct Signer {
  // Filled by crypto_sign_seed_keypair in the constructor; key_text gives its padded base64 form,
  // the form verify_lease_signature receives keys in.
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};

  // sodium_init returns 0 or 1 when ready and must come before any other libsodium call; the fixed
  // seed gives the same key pair on every run.
  Signer() {
    EXPECT_GE(sodium_init(), 0);
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<unsigned char>(i + 1);
    crypto_sign_seed_keypair(public_key.data(), secret_key.data(), seed.data());
  }

  std::string key_text() const { return base64_encode(public_key); }

  // Signs the permit's signed bytes and stores the signature text in it.
  void sign(Lease& lease) const {
    // The signature covers exactly these bytes, so signing here and verifying in the library must
    // derive them the same way from the permit.
    const std::string message = canonical_json_bytes(lease_signing_value(lease));
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_key.data());
    // Stored as padded base64 of the 64-byte detached signature.
    lease.signature = base64_encode(signature);
  }
};

// Built once on first use and shared, so every permit in every test is signed with one key.
const Signer& signer() {
  static const Signer s;
  return s;
}

// The role "صندوق‌دار" (cashier) written with JSON escapes in the received text.
constexpr const char* kPermitText = R"({
  "lease_id": "L-1",
  "business_id": 42,
  "device_id": "dev-1",
  "user_id": 9,
  "role": "\u0635\u0646\u062f\u0648\u0642\u200c\u062f\u0627\u0631",
  "offline_profile": "food_full",
  "offline_allowlist": ["order.create", "invoice.create", "menu.price"],
  "limits": {"max_invoice_lines": 18446744073709551615, "max_daily_offline_amount": 5000000},
  "issued_at": "2026-03-20T12:00:00Z",
  "lease_expires_at": "2026-03-27T12:00:00+03:30",
  "absolute_offline_until": "2026-03-30T00:00:00Z",
  "counter": 12,
  "nonce": "a\/b\"c\\d\u0001\u001b\b\t\n\f\r\u007f\u00e9",
  "signature": "",
  "public_key": null,
  "key_id": "k1",
  "zz_extra": {"b": 1, "a": 2}
})";

// Each call parses afresh, so changes made in one case never reach another.
Lease sample_lease() {
  auto lease = lease_from_value(json::parse(kPermitText));
  EXPECT_TRUE(lease) << lease.error();
  return *lease;
}

Lease signed_lease() {
  Lease lease = sample_lease();
  signer().sign(lease);
  return lease;
}

TEST(LeaseTest, SignedBytesAreTheCanonicalRecordWithoutTheUnsignedMembers) {
  const std::string expected =
      R"({"absolute_offline_until":"2026-03-30T00:00:00Z","business_id":42,"counter":12,)"
      R"("device_id":"dev-1","issued_at":"2026-03-20T12:00:00Z",)"
      R"("lease_expires_at":"2026-03-27T12:00:00+03:30","lease_id":"L-1",)"
      R"("limits":{"max_daily_offline_amount":5000000,"max_invoice_lines":18446744073709551615},)"
      R"("nonce":"a/b\"c\\d\u0001\u001b\b\t\n\f\r)"
      "\x7f\xc3\xa9"
      R"(","offline_allowlist":["order.create","invoice.create","menu.price"],)"
      R"("offline_profile":"food_full","role":")"
      "\u0635\u0646\u062f\u0648\u0642\u200c\u062f\u0627\u0631"
      R"(","user_id":9})";
  EXPECT_EQ(canonical_json_bytes(lease_signing_value(sample_lease())), expected);
}

TEST(LeaseTest, CanonicalBytesOrderMembersByBytesAtEveryDepth) {
  // Keys sort by UTF-8 bytes, so the empty key comes first and "é", starting with byte 0xC3, comes
  // after "z"; -0 becomes 0, reals take their shortest form such as 1e+300, and NaN and infinity
  // become null.
  json value = json::parse(R"({"z":1,"\u00e9":2,"ab":[{"y":true,"x":null},-0,-12],"a":{}, "":[]})");
  value["f"] = json::array({0.1, 1e300, -2.5, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()});
  EXPECT_EQ(canonical_json_bytes(value),
            "{\"\":[],\"a\":{},\"ab\":[{\"x\":null,\"y\":true},0,-12],"
            "\"f\":[0.1,1e+300,-2.5,null,null],\"z\":1,\"\xc3\xa9\":2}");
  // The canonical value dumps to the same text as the input, so canonicalizing alters nothing that
  // dump shows.
  EXPECT_EQ(canonicalize_json(value).dump(), value.dump());
  EXPECT_EQ(canonical_json_bytes(json("\x1f")), "\"\\u001f\"");
}

TEST(LeaseTest, ReadingKeepsEveryMemberAndRoundTrips) {
  const Lease lease = sample_lease();
  // The largest u64 survives reading whole.
  EXPECT_EQ(lease.limits.max_invoice_lines, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(lease.nonce, "a/b\"c\\d\x01\x1b\b\t\n\f\r\x7f\xc3\xa9");
  // A null public_key reads as an empty optional.
  EXPECT_FALSE(lease.public_key);
  EXPECT_EQ(lease.key_id, "k1");
  // Writing with lease_to_value and reading back gives an equal Lease, so every member survives
  // both ways.
  auto again = lease_from_value(lease_to_value(lease));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, lease);
  // The array form reads by position in declaration order.
  json as_array = json::array();
  for (const char* name :
       {"lease_id", "business_id", "device_id", "user_id", "role", "offline_profile",
        "offline_allowlist", "limits", "issued_at", "lease_expires_at", "absolute_offline_until",
        "counter", "nonce", "signature", "public_key", "key_id"}) {
    as_array.push_back(lease_to_value(lease)[name]);
  }
  auto from_array = lease_from_value(as_array);
  ASSERT_TRUE(from_array) << from_array.error();
  EXPECT_EQ(*from_array, lease);
}

TEST(LeaseTest, ReadingFailures) {
  // with replaces one member of the sample and without removes one, leaving the rest valid so only
  // that member can fail.
  const auto with = [](const char* name, json value) {
    json permit = json::parse(kPermitText);
    permit[name] = std::move(value);
    return permit;
  };
  const auto without = [](const char* name) {
    json permit = json::parse(kPermitText);
    permit.erase(name);
    return permit;
  };
  // lease_id is the first required member in declaration order, hence the empty-object message;
  // limits read as a record, either an object or a two-element array, with its own messages.
  const std::pair<json, const char*> cases[] = {
      {json(nullptr), "invalid type: null, expected struct Lease"},
      {json("permit"), R"(invalid type: string "permit", expected struct Lease)"},
      {json::object(), "missing field `lease_id`"},
      {without("nonce"), "missing field `nonce`"},
      {without("signature"), "missing field `signature`"},
      {with("business_id", 42.0), "invalid type: floating point `42.0`, expected i64"},
      {with("counter", "12"), R"(invalid type: string "12", expected i64)"},
      {with("user_id", json::parse("9223372036854775808")),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {with("signature", nullptr), "invalid type: null, expected a string"},
      {with("offline_allowlist", nullptr), "invalid type: null, expected a sequence"},
      {with("offline_allowlist", {"a", 1}), "invalid type: integer `1`, expected a string"},
      {with("limits", nullptr), "invalid type: null, expected struct LeaseLimits"},
      {with("limits", {1}), "invalid length 1, expected struct LeaseLimits with 2 elements"},
      {with("limits", {1, 2, 3}), "invalid length 3, expected fewer elements in array"},
      {with("limits", {{"max_invoice_lines", -1}, {"max_daily_offline_amount", 1}}),
       "invalid value: integer `-1`, expected u64"},
      {with("limits", {{"max_invoice_lines", 5.0}, {"max_daily_offline_amount", 1}}),
       "invalid type: floating point `5.0`, expected u64"},
      {with("limits", {{"max_invoice_lines", 5}}), "missing field `max_daily_offline_amount`"},
      {with("public_key", 5), "invalid type: integer `5`, expected a string"},
  };
  for (const auto& [value, message] : cases) {
    auto lease = lease_from_value(value);
    ASSERT_FALSE(lease) << value.dump();
    EXPECT_EQ(lease.error(), message) << value.dump();
  }
  // Empty texts, an empty allowlist and limits as a two-element array are all fine.
  auto lease = lease_from_value(with("offline_allowlist", json::array()));
  ASSERT_TRUE(lease);
  // An empty allowlist lets nothing through, not even the empty action.
  EXPECT_FALSE(offline_permit_allows(*lease, ""));
  // The second limit position is max_daily_offline_amount, which accepts -1, while
  // max_invoice_lines is a u64 and refuses it.
  EXPECT_TRUE(lease_from_value(with("limits", {0, -1})));
  EXPECT_TRUE(lease_from_value(with("nonce", "")));
}

TEST(LeaseTest, SignatureCoversEverySignedMemberOnly) {
  const Lease lease = signed_lease();
  const std::string key = signer().key_text();
  ASSERT_TRUE(verify_lease_signature(lease, key));

  // Changing any signed member breaks the signature.
  const std::function<void(Lease&)> changes[] = {
      [](Lease& l) { l.limits.max_invoice_lines -= 1; },
      [](Lease& l) { l.limits.max_daily_offline_amount += 1; },
      [](Lease& l) { std::swap(l.offline_allowlist[0], l.offline_allowlist[1]); },
      [](Lease& l) { l.offline_allowlist.pop_back(); },
      [](Lease& l) { l.counter += 1; },
      [](Lease& l) { l.nonce += " "; },
      [](Lease& l) { l.role = "cashier"; },
      [](Lease& l) { l.issued_at = "2026-03-20T12:00:00+00:00"; },
      [](Lease& l) { l.lease_id.clear(); },
  };
  // The stored signature was made over the unchanged bytes, so every change must give
  // bad_signature; an issued_at naming the same instant in another form counts too, since the
  // signed bytes hold the text.
  for (const auto& change : changes) {
    Lease changed = lease;
    change(changed);
    EXPECT_EQ(verify_lease_signature(changed, key).error(), LeaseRejection::bad_signature);
  }

  // The unsigned members may change freely.
  Lease relabelled = lease;
  // public_key and key_id lie outside the signed bytes.
  relabelled.public_key = "anything";
  relabelled.key_id.reset();
  EXPECT_TRUE(verify_lease_signature(relabelled, key));
}

TEST(LeaseTest, SignatureSurvivesReformattingAndUnknownMembers) {
  const Lease lease = signed_lease();
  // The same permit written differently: other member order, white space, escape forms and an
  // unknown member that the signature does not cover.
  json received = lease_to_value(lease);
  received["zz_extra"] = {{"anything", "goes"}};
  // Indented output with an extra member; zz_extra never reaches the signed bytes, so they are
  // rebuilt exactly.
  std::string text = received.dump(4);
  auto reread = lease_from_value(json::parse(text));
  ASSERT_TRUE(reread);
  EXPECT_TRUE(verify_lease_signature(*reread, signer().key_text()));

  auto escaped = lease_from_value(json::parse(kPermitText));  // \/, \u00e9, \u escapes
  ASSERT_TRUE(escaped);
  // The permit read from the escaped text gives the same signed bytes as the rewritten one, so the
  // first signature verifies it too.
  escaped->signature = lease.signature;
  EXPECT_TRUE(verify_lease_signature(*escaped, signer().key_text()));
}

TEST(LeaseTest, KeyAndSignatureTexts) {
  const Lease lease = signed_lease();
  const std::string key = signer().key_text();
  // A 32-byte key encodes to 44 characters ending in one '='; cutting there gives the unpadded
  // form.
  ASSERT_EQ(key.back(), '=');
  const std::string unpadded = key.substr(0, key.find('='));

  std::string small_order(32, '\0');  // the identity point: small order, not a signing key
  small_order[0] = 1;
  const std::string not_a_point(32, '\xff');  // y above the field prime

  // Only white space around the key is trimmed, Unicode spaces included; inner white space,
  // missing padding, a length other than 32 bytes, the small-order point and a non-point all give
  // bad_public_key.
  const std::pair<std::string, std::optional<LeaseRejection>> keys[] = {
      {key, std::nullopt},
      {key + "\n", std::nullopt},
      {"  " + key + " \r\n", std::nullopt},
      {"\u00a0\u3000" + key + "\u2028", std::nullopt},  // Unicode white space trims too
      {unpadded, LeaseRejection::bad_public_key},
      {key.substr(0, 20) + "\n" + key.substr(20), LeaseRejection::bad_public_key},
      {key.substr(0, 20) + " " + key.substr(20), LeaseRejection::bad_public_key},
      {"", LeaseRejection::bad_public_key},
      {base64_encode(std::string(31, 'k')), LeaseRejection::bad_public_key},
      {base64_encode(std::string(33, 'k')), LeaseRejection::bad_public_key},
      {base64_encode(small_order), LeaseRejection::bad_public_key},
      {base64_encode(not_a_point), LeaseRejection::bad_public_key},
  };
  for (const auto& [text, outcome] : keys) {
    auto result = verify_lease_signature(lease, text);
    if (outcome) {
      ASSERT_FALSE(result) << text;
      EXPECT_EQ(result.error(), *outcome) << text;
    } else {
      EXPECT_TRUE(result) << text;
    }
  }

  auto signature_bytes = *base64_decode(lease.signature);
  auto high_s = signature_bytes;
  high_s[63] |= 0xF0;  // S far above the group order
  // The signature text is trimmed like the key; dropping the padding, a 63-byte signature, an
  // out-of-range S and text that is not base64 all fail.
  const std::pair<std::string, bool> signatures[] = {
      {lease.signature, true},
      {" " + lease.signature + "\n", true},
      {lease.signature.substr(0, lease.signature.size() - 2), false},  // padding dropped
      {base64_encode(std::span(signature_bytes.data(), 63)), false},
      {base64_encode(high_s), false},
      {"not base64!", false},
      {"", false},
  };
  for (const auto& [text, good] : signatures) {
    Lease copy = lease;
    copy.signature = text;
    auto result = verify_lease_signature(copy, key);
    EXPECT_EQ(result.has_value(), good) << text;
    // Only errors are inspected here, since an unexpected success is already reported by the check
    // above.
    if (!good && !result) {
      EXPECT_EQ(result.error(), LeaseRejection::bad_signature);
    }
  }
  // A bad key is reported before a bad signature.
  Lease unsigned_lease = lease;
  unsigned_lease.signature = "x";
  EXPECT_EQ(verify_lease_signature(unsigned_lease, unpadded).error(),
            LeaseRejection::bad_public_key);
}

TEST(LeaseTest, AcceptanceChecksRunInOrder) {
  const std::string key = signer().key_text();
  // resign re-signs after the change so the signature still matches; key is the text handed to
  // validate_lease, and an empty outcome means accepted.
  struct Case {
    const char* what;
    std::function<void(Lease&)> change;
    bool resign;
    std::string key;
    std::optional<LeaseRejection> outcome;
  };
  // The cases fix the order of checks: identity (business, device, user) first, then counter,
  // profile and allowlist, and only then key and signature; the first case reports
  // identity_mismatch although its key is empty and its signature stale.
  const Case cases[] = {
      {"accepted", [](Lease&) {}, true, key, std::nullopt},
      {"other device, higher counter, bad key", [](Lease& l) { l.device_id = "dev-2"; }, false, "",
       LeaseRejection::identity_mismatch},
      {"other business", [](Lease& l) { l.business_id = 43; }, true, key,
       LeaseRejection::identity_mismatch},
      {"other user", [](Lease& l) { l.user_id = 10; }, true, key,
       LeaseRejection::identity_mismatch},
      {"device differs in case", [](Lease& l) { l.device_id = "DEV-1"; }, true, key,
       LeaseRejection::identity_mismatch},
      {"counter equal, unknown profile",
       [](Lease& l) {
         // 5 equals the last accepted counter given to validate_lease, so it is not newer, and
         // this check comes before the unknown profile.
         l.counter = 5;
         l.offline_profile = "x";
       },
       true, key, LeaseRejection::counter_not_newer},
      {"counter lower and negative", [](Lease& l) { l.counter = -3; }, true, key,
       LeaseRejection::counter_not_newer},
      {"profile differs in case", [](Lease& l) { l.offline_profile = "Food_full"; }, true, key,
       LeaseRejection::unknown_profile},
      {"universal_min with menu.price, unsigned",
       [](Lease& l) { l.offline_profile = "universal_min"; }, false, "",
       LeaseRejection::profile_allowlist_mismatch},
      {"universal_min with exactly order.",
       [](Lease& l) {
         l.offline_profile = "universal_min";
         // universal_min refuses any entry beginning with "order." or "menu.", even the bare
         // "order.".
         l.offline_allowlist = {"invoice.create", "order."};
       },
       true, key, LeaseRejection::profile_allowlist_mismatch},
      {"universal_min with orders. and menux",
       [](Lease& l) {
         l.offline_profile = "universal_min";
         // None of these begins with exactly "order." or "menu.", so they pass.
         l.offline_allowlist = {"orders.create", "orderXcreate", "menu", "invoice.create"};
       },
       true, key, std::nullopt},
      {"universal_min with an empty allowlist",
       [](Lease& l) {
         l.offline_profile = "universal_min";
         // An empty list has no such entry and passes.
         l.offline_allowlist.clear();
       },
       true, key, std::nullopt},
      {"bad key", [](Lease&) {}, true, "AAAA", LeaseRejection::bad_public_key},
      {"not signed after change", [](Lease& l) { l.nonce = "other"; }, false, key,
       LeaseRejection::bad_signature},
  };
  for (const auto& c : cases) {
    Lease lease = signed_lease();
    c.change(lease);
    if (c.resign) signer().sign(lease);
    // The expected identity is business 42, device "dev-1" and user 9, with 5 as the last accepted
    // counter, below the sample's 12.
    auto result = validate_lease(lease, c.key, 42, "dev-1", 9, 5);
    if (c.outcome) {
      ASSERT_FALSE(result) << c.what;
      EXPECT_EQ(result.error(), *c.outcome) << c.what;
    } else {
      EXPECT_TRUE(result) << c.what;
    }
  }
  // The numeric values of LeaseRejection are pinned as well.
  EXPECT_EQ(static_cast<int>(LeaseRejection::bad_public_key), 1);
  EXPECT_EQ(static_cast<int>(LeaseRejection::profile_allowlist_mismatch), 6);
}

TEST(LeaseTest, DeadlineIsTheEarlierEndTime) {
  struct Case {
    const char* expires;
    const char* until;
    std::optional<std::int64_t> deadline;
    std::int32_t offset;
  };
  // The deadline is the earlier instant in unix seconds, kept with the offset of the text it came
  // from, +03:30 being 12600 seconds; a time without an offset, a non-time or an empty text gives
  // none.
  const Case cases[] = {
      {"2026-03-27T12:00:00Z", "2026-03-30T00:00:00Z", 1774612800, 0},
      {"2026-03-27T12:00:00Z", "2026-03-25T00:00:00+03:30", 1774384200, 12600},
      // The same instant twice: lease_expires_at's form, with its offset, is kept.
      {"2026-03-27T15:30:00+03:30", "2026-03-27T12:00:00Z", 1774612800, 12600},
      {"2026-03-27T12:00:00", "2026-03-30T00:00:00Z", std::nullopt, 0},  // no offset
      {"2026-03-27T12:00:00Z", "soon", std::nullopt, 0},
      {"", "", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    Lease lease = sample_lease();
    lease.lease_expires_at = c.expires;
    lease.absolute_offline_until = c.until;
    auto deadline = offline_deadline(lease);
    ASSERT_EQ(deadline.has_value(), c.deadline.has_value()) << c.expires << " " << c.until;
    if (!deadline) {
      // Without a deadline the lease is never in force.
      EXPECT_FALSE(lease_valid_now(lease, TrustedClock{0, 0, 0}));
      continue;
    }
    EXPECT_EQ(deadline->unix_seconds, *c.deadline);
    EXPECT_EQ(deadline->offset_seconds, c.offset);
  }
}

TEST(LeaseTest, InForceUpToTheDeadlineOnTheTrustedClock) {
  Lease lease = sample_lease();
  lease.lease_expires_at = "2026-03-27T12:00:00Z";  // 1774612800
  // The extra half second does not move the deadline past 1774612800.
  lease.absolute_offline_until = "2026-03-27T12:00:00.5Z";
  // The trusted time is the first field plus the second: 1774612000 + 800 is exactly the deadline
  // and still in force, while one second more is past it.
  EXPECT_TRUE(lease_valid_now(lease, TrustedClock{1774612000, 800, 0}));
  EXPECT_FALSE(lease_valid_now(lease, TrustedClock{1774612000, 801, 0}));
  // The wall clock plays no part.
  EXPECT_TRUE(lease_valid_now(lease, TrustedClock{1774612800, 0, 4000000000}));
  // A reading beyond the representable range is past every deadline.
  EXPECT_FALSE(
      lease_valid_now(lease, TrustedClock{0, std::numeric_limits<std::uint64_t>::max(), 0}));
  EXPECT_FALSE(
      lease_valid_now(lease, TrustedClock{std::numeric_limits<std::int64_t>::min(), 0, 0}));
}

// Entries match whole and case-sensitively, with no trimming or prefixes; has_order_or_menu_entry
// instead looks for entries beginning with "order." or "menu.".
TEST(LeaseTest, AllowlistMatchesExactly) {
  const Lease lease = sample_lease();
  EXPECT_TRUE(offline_permit_allows(lease, "order.create"));
  EXPECT_TRUE(offline_permit_allows(lease, "menu.price"));
  EXPECT_FALSE(offline_permit_allows(lease, "Order.create"));
  EXPECT_FALSE(offline_permit_allows(lease, "order.create "));
  EXPECT_FALSE(offline_permit_allows(lease, "order"));
  EXPECT_FALSE(has_order_or_menu_entry({"invoice.create", "expense.create", "ordering", "menu"}));
  EXPECT_TRUE(has_order_or_menu_entry({"menu."}));
  EXPECT_FALSE(has_order_or_menu_entry({}));
}

}  // namespace
}  // namespace zelkor
