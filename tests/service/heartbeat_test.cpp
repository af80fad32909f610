// The heartbeat against the test server: failed contacts and the offline state, permits offered
// with the answer, the minimum application version, and the follow-up sync run.
#include "service/heartbeat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "service/permit_store.h"
#include "service/status_builder.h"
#include "service/sync_health.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

class HeartbeatTest : public SyncTest {};

TEST_F(HeartbeatTest, ThreeFailedContactsGoOfflineAndAnAnswerComesBack) {
  login();
  const ts::EndpointScript failures[] = {
      ts::EndpointScript::respond(ts::Endpoint::heartbeat, 500, "oops"),
      ts::EndpointScript::dropped(ts::Endpoint::heartbeat),
      ts::EndpointScript::refusal(ts::Endpoint::heartbeat, 503, std::nullopt, "busy"),
  };
  for (const auto& script : failures) server_->script(script);

  for (std::uint32_t n = 1; n <= 3; ++n) {
    auto view = send_heartbeat(*state_);
    ASSERT_TRUE(view) << app_error_text(view.error());
    EXPECT_EQ(state_->sync_health().failed_contacts, n);
    EXPECT_EQ(view->state, n < 3 ? SyncState::online_synced : SyncState::offline_pending);
  }

  auto view = send_heartbeat(*state_);
  ASSERT_TRUE(view);
  EXPECT_EQ(state_->sync_health().failed_contacts, 0u);
  EXPECT_EQ(view->state, SyncState::online_synced);
}

TEST_F(HeartbeatTest, ARefusedSessionIsToldAsSuchUntilAnAnswer) {
  login();
  // The server refuses the token: without a code, or with its own code and English words.
  const ts::EndpointScript refusals[] = {
      ts::EndpointScript::refusal(ts::Endpoint::heartbeat, 401, std::nullopt, "Unauthenticated."),
      ts::EndpointScript::refusal(ts::Endpoint::heartbeat, 401, "unauthenticated",
                                  "Unauthenticated."),
  };
  for (const auto& refusal : refusals) {
    server_->script(refusal);
    auto view = send_heartbeat(*state_);
    ASSERT_TRUE(view) << app_error_text(view.error());
    EXPECT_TRUE(state_->sync_health().session_refused);
    EXPECT_TRUE(view->red);
    EXPECT_EQ(view->state_label, "نشست دستگاه را سرور نپذیرفت");
    ASSERT_FALSE(view->warnings.empty());
    EXPECT_EQ(view->warnings[0].code, "session_refused");
    EXPECT_EQ(view->warnings[0].level, "danger");
  }
  // A heartbeat that is not answered at all is a network down, not a refused session.
  auto answered = send_heartbeat(*state_);
  ASSERT_TRUE(answered);
  EXPECT_FALSE(state_->sync_health().session_refused);
  EXPECT_NE(answered->state_label, "نشست دستگاه را سرور نپذیرفت");
  server_->script(ts::EndpointScript::dropped(ts::Endpoint::heartbeat));
  auto dropped = send_heartbeat(*state_);
  ASSERT_TRUE(dropped);
  EXPECT_FALSE(state_->sync_health().session_refused);
  EXPECT_NE(dropped->state_label, "نشست دستگاه را سرور نپذیرفت");
}

TEST_F(HeartbeatTest, PermitsOfferedWithTheAnswer) {
  login();
  const DeviceSession start = session();
  auto settings = server_->settings();
  settings.heartbeat_offers_permit = true;

  // A counter equal to the stored one is ignored; so is a permit without a signature.
  settings.permit.counter = start.last_counter;
  server_->set_settings(settings);
  ASSERT_TRUE(send_heartbeat(*state_));
  EXPECT_EQ(session(), start);

  settings.permit.counter = start.last_counter + 5;
  server_->set_settings(settings);
  {
    // Strip the signature on the way: a raw answer built from a real permit.
    json permit = server_->issue_permit(start.device_uuid, kCashier);
    permit.erase("signature");
    json data = {{"server_time", "2026-01-01T00:00:00Z"}, {"lease", permit}};
    server_->script(ts::EndpointScript::respond(ts::Endpoint::heartbeat, 200,
                                                json{{"success", true}, {"data", data}}.dump()));
    ASSERT_TRUE(send_heartbeat(*state_));
    EXPECT_EQ(session(), start);
  }

  // A newer counter with a bad signature is dropped and the heartbeat goes on.
  settings.permit.counter = start.last_counter + 10;
  settings.permit.signing_seed_override = ts::Ed25519Seed{};
  server_->set_settings(settings);
  {
    auto view = send_heartbeat(*state_);
    ASSERT_TRUE(view);
    EXPECT_EQ(session(), start);
    EXPECT_EQ(state_->sync_health().failed_contacts, 0u);
  }

  // A newer, well-signed permit is stored with its counter.
  settings.permit.signing_seed_override.reset();
  settings.permit.counter = start.last_counter + 20;
  server_->set_settings(settings);
  ASSERT_TRUE(send_heartbeat(*state_));
  const DeviceSession after = session();
  EXPECT_EQ(after.last_counter, start.last_counter + 20);
  EXPECT_EQ(after.lease_json["counter"], start.last_counter + 20);
  EXPECT_EQ(permit_counter_member(after.lease_json), start.last_counter + 20);
}

TEST_F(HeartbeatTest, APermitThatRanOutWhileTheServerWasAwayIsRefreshedWhenItAnswers) {
  auto settings = server_->settings();
  settings.permit.valid_for_seconds = 60;
  server_->set_settings(settings);
  login();
  state_->set_unlocked_user(std::nullopt);  // the lock screen polls as well

  // The server is away for 75 seconds, the permit's whole life and more.
  server_->script(ts::EndpointScript::dropped(ts::Endpoint::heartbeat));
  clock_.advance(std::chrono::seconds(75));
  auto away = send_heartbeat(*state_);
  ASSERT_TRUE(away) << app_error_text(away.error());
  EXPECT_TRUE(away->offline_blocked);
  EXPECT_EQ(away->state, SyncState::offline_blocked);

  // It answers again, with long permits: the next heartbeat takes one, without a sign-in.
  settings.permit.valid_for_seconds = 3 * 24 * 3600;
  server_->set_settings(settings);
  server_->clear_requests();
  auto back = send_heartbeat(*state_);
  ASSERT_TRUE(back) << app_error_text(back.error());
  EXPECT_EQ(server_->requests_to(ts::Endpoint::lease_refresh).size(), 1u);
  EXPECT_FALSE(back->offline_blocked);
  EXPECT_EQ(back->state, SyncState::online_synced);
  EXPECT_TRUE(back->warnings.empty());
  EXPECT_EQ(session().last_counter, server_->last_permit_counter(session().device_uuid));

  // A permit in force and far from its end is not asked for again.
  server_->clear_requests();
  ASSERT_TRUE(send_heartbeat(*state_));
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::lease_refresh).empty());
}

TEST_F(HeartbeatTest, AnEndingPermitIsRefreshed) {
  auto settings = server_->settings();
  settings.permit.valid_for_seconds = 3600;
  server_->set_settings(settings);
  login();
  const std::int64_t first = session().last_counter;
  const std::optional<Lease> stored = read_stored_permit(session());
  ASSERT_TRUE(stored);
  auto ending = permit_deadline_warning(*stored, state_->trusted_clock());
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->code, "lease_ending");

  // While more than half of its life is left it is not asked for at every poll.
  settings.permit.valid_for_seconds = 3 * 24 * 3600;
  server_->set_settings(settings);
  ASSERT_TRUE(send_heartbeat(*state_));
  EXPECT_EQ(session().last_counter, first);

  clock_.advance(std::chrono::seconds(1900));
  auto view = send_heartbeat(*state_);
  ASSERT_TRUE(view) << app_error_text(view.error());
  EXPECT_GT(session().last_counter, first);
  EXPECT_TRUE(view->warnings.empty());
}

// A server whose permits last a day renews them while it answers: the status never asks the
// cashier to bring an online register online. Once the register counts as offline, it does.
TEST_F(HeartbeatTest, ADayLongPermitIsToldAsEndingOnlyWhileTheServerIsAway) {
  auto settings = server_->settings();
  settings.permit.valid_for_seconds = 24 * 3600;
  server_->set_settings(settings);
  login();
  clock_.advance(std::chrono::seconds(13 * 3600));
  auto online = send_heartbeat(*state_);
  ASSERT_TRUE(online) << app_error_text(online.error());
  EXPECT_EQ(state_->sync_health().failed_contacts, 0u);
  EXPECT_TRUE(online->warnings.empty()) << online->warnings[0].text;
  ASSERT_TRUE(build_status_view(*state_));
  EXPECT_TRUE(build_status_view(*state_)->warnings.empty());

  for (std::uint32_t failed = 1; failed <= kOfflineAfterFailedContacts; ++failed) {
    server_->script(ts::EndpointScript::dropped(ts::Endpoint::heartbeat));
    auto away = send_heartbeat(*state_);
    ASSERT_TRUE(away);
    if (failed < kOfflineAfterFailedContacts) {
      EXPECT_EQ(away->state, SyncState::online_synced);
      EXPECT_TRUE(away->warnings.empty()) << failed;
      continue;
    }
    EXPECT_EQ(away->state, SyncState::offline_pending);
    ASSERT_EQ(away->warnings.size(), 1u);
    EXPECT_EQ(away->warnings[0].code, "lease_ending");
    EXPECT_THAT(away->warnings[0].text, testing::EndsWith(" مانده است؛ دستگاه را آنلاین کنید."));
  }

  auto back = send_heartbeat(*state_);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->warnings.empty());
}

TEST_F(HeartbeatTest, NewerMinimumVersionStopsBeforeClockPermitAndSync) {
  login();
  add_document(test_uuid(1), "invoice", json{{"total", 1}});
  auto settings = server_->settings();
  settings.min_app_version = "  9.0.0 ";
  settings.heartbeat_offers_permit = true;
  server_->set_settings(settings);
  const DeviceSession start = session();

  auto view = send_heartbeat(*state_);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->update_required);
  EXPECT_EQ(view->min_app_version, "9.0.0");
  EXPECT_EQ(get_meta(*store_, "min_app_version")->value_or("<none>"), "9.0.0");
  EXPECT_EQ(state_->sync_health().failed_contacts, 0u);
  EXPECT_EQ(session(), start);  // the offered permit was not taken
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::sync_push).empty());
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::lease_refresh).empty());
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "pending");

  // A blank minimum clears the field and stores the empty text; the queue then goes out.
  settings.min_app_version = " ";
  server_->set_settings(settings);
  view = send_heartbeat(*state_);
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->update_required);
  EXPECT_FALSE(state_->min_app_version());
  EXPECT_EQ(get_meta(*store_, "min_app_version")->value_or("<none>"), "");
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "synced");
}

TEST_F(HeartbeatTest, WaitingOperationsStartASyncRun) {
  login();
  // Nothing waiting: no sync run.
  ASSERT_TRUE(send_heartbeat(*state_));
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::lease_refresh).empty());

  add_document(test_uuid(1), "invoice", json{{"total", 1}});
  auto view = send_heartbeat(*state_);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->pending_operations, 0u);
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "synced");

  // Conflicts alone start a run on every poll.
  add_operation(test_uuid(2), "order.status", json{{"local_uuid", "x"}}, "conflict");
  server_->clear_requests();
  view = send_heartbeat(*state_);
  ASSERT_TRUE(view);
  EXPECT_EQ(server_->requests_to(ts::Endpoint::sync_pull).size(), 1u);
  EXPECT_EQ(view->state, SyncState::sync_conflict);
}

TEST_F(HeartbeatTest, ALockedRegisterCountsOneFailedContactPerPoll) {
  login();
  state_->set_unlocked_user(std::nullopt);
  add_document(test_uuid(1), "invoice", json{{"total", 1}});
  for (int poll = 0; poll < 4; ++poll) {
    auto view = send_heartbeat(*state_);
    ASSERT_TRUE(view);
    EXPECT_EQ(state_->sync_health().failed_contacts, 1u);
    EXPECT_EQ(view->state, SyncState::online_degraded);
  }
  EXPECT_EQ(outbox_row(test_uuid(1))->status, "pending");
}

TEST_F(HeartbeatTest, WithoutADeviceSessionNothingIsSent) {
  auto view = send_heartbeat(*state_);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->offline_blocked);
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_EQ(state_->sync_health().failed_contacts, 0u);
}

}  // namespace
}  // namespace zelkor::sync_test
