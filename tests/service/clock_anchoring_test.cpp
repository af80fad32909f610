// The trusted clock against wrong times, end to end on a real store and the test server: a wall
// clock that was wrong when the register first started, a heartbeat carrying a server time far
// ahead, and a wall clock wound back after the server anchored the clock. A login sets the
// clock right; the wall clock never extends the permit.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "service/clock_anchor.h"
#include "service/clock_tick.h"
#include "service/heartbeat.h"
#include "service/local_orders.h"
#include "service/status_builder.h"
#include "service/sync_run.h"
#include "state_fixture.h"
#include "storage/session_store.h"

namespace zelkor::state_test {
namespace {

using std::chrono::hours;

constexpr std::int64_t kDay = 24 * 3600;
constexpr std::int64_t kYear = 365 * kDay;

class ClockAnchoringTest : public StateTest {
 protected:
  std::optional<std::string> meta(std::string_view key) {
    auto value = get_meta(store(), key);
    EXPECT_TRUE(value);
    return value ? *value : std::nullopt;
  }

  std::int64_t session_counter() {
    auto loaded = load_device_session(store());
    EXPECT_TRUE(loaded && loaded->has_value());
    return loaded && loaded->has_value() ? (*loaded)->last_counter : 0;
  }

  std::int64_t reading() {
    const TrustedClock clock = state().trusted_clock();
    return clock.base + static_cast<std::int64_t>(clock.elapsed);
  }

  // An offline order: refused with offline_blocked while the permit is not in force.
  Result<LocalDocument> sell() {
    // An item of the catalogue the login fetched, priced as the menu holds it.
    const std::string name = text("SELECT name FROM menu_items WHERE id = 101");
    const std::int64_t price = count("SELECT price FROM menu_items WHERE id = 101");
    return create_local_order(state(), "4", {{name, 1.0, price, 0}}, "");
  }
  void expect_sale_blocked(const char* where) {
    auto sale = sell();
    ASSERT_FALSE(sale) << where;
    EXPECT_EQ(sale.error().kind(), ErrorKind::offline_blocked) << where;
  }

  // The status view, whose state must agree with its offline_blocked flag from the first call.
  void expect_blocked(bool blocked, const char* where) {
    auto view = build_status_view(state());
    ASSERT_TRUE(view) << where;
    EXPECT_EQ(view->offline_blocked, blocked) << where;
    EXPECT_EQ(view->state == SyncState::offline_blocked, blocked) << where;
    EXPECT_EQ(view->red, blocked) << where;
  }

  void set_server_time(std::optional<std::int64_t> unix_seconds) {
    auto settings = server().settings();
    settings.server_time_text =
        unix_seconds ? std::optional<std::string>(ts::rfc3339_utc(*unix_seconds)) : std::nullopt;
    server().set_settings(settings);
  }
};

TEST_F(ClockAnchoringTest, WallClockAYearAheadAtFirstStartIsSetRightByTheLogin) {
  // The very first start, the date a year ahead; the tick stores the anchor it started from.
  clock_.set_wall(from_unix_seconds(kStartUnix + kYear));
  restart();
  ASSERT_TRUE(check_clock(state()));
  EXPECT_EQ(meta("clock_server"), std::to_string(kStartUnix + kYear));
  EXPECT_EQ(meta("clock_source"), "wall");

  // The date is set right and the register started again: the stored base is still a year
  // ahead, but it never came from the server.
  clock_.set_wall(from_unix_seconds(kStartUnix));
  restart();
  EXPECT_EQ(reading(), kStartUnix + kYear);
  EXPECT_FALSE(state().trusted_clock().from_server);

  // The login anchors on the server's time (the test server runs on the right date).
  ASSERT_TRUE(login());
  EXPECT_EQ(reading(), kStartUnix);
  EXPECT_EQ(meta("clock_server"), std::to_string(kStartUnix));
  EXPECT_EQ(meta("clock_source"), "server");
  expect_blocked(false, "after the login");
  auto sale = sell();
  EXPECT_TRUE(sale) << app_error_text(sale.error());

  // The anchor was stored with the login, so a restart before any tick keeps it.
  restart();
  EXPECT_EQ(reading(), kStartUnix);
  EXPECT_TRUE(state().trusted_clock().from_server);
  expect_blocked(false, "after a restart");
}

TEST_F(ClockAnchoringTest, AnAnswerTimeFarAheadIsNotTakenAndWorkGoesOn) {
  struct Case {
    const char* name;
    std::int64_t counted_hours;  // counted after the login, before the answer
    std::int64_t slept_hours;    // passed on the wall clock uncounted (the computer slept)
    std::optional<std::int64_t> server_time;  // after the login's time; none: the true time
    bool taken;
  };
  const Case cases[] = {
      {"ten days ahead", 0, 0, 10 * kDay, false},
      {"a year ahead", 0, 0, kYear, false},
      {"after a sleep beyond a day, within the permit's life", 0, 30, std::nullopt, true},
      {"past the permit, within a day of the reading", 70, 0, 3 * kDay + 20 * 3600, true},
      {"past the permit, beyond a day of the reading", 70, 0, 4 * kDay + 3600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(login());  // a permit issued now, in force for 3 days
    const std::int64_t signed_in = reading();
    clock_.advance(hours(c.counted_hours));
    ASSERT_TRUE(check_clock(state()));
    clock_.set_wall(from_unix_seconds(signed_in + (c.counted_hours + c.slept_hours) * 3600));
    const std::int64_t sent = c.server_time ? signed_in + *c.server_time
                                            : signed_in + (c.counted_hours + c.slept_hours) * 3600;
    set_server_time(c.server_time ? std::optional<std::int64_t>(sent) : std::nullopt);
    const std::int64_t before = reading();
    // The heartbeat and the sync run both re-anchor on the answer's time.
    ASSERT_TRUE(send_heartbeat(state()));
    EXPECT_EQ(reading(), c.taken ? sent : before);
    ASSERT_TRUE(run_sync(state()));
    EXPECT_EQ(reading(), c.taken ? sent : before);
    if (!c.taken) {
      expect_blocked(false, "after a time out of reach");
      auto sale = sell();
      EXPECT_TRUE(sale) << app_error_text(sale.error());
    }
    set_server_time(std::nullopt);
  }
}

// The day's limit holds the clock by itself: with the permit's renewal refused, nothing else
// brings a clock pushed ahead back, and the answer's time must not have moved it.
TEST_F(ClockAnchoringTest, AnAnswerTimeFarAheadIsNotTakenWhenThePermitCannotBeRenewed) {
  // Past the permit's offline deadline: only the day's limit keeps these out.
  for (const std::int64_t ahead : {10 * kDay, kYear}) {
    SCOPED_TRACE(std::to_string(ahead / 3600) + " hours ahead");
    ASSERT_TRUE(login());
    server().script(ts::EndpointScript::refusal(ts::Endpoint::lease_refresh, 503, std::nullopt,
                                                "renewal refused")
                        .always());
    const std::int64_t before = reading();
    set_server_time(before + ahead);
    ASSERT_TRUE(send_heartbeat(state()));
    EXPECT_EQ(reading(), before);
    (void)run_sync(state());  // its renewal is refused too
    EXPECT_EQ(reading(), before);
    expect_blocked(false, "after a time out of reach");
    set_server_time(std::nullopt);
    server().clear_scripts();
  }
}

TEST_F(ClockAnchoringTest, AClockRunAheadIsBroughtBackByARenewedPermit) {
  ASSERT_TRUE(login());  // permit issued at kStartUnix, in force for 3 days
  // A register whose clock an earlier answer pushed ten days ahead: the anchor it stored.
  ASSERT_TRUE(set_meta(store(), "clock_server", std::to_string(kStartUnix + 10 * kDay)));
  ASSERT_TRUE(set_meta(store(), "clock_source", "server"));
  restart();
  expect_blocked(true, "pushed ahead");
  expect_sale_blocked("pushed ahead");

  // The server answers with its right time, which is behind the base and so not taken; its
  // renewed permit was issued now, and a reading past its deadline (or far past its issue time)
  // is the clock's fault: the permit's issue time sets the clock right.
  const std::int64_t counter = session_counter();
  ASSERT_TRUE(send_heartbeat(state()));
  EXPECT_GT(session_counter(), counter);
  EXPECT_EQ(reading(), kStartUnix);
  expect_blocked(false, "after the renewed permit");
  restart();
  EXPECT_EQ(reading(), kStartUnix);
  expect_blocked(false, "after a restart");
}

TEST_F(ClockAnchoringTest, ALoginTakesItsPermitsTimeAsItIs) {
  ASSERT_TRUE(login());
  set_server_time(kStartUnix + kDay + 3600);
  ASSERT_TRUE(send_heartbeat(state()));
  EXPECT_EQ(reading(), kStartUnix + kDay + 3600);
  set_server_time(std::nullopt);
  ASSERT_TRUE(send_heartbeat(state()));
  EXPECT_EQ(reading(), kStartUnix + kDay + 3600);
  ASSERT_TRUE(login());
  EXPECT_EQ(reading(), kStartUnix);
  restart();
  EXPECT_EQ(reading(), kStartUnix);
}

TEST_F(ClockAnchoringTest, WallClockWoundBackAfterAServerAnchorCannotExtendThePermit) {
  ASSERT_TRUE(login());  // permit issued at kStartUnix, in force for 3 days
  clock_.advance(hours(4 * 24));
  ASSERT_TRUE(check_clock(state()));
  expect_blocked(true, "past the deadline");

  // The cashier winds the wall clock back a week, ticks and restarts.
  clock_.set_wall(from_unix_seconds(kStartUnix - 3 * kDay));
  ASSERT_TRUE(check_clock(state()));
  expect_blocked(true, "wall wound back");
  restart();
  EXPECT_TRUE(state().trusted_clock().from_server);
  EXPECT_EQ(reading(), kStartUnix + 4 * kDay);
  expect_blocked(true, "after a restart");
  expect_sale_blocked("after a restart");
}

TEST_F(ClockAnchoringTest, StoredSourceDecidesWhetherTheFirstServerTimeReplacesTheBase) {
  ASSERT_TRUE(login());
  struct Case {
    const char* name;
    std::optional<std::string> source;
    std::int64_t base_after_heartbeat;
  };
  const std::int64_t ahead = kStartUnix + kYear;
  const Case cases[] = {
      {"taken from the wall clock", "wall", kStartUnix},
      {"taken from the server", "server", ahead},
      {"stored before the source was kept", std::nullopt, ahead},
      {"unreadable source", "WALL", ahead},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM meta WHERE key LIKE 'clock_%'");
    ASSERT_TRUE(set_meta(store(), "clock_server", std::to_string(ahead)));
    if (c.source) {
      ASSERT_TRUE(set_meta(store(), "clock_source", *c.source));
    }
    restart();
    // No permit comes with this contact: its issue time would set the clock right whatever
    // the source.
    server().script(ts::EndpointScript::dropped(ts::Endpoint::lease_refresh));
    ASSERT_TRUE(send_heartbeat(state()));  // the server's time is kStartUnix
    EXPECT_EQ(state().trusted_clock().base, c.base_after_heartbeat) << c.name;
    EXPECT_EQ(meta("clock_source"), "server") << c.name;
  }
}

}  // namespace
}  // namespace zelkor::state_test
