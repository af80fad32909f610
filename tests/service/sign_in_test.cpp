// Online login end to end against the test server and a real store, and the choice of the key
// a permit must verify with: pinned from a login answer, required of refreshed permits, and
// always the configured key when one is set.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/core_texts.h"
#include "core/outbox.h"
#include "core/pin.h"
#include "service/device_identity.h"
#include "service/permit_store.h"
#include "service/register_lock.h"
#include "service/service_texts.h"
#include "state_fixture.h"
#include "storage/menu_store.h"
#include "storage/session_store.h"

namespace zelkor::state_test {
namespace {

using nlohmann::json;

// Reads a meta value for assertions: a store failure records a failed expectation and then reads
// as absent, so callers compare straight against a string or std::nullopt without unwrapping a
// Result.
std::optional<std::string> meta(Storage& store, std::string_view key) {
  auto value = get_meta(store, key);
  EXPECT_TRUE(value);
  return value ? *value : std::nullopt;
}

// Builds the same Ed25519 seed on every call, so each PermitSigner made over it gives the same
// public key. The cases below use it as a key other than the test server's.
ts::Ed25519Seed attacker_seed() {
  ts::Ed25519Seed seed{};
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(0xA0 + i);
  return seed;
}

// StateTest whose options() hands configured_key_ to AppStateOptions. A test sets configured_key_
// and calls restart() so the rebuilt state picks up the key.
class SignInTest : public StateTest {
 protected:
  // An empty configured_key_ means no configured key, so verification falls back to the key pinned
  // from a login answer.
  AppStateOptions options() const override { return {configured_key_}; }

  // A load failure records a failed expectation and then reads as no session, the same as a device
  // that never signed in.
  std::optional<DeviceSession> session() {
    auto loaded = load_device_session(store());
    EXPECT_TRUE(loaded);
    return loaded ? *loaded : std::nullopt;
  }

  // Read-modify-write of only the permit part of the server settings. Repeated calls stack, so the
  // case loops first reset to ts::ServerSettings{} and then apply a single change.
  void change_permits(const std::function<void(ts::PermitSettings&)>& change) {
    auto settings = server().settings();
    change(settings.permit);
    server().set_settings(settings);
  }

  // A permit as the refresh endpoint would send it to this device's session.
  Result<Lease> refreshed_permit() {
    // The permit must name the session's device, user and business. Without a session this fails
    // as internal before the server is asked for anything.
    const auto s = session();
    if (!s) return fail(AppError::internal("no session"));
    // issue_permit follows the server's current permit settings, so a preceding change_permits
    // shapes this permit.
    const json permit = server().issue_permit(s->device_uuid, s->user_id);
    // PermitArrival::refresh makes the check take its key from the configured or pinned key and
    // never from the permit itself, unlike a login arrival.
    return store_and_verify_lease(
        state(), permit,
        PermitExpectation{s->business_id, s->device_uuid, s->user_id, PermitArrival::refresh});
  }

  std::optional<std::string> configured_key_;
};

TEST_F(SignInTest, OnlineLoginStoresTheSessionAndUnlocksTheCashier) {
  auto view = login();
  ASSERT_TRUE(view) << app_error_text(view.error());

  const auto device_uuid = meta(store(), "device_uuid");
  ASSERT_TRUE(device_uuid);
  const auto log = server().requests();
  // Exactly two requests: the login, then the catalog snapshot the login fetches itself.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].endpoint, ts::Endpoint::login);
  // The whole body is compared, so an added or renamed field fails here. A first login sends
  // business_id as null.
  EXPECT_EQ(json::parse(log[0].request.body), (json{{"app_version", "1.0.10"},
                                                    {"business_id", nullptr},
                                                    {"device_uuid", *device_uuid},
                                                    {"password", "secret"},
                                                    {"platform", "windows"},
                                                    {"username", "cashier"}}));
  // The login request carries no bearer token. The token comes back in its answer and is sent from
  // the catalog call on.
  EXPECT_FALSE(log[0].request.header("Authorization"));
  EXPECT_EQ(log[1].endpoint, ts::Endpoint::catalog_snapshot);

  const auto s = session();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->business_id, 42);
  EXPECT_EQ(s->device_uuid, *device_uuid);
  EXPECT_EQ(s->user_id, 7);
  EXPECT_EQ(s->user_name, "Test Cashier");
  EXPECT_EQ(log[1].request.header("Authorization"), "Bearer " + s->token);
  EXPECT_EQ(s->last_counter, server().last_permit_counter(*device_uuid));
  // This is the first permit the server issues for this device, so its counter is 1. A second
  // login takes 2.
  EXPECT_EQ(s->last_counter, 1);
  EXPECT_EQ(s->last_server_time, "2025-03-01T10:00:00Z");
  EXPECT_EQ(s->last_sync_at, "2025-03-01T10:00:00Z");  // set by the catalog fetch
  EXPECT_EQ(s->lease_json["device_id"], *device_uuid);

  auto pin = load_pin(store(), 42, 7);
  ASSERT_TRUE(pin && pin->has_value());
  EXPECT_TRUE(verify_pin("1234", (*pin)->pin_hash));
  EXPECT_EQ((*pin)->failures, 0u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'online_login' AND business_id = 42 "
                  "AND user_id = 7 AND payload = '{\"profile\":\"food_full\"}'"),
            1);
  auto menu = list_menu_items(store(), 42);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->size(), server().menu().size());
  EXPECT_FALSE(menu->empty());
  EXPECT_EQ(meta(store(), "business_name"), "Zelkor Test Cafe");
  EXPECT_EQ(meta(store(), "business_service"), "cafe");
  EXPECT_EQ(meta(store(), "lease_public_key"), server().public_key_base64());
  EXPECT_EQ(state().trusted_clock().base, kStartUnix);  // re-anchored on the permit's issue

  EXPECT_TRUE(view->unlocked);
  EXPECT_EQ(view->current_user, (CurrentUser{7, "Test Cashier"}));
  EXPECT_EQ(view->business_id, 42);
  EXPECT_EQ(view->device_uuid, *device_uuid);
  EXPECT_EQ(view->state, SyncState::online_synced);
  EXPECT_FALSE(view->offline_blocked);
  ASSERT_TRUE(view->lease);
  EXPECT_EQ(view->lease->profile, "food_full");
  EXPECT_EQ(view->lease->lease_expires_at, "۱۴۰۳/۱۲/۱۴ ۱۳:۳۰");
  EXPECT_EQ(view->lease->offline_until, "۱۴۰۳/۱۲/۱۸ ۱۳:۳۰");
  EXPECT_EQ(view->deadline_label, "۱۴۰۳/۱۲/۱۸ ۱۳:۳۰");
  EXPECT_EQ(view->last_sync_at, "۱۴۰۳/۱۲/۱۱ ۱۳:۳۰");
  EXPECT_EQ(view->business_name, "Zelkor Test Cafe");
  EXPECT_TRUE(view->warnings.empty());
}

TEST_F(SignInTest, PinRuleIsCheckedBeforeAnyServerCall) {
  // Each input breaks the 4-to-6-digit rule: too short, too long, empty, letters, and three
  // Persian digits. The refusal comes before any request, so the server log stays empty and no
  // session is stored.
  for (const char* pin : {"123", "1234567", "", "abcd", "۱۲۳"}) {
    auto refused = login(pin);
    ASSERT_FALSE(refused) << pin;
    EXPECT_EQ(refused.error(), AppError::validation("PIN must be 4 to 6 digits")) << pin;
  }
  EXPECT_TRUE(server().requests().empty());
  EXPECT_FALSE(session());
}

TEST_F(SignInTest, PinDigitsAreNormalisedBeforeHashing) {
  // Persian digits with other characters around them: hashed as the ASCII digits alone.
  ASSERT_TRUE(login("PIN: ۱۲-۳۴"));
  lock_register(state());
  // The same PIN typed in ASCII, Arabic-Indic and Persian digits unlocks, so typed input is
  // normalised the way the stored hash was. Locking after each attempt makes every attempt start
  // locked.
  for (const char* typed : {"1234", "١٢٣٤", "۱۲۳۴"}) {
    auto unlocked = unlock_session_user(state(), typed);
    ASSERT_TRUE(unlocked) << typed;
    EXPECT_TRUE(unlocked->unlocked);
    lock_register(state());
  }
}

TEST_F(SignInTest, RefusedLoginPermitLeavesNoKeyAndNoSession) {
  struct Case {
    const char* name;
    std::function<void(ts::PermitSettings&)> change;
    std::string_view text;
  };
  // The server took the password: a permit that does not verify never reads as a wrong
  // password ("ورود نامعتبر است."), which would have the cashier type a right one again.
  const Case cases[] = {
      {"another device", [](ts::PermitSettings& p) { p.device_id = "another-device"; },
       kPermitRejectedAtLoginText},
      {"another business", [](ts::PermitSettings& p) { p.business_id = 43; },
       kPermitRejectedAtLoginText},
      {"another user", [](ts::PermitSettings& p) { p.user_id = 8; }, kPermitRejectedAtLoginText},
      {"unknown profile", [](ts::PermitSettings& p) { p.offline_profile = "pos_lite"; },
       kPermitRejectedAtLoginText},
      {"signature by another key",
       [](ts::PermitSettings& p) { p.signing_seed_override = attacker_seed(); },
       kPermitRejectedAtLoginText},
      {"no key at all", [](ts::PermitSettings& p) { p.send_public_key = false; },
       kPermitKeyMissingText},
  };
  // Each case starts from default server settings, so only its own change applies.
  for (const auto& c : cases) {
    server().set_settings(ts::ServerSettings{});
    change_permits(c.change);
    auto refused = login();
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error(), AppError::protocol(std::string(c.text))) << c.name;
    // Besides the exact error, the shown text must differ from the wrong-password text.
    EXPECT_NE(app_error_text(refused.error()), kUnauthorizedText) << c.name;
    // A refused permit leaves nothing half-stored: no pinned key, no session, no PIN row, nobody
    // unlocked.
    EXPECT_FALSE(meta(store(), "lease_public_key")) << c.name;
    EXPECT_FALSE(session()) << c.name;
    EXPECT_EQ(count("SELECT COUNT(*) FROM pins"), 0) << c.name;
    EXPECT_FALSE(state().unlocked_user()) << c.name;
  }
  // The last case's settings (no key sent) are still in force. Refusing again with the same error
  // shows that no earlier attempt pinned a key.
  auto missing = login();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), AppError::protocol(std::string(kPermitKeyMissingText)));

  // An unreadable permit.
  server().set_settings(ts::ServerSettings{});
  // A counter given as text makes the permit unreadable. This is a refusal of its own kind, apart
  // from a permit that reads but fails its checks.
  change_permits([](ts::PermitSettings& p) { p.extra_members = json{{"counter", "seven"}}; });
  auto unreadable = login();
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), AppError::protocol(std::string(kPermitUnreadableText)));
}

// A server put back from a backup sends permits numbered below the one the device holds. The
// password is right: the refusal says why, at a login and at a refresh alike, and a login after
// the device's session has ended takes the permit again.
TEST_F(SignInTest, APermitBehindTheDevicesOneNamesTheServerRestore) {
  const std::string behind =
      "مجوز آفلاینی که سرور فرستاد از مجوز همین دستگاه قدیمی\u200cتر است؛ شاید سرور از نسخهٔ "
      "پشتیبان بازگردانده شده باشد. رمز عبور درست است؛ برای ادامه از حساب این دستگاه خارج شوید "
      "و دوباره وارد شوید.";
  ASSERT_TRUE(login());
  // The held counter is raised far above what the server issues, so a permit with counter 1 is
  // behind it.
  exec("UPDATE device_session SET last_counter = 500");
  change_permits([](ts::PermitSettings& p) { p.counter = 1; });
  auto by_login = login();
  ASSERT_FALSE(by_login);
  auto by_refresh = refreshed_permit();
  ASSERT_FALSE(by_refresh);
  // Login and refresh refuse alike, as a validation error rather than a protocol one, with the
  // same message.
  for (const AppError& refused : {by_login.error(), by_refresh.error()}) {
    EXPECT_EQ(refused, AppError::validation(behind));
    EXPECT_EQ(app_error_text(refused), behind);
  }
  // The refusal leaves the held counter as it was.
  EXPECT_EQ(session()->last_counter, 500);
  // Logout ends the session, so no held counter is left to compare against, and a login with the
  // counter-1 settings still in force succeeds.
  ASSERT_TRUE(logout_device(state()));
  ASSERT_TRUE(login());
}

TEST_F(SignInTest, LoginWithoutBusinessStoresEmptyNames) {
  auto settings = server().settings();
  // With no business in the login answer, both names are stored as empty strings rather than left
  // absent.
  settings.business.sent_at_login = false;
  server().set_settings(settings);
  ASSERT_TRUE(login());
  EXPECT_EQ(meta(store(), "business_name"), "");
  EXPECT_EQ(meta(store(), "business_service"), "");
}

TEST_F(SignInTest, SecondLoginKeepsThePullCursor) {
  ASSERT_TRUE(login());
  // A cursor is planted in the stored session. The second login keeps it while taking the next
  // permit, counter 2.
  exec("UPDATE device_session SET cursor = 'c-17'");
  ASSERT_TRUE(login());
  const auto s = session();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cursor, "c-17");
  EXPECT_EQ(s->last_counter, 2);
}

TEST_F(SignInTest, FailedCatalogFetchDoesNotFailTheLogin) {
  // The catalog snapshot answers 500. The login still succeeds and unlocks, and no last sync time
  // is set because only the catalog fetch sets it.
  server().script(
      ts::EndpointScript::refusal(ts::Endpoint::catalog_snapshot, 500, std::nullopt, "down"));
  auto view = login();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->unlocked);
  EXPECT_FALSE(view->last_sync_at);
}

TEST_F(SignInTest, RefreshedPermitMustVerifyWithThePinnedKey) {
  ASSERT_TRUE(login());
  const auto pinned = meta(store(), "lease_public_key");

  // The server's own key, carried or not.
  ASSERT_TRUE(refreshed_permit());
  change_permits([](ts::PermitSettings& p) { p.send_public_key = false; });
  ASSERT_TRUE(refreshed_permit());

  struct Case {
    const char* name;
    std::function<void(ts::PermitSettings&)> change;
  };
  const std::string attacker_key = ts::PermitSigner(attacker_seed()).public_key_base64();
  // Each case must be refused with kPermitRejectedText and leave the pinned key unchanged. A key
  // carried in a refreshed permit, with or without a matching signature, never replaces the pinned
  // one.
  const Case cases[] = {
      {"signed and carried by another key",
       [&](ts::PermitSettings& p) {
         p.signing_seed_override = attacker_seed();
         p.public_key_text = attacker_key;
       }},
      {"signed by another key, no key carried",
       [](ts::PermitSettings& p) {
         p.send_public_key = false;
         p.signing_seed_override = attacker_seed();
       }},
      {"another key carried, signed by the pinned one",
       [&](ts::PermitSettings& p) { p.public_key_text = attacker_key; }},
      {"another user than the session's", [](ts::PermitSettings& p) { p.user_id = 8; }},
      {"another business than the session's", [](ts::PermitSettings& p) { p.business_id = 43; }},
  };
  for (const auto& c : cases) {
    server().set_settings(ts::ServerSettings{});
    change_permits(c.change);
    auto refused = refreshed_permit();
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error(), AppError::protocol(std::string(kPermitRejectedText))) << c.name;
    EXPECT_EQ(meta(store(), "lease_public_key"), pinned) << c.name;
  }

  // Without a pinned key a refreshed permit cannot introduce one.
  exec("DELETE FROM meta WHERE key = 'lease_public_key'");
  // With the pinned key deleted and default settings, even a permit signed and carried by the
  // server's own key is refused as missing a key.
  server().set_settings(ts::ServerSettings{});
  auto unpinned = refreshed_permit();
  ASSERT_FALSE(unpinned);
  EXPECT_EQ(unpinned.error(), AppError::protocol(std::string(kPermitKeyMissingText)));
  EXPECT_FALSE(meta(store(), "lease_public_key"));
}

TEST_F(SignInTest, ConfiguredKeyAlwaysWins) {
  const std::string attacker_key = ts::PermitSigner(attacker_seed()).public_key_base64();

  // Configured with a key the server does not sign with: even a first login is refused.
  configured_key_ = attacker_key;
  // restart() rebuilds the state so options() passes the new configured key. A first login signed
  // by the server's key then fails against it.
  restart();
  auto refused = login();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), AppError::protocol(std::string(kPermitRejectedAtLoginText)));
  EXPECT_FALSE(meta(store(), "lease_public_key"));

  // Configured with the server's key: a login answer that brings its own key and signature
  // cannot replace it, though nothing was pinned before.
  configured_key_ = " " + server().public_key_base64() + "\n";
  // The configured key has a leading space and a trailing newline, yet matches the server's key,
  // and it is what gets pinned below.
  restart();
  change_permits([&](ts::PermitSettings& p) {
    p.signing_seed_override = attacker_seed();
    p.public_key_text = attacker_key;
  });
  refused = login();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), AppError::protocol(std::string(kPermitRejectedAtLoginText)));
  EXPECT_FALSE(meta(store(), "lease_public_key"));

  server().set_settings(ts::ServerSettings{});
  // With no key in the answer, the login verifies under the configured key and pins the server's
  // key as text without the surrounding whitespace.
  change_permits([](ts::PermitSettings& p) { p.send_public_key = false; });
  ASSERT_TRUE(login());
  EXPECT_EQ(meta(store(), "lease_public_key"), server().public_key_base64());

  // A stored key other than the configured one counts for nothing.
  ASSERT_TRUE(set_meta(store(), "lease_public_key", attacker_key));
  // A refresh still verifies under the configured key even though meta now holds a different one.
  ASSERT_TRUE(refreshed_permit());
}

TEST_F(SignInTest, DeviceIdentifierIsKeptNormalisedOrMadeAnew) {
  // A stored identifier in uppercase with surrounding whitespace is returned trimmed and
  // lowercased, while the stored text is left untouched.
  ASSERT_TRUE(set_meta(store(), "device_uuid", " 0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9\t"));
  auto kept = ensure_device_uuid(state());
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
  EXPECT_EQ(meta(store(), "device_uuid"), " 0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9\t");

  // Each value is rejected: not UUID-shaped, UUID-shaped with a third group starting with 6
  // instead of the kept one's 4, and empty. A new lowercase identifier is made and stored in its
  // place.
  for (const char* bad : {"not-a-uuid", "0f1e2d3c-4b5a-6978-8695-a4b3c2d1e0f9", ""}) {
    ASSERT_TRUE(set_meta(store(), "device_uuid", bad));
    auto made = ensure_device_uuid(state());
    ASSERT_TRUE(made);
    EXPECT_TRUE(is_lowercase_uuid(*made)) << *made;
    EXPECT_NE(*made, bad);
    EXPECT_EQ(meta(store(), "device_uuid"), *made);
    // A second call returns the same identifier, so the new one was stored and is now kept.
    auto again = ensure_device_uuid(state());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *made);
  }
}

}  // namespace
}  // namespace zelkor::state_test
