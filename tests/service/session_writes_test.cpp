// The device session as the server threads write it: a heartbeat and a sync run that overlap
// each keep what the other saved, and a pull cursor the server no longer knows is dropped with
// the one the logout keeps, so the next pull reads the change log from its start.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>

#include "service/heartbeat.h"
#include "service/kept_pull_cursor.h"
#include "service/register_lock.h"
#include "service/sync_run.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWaitLimit = 20s;

class SessionWritesTest : public SyncTest {
 protected:
  // One change more in the server's log, so the next pull names a newer cursor.
  void add_server_change() {
    auto item = server_->menu().empty() ? ts::ServerMenuItem{} : server_->menu().front();
    if (item.id == 0) {
      item.id = 301;
      item.name = "Tea";
    }
    item.price += 1'000;
    ++item.version;
    server_->put_menu_item(item);
  }

  void offer_permits_with_heartbeats() {
    auto settings = server_->settings();
    settings.heartbeat_offers_permit = true;
    server_->set_settings(settings);
  }
};

// The heartbeat reads the session and waits for its answer while a sync run saves a newer cursor;
// the permit the answer brings then goes in without taking the cursor or the sync time back.
TEST_F(SessionWritesTest, AHeartbeatAnsweredAfterASyncKeepsTheSyncsCursor) {
  login();
  ASSERT_TRUE(run_sync(*state_));
  const DeviceSession first = session();
  ASSERT_TRUE(first.cursor);
  offer_permits_with_heartbeats();
  add_server_change();
  clock_.advance(60s);

  const std::string heartbeat_path = "/devices/heartbeat";
  server_->hold_next_at(heartbeat_path);
  auto heartbeat = std::async(std::launch::async, [this] { return send_heartbeat(*state_); });
  ASSERT_TRUE(server_->wait_for_held_at(heartbeat_path, 1, kWaitLimit));

  auto synced = run_sync(*state_);
  ASSERT_TRUE(synced) << app_error_text(synced.error());
  const DeviceSession after_sync = session();
  ASSERT_TRUE(after_sync.cursor);
  ASSERT_NE(after_sync.cursor, first.cursor);
  ASSERT_NE(after_sync.last_sync_at, first.last_sync_at);

  server_->release_path(heartbeat_path);
  auto beat = heartbeat.get();
  ASSERT_TRUE(beat) << app_error_text(beat.error());

  const DeviceSession end = session();
  EXPECT_EQ(end.cursor, after_sync.cursor);
  EXPECT_EQ(end.last_sync_at, after_sync.last_sync_at);
  EXPECT_EQ(end.last_server_time, after_sync.last_server_time);
  // The heartbeat's permit, issued after the run's refresh, is the one in force.
  EXPECT_GT(end.last_counter, after_sync.last_counter);
  EXPECT_EQ(end.last_counter, server_->last_permit_counter(end.device_uuid));
}

// The sync run refreshed its permit and waits for its pull while a heartbeat stores a newer one;
// the run then saves its cursor and leaves the newer permit in force.
TEST_F(SessionWritesTest, ASyncAnsweredAfterAHeartbeatKeepsTheHeartbeatsPermit) {
  login();
  offer_permits_with_heartbeats();
  add_server_change();

  const std::string pull_path = "/sync/pull";
  server_->hold_path(pull_path);
  auto run = std::async(std::launch::async, [this] { return run_sync(*state_); });
  ASSERT_TRUE(server_->wait_for_held_at(pull_path, 1, kWaitLimit));
  const std::int64_t refreshed = session().last_counter;

  auto beat = send_heartbeat(*state_);
  ASSERT_TRUE(beat) << app_error_text(beat.error());
  const DeviceSession after_heartbeat = session();
  ASSERT_GT(after_heartbeat.last_counter, refreshed);

  server_->release_path(pull_path);
  auto synced = run.get();
  ASSERT_TRUE(synced) << app_error_text(synced.error());

  const DeviceSession end = session();
  ASSERT_TRUE(end.cursor);
  EXPECT_TRUE(end.last_sync_at);
  EXPECT_EQ(end.last_counter, after_heartbeat.last_counter);
  EXPECT_EQ(end.lease_json, after_heartbeat.lease_json);
}

// A server put back from a backup does not know the register's cursor: the answer drops it, and
// the one a logout kept, and the next pull reads the log from its start, after a new sign-in too.
TEST_F(SessionWritesTest, ACursorTheServerDoesNotKnowIsDropped) {
  for (const bool sign_in_again : {false, true}) {
    SCOPED_TRACE(sign_in_again ? "after a logout and sign-in" : "the same session");
    login();
    exec("UPDATE device_session SET cursor = 'c-999'");
    ASSERT_TRUE(keep_pull_cursor(*store_, session()));

    auto refused = run_sync(*state_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(app_error_code(refused.error()), "invalid_cursor");
    EXPECT_FALSE(session().cursor);
    const DeviceSession dropped = session();
    EXPECT_EQ(*kept_pull_cursor(*store_, dropped.business_id, dropped.device_uuid), std::nullopt);

    if (sign_in_again) {
      ASSERT_TRUE(logout_device(*state_));
      login();
      EXPECT_FALSE(session().cursor);
    }
    server_->clear_requests();
    auto synced = run_sync(*state_);
    ASSERT_TRUE(synced) << app_error_text(synced.error());
    const auto pulls = server_->requests_to(ts::Endpoint::sync_pull);
    ASSERT_FALSE(pulls.empty());
    const json sent = json::parse(pulls.front().request.body);
    EXPECT_TRUE(!sent.contains("cursor") || sent["cursor"] == "") << sent.dump();
    EXPECT_TRUE(session().cursor);
    ASSERT_TRUE(logout_device(*state_));
  }
}

}  // namespace
}  // namespace zelkor::sync_test
