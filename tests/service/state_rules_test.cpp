// The pure rules of the register's state: version comparison, the sync-state rules and labels,
// the permit deadline warning, and the reading of stored clock integers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "service/clock_anchor.h"
#include "service/status_builder.h"
#include "service/sync_health.h"
#include "service/version_check.h"

namespace zelkor {
namespace {

TEST(VersionCheck, RunningVersionAgainstRequiredVersions) {
  struct Case {
    const char* required;
    bool update;
  };
  const Case cases[] = {
      {"1.0.9", false},  // 10 is more than 9 as a number
      {"1.0.10", false},
      {"1.1", true},
      {"v1.0.11-beta", true},  // the v and the part from the hyphen on are dropped
      {"vv1.0.11", true},
      {"1.0.10.0", false},
      {"1.0.10.1", true},
      {"", false},
      {"abc", false},
      {"V2.0", false},                      // a capital V makes the first piece 0
      {"1.0.18446744073709551616", false},  // beyond 64 bits: the piece counts as 0
      {"1.0.18446744073709551615", true},
      {" 1.0.11 ", true},
      {"1.0.+11", true},
      {"1.0.++11", false},
      {"1.0.-11", false},
      {"1..11", true},  // the empty middle piece counts as 0
      {"2", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_update_required(kRunningAppVersion, c.required), c.update) << c.required;
  }
  EXPECT_EQ(parse_version("1..2"), (std::vector<std::uint64_t>{1, 0, 2}));
  EXPECT_EQ(parse_version("1.0."), (std::vector<std::uint64_t>{1, 0, 0}));
  EXPECT_EQ(parse_version(""), (std::vector<std::uint64_t>{0}));
}

TEST(SyncRules, FirstMatchingLineDecides) {
  struct Case {
    SyncHealth health;
    SyncState full;
    SyncState online;
  };
  const Case cases[] = {
      {{0, 0, 0, SyncState::online_synced, true},
       SyncState::online_synced,
       SyncState::online_synced},
      {{2, 0, 0, SyncState::online_synced, true},
       SyncState::online_degraded,
       SyncState::online_degraded},
      {{2, 0, 3, SyncState::online_synced, true},
       SyncState::offline_pending,
       SyncState::online_degraded},
      {{0, 0, 2, SyncState::online_synced, true},
       SyncState::online_synced,
       SyncState::online_synced},
      // A conflict does not hide that the server stopped answering.
      {{2, 1, 3, SyncState::online_synced, true},
       SyncState::offline_pending,
       SyncState::sync_conflict},
      {{2, 1, 2, SyncState::online_synced, true},
       SyncState::sync_conflict,
       SyncState::sync_conflict},
      {{2, 1, 3, SyncState::online_synced, false},
       SyncState::offline_blocked,
       SyncState::sync_conflict},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(full_sync_state(c.health), c.full);
    EXPECT_EQ(online_sync_state(c.health), c.online);
  }
}

TEST(SyncRules, LabelsAndAlarmFlags) {
  EXPECT_EQ(sync_state_label(SyncState::online_synced), "آنلاین، سینک\u200cشده");
  EXPECT_EQ(sync_state_label(SyncState::offline_blocked), "آفلاین، مجوز پایان\u200cیافته");
  EXPECT_EQ(sync_state_label(SyncState::sync_conflict), "تعارض سینک");
  EXPECT_FALSE(sync_state_red(SyncState::online_synced));
  EXPECT_FALSE(sync_state_red(SyncState::online_degraded));
  EXPECT_FALSE(sync_state_red(SyncState::offline_pending));
  EXPECT_TRUE(sync_state_red(SyncState::offline_blocked));
  EXPECT_TRUE(sync_state_red(SyncState::sync_conflict));
}

Lease lease_ending(std::string expires, std::string offline_until) {
  Lease lease;
  lease.lease_expires_at = std::move(expires);
  lease.absolute_offline_until = std::move(offline_until);
  return lease;
}

TEST(DeadlineWarning, TimeLeftAndExpiry) {
  // The trusted reading: 2025-03-01T10:00:00Z.
  const TrustedClock clock{1740823200 - 100, 100, 0};
  struct Case {
    const char* deadline;
    const char* code;  // "" for no warning
    std::string left;  // never more than is left
  };
  const Case cases[] = {
      {"2025-03-03T10:00:00Z", "lease_ending", "۴۸ ساعت"},               // exactly 172800 s
      {"2025-03-03T10:00:00.5Z", "", ""},                                // 172800 s and a fraction
      {"2025-03-01T11:00:00Z", "lease_ending", "۱ ساعت"},                // an hour
      {"2025-03-01T10:59:00Z", "lease_ending", "۵۹ دقیقه"},              // 59 minutes
      {"2025-03-01T10:01:59Z", "lease_ending", "۱ دقیقه"},               // 1 min 59 s
      {"2025-03-01T12:59:00Z", "lease_ending", "۲ ساعت"},                // 2 h 59 min
      {"2025-03-01T10:00:59Z", "lease_ending", "کمتر از یک دقیقه"},      // 59 s
      {"2025-03-01T10:00:00.001Z", "lease_ending", "کمتر از یک دقیقه"},  // a fraction left
      {"2025-03-01T10:00:00Z", "offline_expired", ""},  // equal: still in force, but warned
      {"2025-03-01T09:59:59.9Z", "offline_expired", ""},
      {"2025-03-01T13:30:00+03:30", "offline_expired", ""},  // offsets count as the instant
      {"not a date", "", ""},
  };
  for (const auto& c : cases) {
    const auto warning = permit_deadline_warning(lease_ending(c.deadline, c.deadline), clock);
    if (std::string(c.code).empty()) {
      EXPECT_FALSE(warning) << c.deadline;
      continue;
    }
    ASSERT_TRUE(warning) << c.deadline;
    EXPECT_EQ(warning->code, c.code) << c.deadline;
    if (warning->code == "lease_ending") {
      EXPECT_EQ(warning->level, "warning");
      EXPECT_EQ(warning->text,
                "تا پایان مجوز آفلاین " + c.left + " مانده است؛ دستگاه را آنلاین کنید.");
    } else {
      EXPECT_EQ(warning->level, "danger");
      EXPECT_EQ(warning->text, "مجوز آفلاین پایان یافته است؛ برای ثبت سند جدید آنلاین شوید.");
    }
  }
  // The earlier of the two end times decides.
  const auto earlier =
      permit_deadline_warning(lease_ending("2025-03-01T10:30:00Z", "2025-04-01T00:00:00Z"), clock);
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier->code, "lease_ending");
}

TEST(DeadlineWarning, FailedClosedClockCountsEveryPermitExpired) {
  const TrustedClock clock{kFailedClosedBase, 5000, 0};
  const Lease lease = lease_ending("2999-01-01T00:00:00Z", "2999-01-01T00:00:00Z");
  EXPECT_FALSE(lease_valid_now(lease, clock));
  const auto warning = permit_deadline_warning(lease, clock);
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->code, "offline_expired");
}

TEST(ClockAnchor, SignedDecimalForm) {
  EXPECT_EQ(parse_signed_decimal("0"), 0);
  EXPECT_EQ(parse_signed_decimal("+17"), 17);
  EXPECT_EQ(parse_signed_decimal("-17"), -17);
  EXPECT_EQ(parse_signed_decimal("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(parse_signed_decimal("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  for (const char* bad :
       {"", "+", "-", "+-1", " 1", "1 ", "1.0", "1e3", "0x10", "١٢", "9223372036854775808"}) {
    EXPECT_FALSE(parse_signed_decimal(bad)) << bad;
  }
}

}  // namespace
}  // namespace zelkor
