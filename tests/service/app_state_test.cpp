// The application state end to end on a real store: start-up from the stored clock anchor and
// minimum version, the status view with and without a device session, the sync-health updates,
// the clock tick, and a permit that has run out on the trusted clock staying expired across a
// restart with the wall clock wound back.
#include "service/app_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>

#include "service/clock_anchor.h"
#include "service/clock_tick.h"
#include "service/permit_store.h"
#include "service/status_builder.h"
#include "service/sync_health.h"
#include "state_fixture.h"
#include "storage/document_store.h"
#include "storage/session_store.h"

namespace zelkor::state_test {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// One day in seconds, used for the permit's three-day span and the wall clock wound back a week.
constexpr std::int64_t kDay = 24 * 3600;

// A failed read fails the test and yields nullopt, so the comparison that follows fails instead of
// dereferencing an error.
std::optional<std::string> meta(Storage& store, std::string_view key) {
  auto value = get_meta(store, key);
  EXPECT_TRUE(value);
  return value ? *value : std::nullopt;
}

// A missing or unreadable session fails the test and returns a default DeviceSession, so the
// caller can still go on.
DeviceSession current_session(Storage& store) {
  auto session = load_device_session(store);
  EXPECT_TRUE(session && session->has_value());
  return session && session->has_value() ? **session : DeviceSession{};
}

class AppStateTest : public StateTest {};

TEST_F(AppStateTest, StartRestoresTheTrustedClockFromTheStoredAnchor) {
  const std::int64_t now = kStartUnix;
  // In each row, base and expected_elapsed are what restart() must rebuild from the three stored
  // keys. For example, "counted seconds carried over" stores a wall reading 600 s before now and
  // 250 counted seconds, which gives elapsed 600 + 250 = 850.
  struct Case {
    const char* name;
    std::optional<std::string> server, wall, elapsed;
    std::int64_t base;
    std::uint64_t expected_elapsed;
    bool from_server = true;  // whether a server time is needed to move the base back
  };
  const std::string s = std::to_string(now - 1000);
  // A stored wall reading later than now adds no seconds. A counted value of -5 or a wall of
  // "12:00" is ignored. An unreadable server time drops the whole anchor, even the stored counted
  // seconds. A server time out of range fails closed to kFailedClosedBase.
  const Case cases[] = {
      {"nothing stored", {}, {}, {}, now, 0, false},
      {"server only", s, {}, {}, now - 1000, 0},
      {"wall seconds since the stored reading", s, std::to_string(now - 600), {}, now - 1000, 600},
      {"wall later than now adds nothing", s, std::to_string(now + 500), {}, now - 1000, 0},
      {"counted seconds carried over", s, std::to_string(now - 600), "250", now - 1000, 850},
      {"counted seconds with the wall wound back", s, std::to_string(now + 9000), "250", now - 1000,
       250},
      {"unreadable counted seconds", s, std::to_string(now - 600), "-5", now - 1000, 600},
      {"unreadable wall", s, "12:00", "250", now - 1000, 250},
      {"unreadable server", "soon", std::to_string(now - 600), "250", now, 0, false},
      {"server with a plus sign", "+" + s, {}, {}, now - 1000, 0},
      {"server beyond the year 9999", "253402300800", {}, "5", kFailedClosedBase, 0, false},
      {"server before the year -9999", "-377705116801", {}, {}, kFailedClosedBase, 0, false},
      {"server beyond 64 bits", "9223372036854775808", {}, {}, kFailedClosedBase, 0, false},
  };
  for (const auto& c : cases) {
    // Each case first clears all three clock keys, so a value stored by an earlier case never
    // leaks into this one.
    exec("DELETE FROM meta WHERE key IN ('clock_server', 'clock_wall', 'clock_elapsed')");
    if (c.server) {
      ASSERT_TRUE(set_meta(store(), "clock_server", *c.server));
    }
    if (c.wall) {
      ASSERT_TRUE(set_meta(store(), "clock_wall", *c.wall));
    }
    if (c.elapsed) {
      ASSERT_TRUE(set_meta(store(), "clock_elapsed", *c.elapsed));
    }
    restart();
    const TrustedClock clock = state().trusted_clock();
    EXPECT_EQ(clock.base, c.base) << c.name;
    EXPECT_EQ(clock.elapsed, c.expected_elapsed) << c.name;
    // However the stored wall reading compares with now, last_wall is always the wall reading at
    // start-up.
    EXPECT_EQ(clock.last_wall, now) << c.name;
    EXPECT_EQ(clock.from_server, c.from_server) << c.name;
  }
}

// 999999999999999 lies past the year 9999, so after the restart the clock fails closed. The status
// is blocked with a single offline_expired warning, and the stored permit is not in force although
// the login issued it.
TEST_F(AppStateTest, OutOfRangeStoredServerTimeFailsClosedUntilTheServerReanchors) {
  ASSERT_TRUE(login());
  ASSERT_TRUE(set_meta(store(), "clock_server", "999999999999999"));
  restart();
  auto view = build_status_view(state());
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->offline_blocked);
  ASSERT_EQ(view->warnings.size(), 1u);
  EXPECT_EQ(view->warnings[0].code, "offline_expired");
  EXPECT_FALSE(stored_permit_in_force(state(), current_session(store())));

  // A login anchors the clock on the new permit's issue time again.
  ASSERT_TRUE(login());
  EXPECT_EQ(state().trusted_clock().base, kStartUnix);
  view = build_status_view(state());
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->offline_blocked);
}

TEST_F(AppStateTest, MinimumVersionIsTakenWhenNotBlank) {
  struct Case {
    const char* stored;
    std::optional<std::string> held;
    bool update;
  };
  // A value made only of blanks, or an empty one, gives no minimum version. A padded value is held
  // exactly as stored, blanks included.
  const Case cases[] = {
      {"1.0.11", "1.0.11", true},
      {" 1.0.9 ", " 1.0.9 ", false},  // shown with its blanks
      {"   ", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(set_meta(store(), "min_app_version", c.stored));
    restart();
    EXPECT_EQ(state().min_app_version(), c.held) << c.stored;
    auto view = build_status_view(state());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->min_app_version, c.held) << c.stored;
    EXPECT_EQ(view->update_required, c.update) << c.stored;
  }
}

TEST_F(AppStateTest, StatusWithoutSessionIsBlockedFromTheFirstView) {
  EXPECT_EQ(state().sync_health(), SyncHealth{});
  auto first = build_status_view(state());
  ASSERT_TRUE(first);
  // The permit is judged before the state is derived: the first answer already agrees.
  EXPECT_EQ(first->state, SyncState::offline_blocked);
  EXPECT_TRUE(first->red);
  EXPECT_EQ(first->state_label, "آفلاین، مجوز پایان\u200cیافته");
  EXPECT_TRUE(first->offline_blocked);
  EXPECT_FALSE(first->unlocked);
  EXPECT_FALSE(first->current_user);
  EXPECT_FALSE(first->business_id);
  EXPECT_FALSE(first->device_uuid);
  EXPECT_FALSE(first->last_sync_at);
  EXPECT_FALSE(first->lease);
  EXPECT_FALSE(first->deadline_label);
  EXPECT_TRUE(first->warnings.empty());
  EXPECT_EQ(first->business_name, "");
  EXPECT_EQ(first->server_now, "۱۴۰۳/۱۲/۱۱ ۱۳:۳۰");
  EXPECT_FALSE(state().sync_health().permit_valid);

  auto second = build_status_view(state());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->state, SyncState::offline_blocked);
  EXPECT_TRUE(second->red);
  EXPECT_EQ(second->state_label, "آفلاین، مجوز پایان\u200cیافته");

  // Only an accepted permit makes it valid again.
  ASSERT_TRUE(login());
  EXPECT_TRUE(state().sync_health().permit_valid);
  auto third = build_status_view(state());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->state, SyncState::online_synced);
}

TEST_F(AppStateTest, SyncHealthFollowsTheQueueAndTheServerContacts) {
  ASSERT_TRUE(login());
  const DeviceSession session = current_session(store());
  for (int i = 0; i < 3; ++i) {
    LocalDocument doc;
    // The uuids end in 0, 1 and 2, so the LIKE '%0' below marks only the first document as a
    // conflict.
    doc.client_uuid = "00000000-0000-4000-8000-00000000000" + std::to_string(i);
    doc.business_id = session.business_id;
    doc.device_id = session.device_uuid;
    doc.user_id = session.user_id;
    doc.kind = DocumentKind::invoice;
    doc.local_number = "INV-x-00000" + std::to_string(i + 1);
    doc.payload = "{}";
    doc.total = 100;
    doc.local_date = "2025-03-01";
    doc.created_at = "2025-03-01T10:00:00Z";
    ASSERT_TRUE(insert_document_with_outbox(store(), doc));
  }
  refresh_sync_state(state());
  // Three unsent operations with no contact result yet give online_degraded.
  EXPECT_EQ(state().sync_health().pending_operations, 3u);
  EXPECT_EQ(state().sync_health().state, SyncState::online_degraded);

  // Three failed contacts in a row move the state to offline_pending while the operations are
  // still queued.
  for (int i = 0; i < 3; ++i) note_contact_failed(state());
  EXPECT_EQ(state().sync_health().state, SyncState::offline_pending);

  exec("UPDATE outbox SET status = 'conflict' WHERE client_uuid LIKE '%0'");
  refresh_sync_state(state());
  EXPECT_EQ(state().sync_health().pending_operations, 2u);
  EXPECT_EQ(state().sync_health().conflicts, 1u);
  // While the server does not answer the register says so; the conflict shows once it answers.
  EXPECT_EQ(state().sync_health().state, SyncState::offline_pending);
  note_contact_answered(state());
  EXPECT_EQ(state().sync_health().state, SyncState::sync_conflict);

  exec("UPDATE outbox SET status = 'synced'");
  note_contact_answered(state());
  refresh_sync_state(state());
  // With every outbox row synced and the server answering, the health is back to all-zero counts
  // and online_synced.
  EXPECT_EQ(state().sync_health(), (SyncHealth{0, 0, 0, SyncState::online_synced, true}));

  // The failed-contact count starts at its maximum. One more failure must leave it there rather
  // than wrap it to zero.
  state().update_sync_health(
      [](SyncHealth& h) { h.failed_contacts = std::numeric_limits<std::uint32_t>::max(); });
  note_contact_failed(state());
  EXPECT_EQ(state().sync_health().failed_contacts, std::numeric_limits<std::uint32_t>::max());
}

TEST_F(AppStateTest, TickReportsAWallClockWoundBackBeyondTheTolerance) {
  ASSERT_TRUE(login());
  ASSERT_TRUE(check_clock(state()));
  const std::int64_t first_wall = kStartUnix;
  EXPECT_EQ(meta(store(), "clock_wall"), std::to_string(first_wall));

  // 15 seconds later the wall clock reads 4 minutes earlier: within 15 + 300 seconds.
  clock_.advance(seconds(15));
  // The highest wall reading is first_wall, and 15 s have been counted since. A reading 225 s
  // behind that is within the 15 + 300 s tolerance, so nothing is audited and the stored wall
  // stays first_wall.
  clock_.set_wall(from_unix_seconds(first_wall + 15 - 240));
  ASSERT_TRUE(check_clock(state()));
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'clock_backwards'"), 0);
  EXPECT_EQ(meta(store(), "clock_wall"), std::to_string(first_wall));

  // Another 15 seconds, and the wall clock now reads 10 minutes before the highest reading.
  clock_.advance(seconds(15));
  // After 30 counted seconds the wall is 570 s behind first_wall, more than the 30 + 300 = 330 s
  // allowed. One clock_backwards row is written for the logged-in business and user. The stored
  // highest wall reading is kept, and the counted 30 s are stored.
  clock_.set_wall(from_unix_seconds(first_wall + 30 - 600));
  auto view = check_clock(state());
  ASSERT_TRUE(view);
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'clock_backwards' AND "
                  "business_id = 42 AND user_id = 7 AND payload = '{}'"),
            1);
  EXPECT_EQ(meta(store(), "clock_wall"), std::to_string(first_wall));
  EXPECT_EQ(meta(store(), "clock_server"), std::to_string(kStartUnix));
  EXPECT_EQ(meta(store(), "clock_elapsed"), "30");
  EXPECT_FALSE(view->offline_blocked);

  // A wall clock moved forward adds nothing beyond the counted seconds.
  clock_.advance(seconds(15));
  // Trusted time advances only by the 45 counted seconds, yet the stored wall reading rises to the
  // new, higher value.
  clock_.set_wall(from_unix_seconds(first_wall + 3600));
  ASSERT_TRUE(check_clock(state()));
  EXPECT_EQ(state().trusted_clock().base + state().trusted_clock().elapsed, kStartUnix + 45);
  EXPECT_EQ(meta(store(), "clock_wall"), std::to_string(first_wall + 3600));
}

TEST_F(AppStateTest, TickWithoutSessionStoresTheAnchorButAuditsNothing) {
  // With no session, a wall clock an hour behind is still recorded in the anchor. No audit row is
  // written because no user or business is known. The anchor's time comes from the wall, as
  // clock_source shows.
  clock_.advance(seconds(15));
  clock_.set_wall(from_unix_seconds(kStartUnix - 3600));
  ASSERT_TRUE(check_clock(state()));
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit"), 0);
  EXPECT_EQ(meta(store(), "clock_server"), std::to_string(kStartUnix));
  EXPECT_EQ(meta(store(), "clock_elapsed"), "15");
  EXPECT_EQ(meta(store(), "clock_wall"), std::to_string(kStartUnix));
  EXPECT_EQ(meta(store(), "clock_source"), "wall");  // no server time yet
}

TEST_F(AppStateTest, ExpiredPermitStaysExpiredAfterRestartWithWallClockWoundBack) {
  ASSERT_TRUE(login());  // the permit ends 3 days after its issue, kStartUnix
  clock_.advance(hours(24));
  auto view = check_clock(state());
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->offline_blocked);

  // The cashier winds the wall clock back a week while the register keeps counting 3 more days.
  clock_.set_counted(clock_.counted_seconds() + 3 * kDay);
  clock_.set_wall(from_unix_seconds(kStartUnix - 7 * kDay));
  auto first = check_clock(state());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->offline_blocked);
  EXPECT_EQ(first->state, SyncState::offline_blocked);
  EXPECT_TRUE(first->red);
  auto second = build_status_view(state());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->state, SyncState::offline_blocked);
  EXPECT_TRUE(second->red);
  ASSERT_EQ(second->warnings.size(), 1u);
  EXPECT_EQ(second->warnings[0].code, "offline_expired");

  // A new process, the wall clock still wound back: the counted seconds come back with it.
  restart();
  const TrustedClock clock = state().trusted_clock();
  EXPECT_EQ(clock.base + static_cast<std::int64_t>(clock.elapsed), kStartUnix + 4 * kDay);
  auto after = build_status_view(state());
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->offline_blocked);
  EXPECT_FALSE(stored_permit_in_force(state(), current_session(store())));
}

TEST_F(AppStateTest, RestartCountsTheWallSecondsThatPassedWhileClosed) {
  ASSERT_TRUE(login());
  clock_.advance(hours(1));
  ASSERT_TRUE(check_clock(state()));
  // Closed for two days; the wall clock moved on honestly, the counter started again.
  clock_.set_wall(from_unix_seconds(kStartUnix + 3600 + 2 * kDay));
  clock_.set_counted(5);
  restart();
  const TrustedClock clock = state().trusted_clock();
  EXPECT_EQ(clock.base + static_cast<std::int64_t>(clock.elapsed), kStartUnix + 3600 + 2 * kDay);
  // A counter that restarted lower counts nothing until it moves on.
  clock_.advance(seconds(10));
  ASSERT_TRUE(check_clock(state()));
  EXPECT_EQ(
      state().trusted_clock().base + static_cast<std::int64_t>(state().trusted_clock().elapsed),
      kStartUnix + 3600 + 2 * kDay + 10);
}

TEST(AppStateOptionsTest, SignerKeyIsReadFromTheEnvironment) {
  // The variable's value is trimmed. Unset or blank gives no key, and " QUJD \n" yields "QUJD". It
  // is unset again at the end so that later tests do not see it.
  const std::string name(kLeasePublicKeyVariable);
  ::unsetenv(name.c_str());
  EXPECT_FALSE(app_state_options_from_environment().configured_lease_public_key);
  ::setenv(name.c_str(), "   ", 1);
  EXPECT_FALSE(app_state_options_from_environment().configured_lease_public_key);
  ::setenv(name.c_str(), " QUJD \n", 1);
  EXPECT_EQ(app_state_options_from_environment().configured_lease_public_key, "QUJD");
  ::unsetenv(name.c_str());
}

}  // namespace
}  // namespace zelkor::state_test
