#include "core/trusted_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelkor {
namespace {

constexpr std::int64_t kTen = 1774000800;  // 2026-03-20T10:00:00Z
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();

DateTime at(std::int64_t seconds, std::uint32_t nanos = 0) { return DateTime{seconds, nanos, 0}; }

TEST(TrustedClockTest, ReadingMovesOnlyByCountedSeconds) {
  TrustedClock clock = new_trusted_clock(at(kTen), at(kTen + 5));
  EXPECT_EQ(clock.base, kTen);
  EXPECT_EQ(clock.elapsed, 0u);
  EXPECT_EQ(clock.last_wall, kTen + 5);
  // 600 counted seconds while the wall clock claims the next day.
  EXPECT_FALSE(advance_clock(clock, at(kTen + 86400), 600, 300));
  EXPECT_EQ(trusted_now(clock).unix_seconds, kTen + 600);
  EXPECT_EQ(trusted_now(clock).offset_seconds, 0);
  EXPECT_EQ(clock.last_wall, kTen + 86400);
  // Back to the true time: that is now a backwards jump, and the reading does not move back.
  EXPECT_TRUE(advance_clock(clock, at(kTen + 615), 15, 300));
  EXPECT_EQ(trusted_now(clock).unix_seconds, kTen + 615);
  EXPECT_EQ(clock.last_wall, kTen + 86400);
}

TEST(TrustedClockTest, BackwardsJumpNeedsMoreThanCountedSecondsAndTolerance) {
  struct Case {
    std::int64_t wall_step;  // wall reading relative to last_wall
    std::uint64_t counted;
    std::int64_t tolerance;
    bool reported;
  };
  const Case cases[] = {
      {-400, 60, 300, true},   // -400 < -360
      {-360, 60, 300, false},  // exactly at the bound
      {-350, 60, 300, false},
      {-361, 60, 300, true},
      {-600, 15, 300, true},
      {-240, 15, 300, false},
      {-1, 0, 0, true},
      {0, 0, 0, false},
      {100, 0, 0, false},
      {-1, 0, -5, true},  // a negative tolerance makes the test stricter
      {std::numeric_limits<std::int64_t>::min() / 2, kMaxCount, 0, false},  // no overflow
  };
  for (const auto& c : cases) {
    TrustedClock clock{kTen, 10, kTen};
    const bool reported = advance_clock(clock, at(kTen + c.wall_step), c.counted, c.tolerance);
    EXPECT_EQ(reported, c.reported) << c.wall_step << " " << c.counted;
    EXPECT_EQ(clock.last_wall, c.wall_step >= 0 ? kTen + c.wall_step : kTen);
    EXPECT_EQ(clock.base, kTen);
    EXPECT_EQ(clock.elapsed, c.counted > kMaxCount - 10 ? kMaxCount : 10 + c.counted);
  }
}

TEST(TrustedClockTest, ResyncTakesTheNewerServerTimeAndDropsCountedSeconds) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {kTen - 300, kTen},        // older server time: the reading falls back to base
      {kTen + 200, kTen + 200},  // between base and the reading: lowered to it
      {kTen + 900, kTen + 900},  // newer: taken
  };
  for (const auto& [server, reading] : cases) {
    TrustedClock clock = new_trusted_clock(at(kTen), at(kTen));
    (void)advance_clock(clock, at(kTen + 600), 600, 300);
    resync_clock(clock, at(server, 999'000'000), at(kTen - 50));
    EXPECT_EQ(trusted_now(clock).unix_seconds, reading);
    EXPECT_EQ(clock.elapsed, 0u);
    EXPECT_EQ(clock.last_wall, kTen - 50);  // taken as given, even when lower
  }
}

// Which base each re-anchoring leaves, from a clock that ran 600 counted seconds from kTen.
TEST(TrustedClockTest, ReanchoringByTheSourceOfTheBase) {
  constexpr std::int64_t kYear = 365 * 86400;
  struct Case {
    const char* name;
    bool from_server;  // whether the clock's base at kTen came from a server time
    bool exact;        // anchor_clock instead of resync_clock
    std::int64_t server;
    std::int64_t reading;
  };
  const Case cases[] = {
      {"wall base gives way to an earlier server time", false, false, kTen - kYear, kTen - kYear},
      {"wall base gives way to a later server time", false, false, kTen + 900, kTen + 900},
      {"server base keeps the later of the two", true, false, kTen - kYear, kTen},
      {"server base takes a later server time", true, false, kTen + 900, kTen + 900},
      {"exact anchoring goes back", true, true, kTen - kYear, kTen - kYear},
      {"exact anchoring goes forward", false, true, kTen + 900, kTen + 900},
  };
  for (const Case& c : cases) {
    TrustedClock clock = c.from_server ? new_trusted_clock(at(kTen), at(kTen))
                                       : wall_started_clock(at(kTen, 250'000'000));
    EXPECT_EQ(clock.base, kTen) << c.name;
    EXPECT_EQ(clock.last_wall, kTen) << c.name;
    EXPECT_EQ(clock.from_server, c.from_server) << c.name;
    (void)advance_clock(clock, at(kTen + 600), 600, 300);
    if (c.exact) {
      anchor_clock(clock, at(c.server), at(kTen + 601));
    } else {
      resync_clock(clock, at(c.server), at(kTen + 601));
    }
    EXPECT_EQ(trusted_now(clock).unix_seconds, c.reading) << c.name;
    EXPECT_EQ(clock.elapsed, 0u) << c.name;
    EXPECT_EQ(clock.last_wall, kTen + 601) << c.name;
    EXPECT_TRUE(clock.from_server) << c.name;

    // Once a server time is in, an earlier one no longer moves the reading back.
    resync_clock(clock, at(c.reading - 3600), at(kTen + 602));
    EXPECT_EQ(trusted_now(clock).unix_seconds, c.reading) << c.name;
  }
}

TEST(TrustedClockTest, DeadlinesCompareWithTheirFraction) {
  const TrustedClock clock{kTen, 600, 0};
  const std::int64_t now = kTen + 600;
  const std::pair<DateTime, bool> cases[] = {
      {at(now), false},                  // equal to the second: not passed
      {at(now, 500'000'000), false},     // later within the same second
      {at(now - 1, 500'000'000), true},  // half a second before
      {at(now - 1, 999'999'999), true},
      {at(now + 1), false},
      {DateTime{now + 12600, 0, 12600}, false},
  };
  for (const auto& [deadline, passed] : cases) {
    EXPECT_EQ(deadline_passed(clock, deadline), passed)
        << deadline.unix_seconds - now << "s " << deadline.nanos << "ns";
  }
  EXPECT_TRUE(is_later_than_trusted_now(clock, at(now + 301), 300));
  EXPECT_FALSE(is_later_than_trusted_now(clock, at(now + 300, 900'000'000), 300));
  EXPECT_FALSE(is_later_than_trusted_now(clock, at(now), 0));
  EXPECT_TRUE(is_later_than_trusted_now(clock, at(now), -1));
}

TEST(TrustedClockTest, ReadingOutsideTheRangeFailsClosed) {
  const std::int64_t last = 253402300799;    // 9999-12-31T23:59:59Z
  const std::int64_t first = -377705116800;  // first second of the year -9999
  const DateTime far_deadline = at(last);
  const DateTime early_deadline = at(0);

  // At the edges the reading is itself.
  for (const TrustedClock& clock : {TrustedClock{last, 0, 0}, TrustedClock{first, 0, 0}}) {
    EXPECT_TRUE(trusted_reading_in_range(clock));
    EXPECT_EQ(trusted_now(clock).unix_seconds, clock.base);
  }
  EXPECT_FALSE(deadline_passed(TrustedClock{last, 0, 0}, far_deadline));

  // Beyond them every deadline has passed, and the reading stops at the nearer end instead of
  // falling back to the epoch (which would keep every permit in force).
  TrustedClock saturated{kTen, kMaxCount - 5, 0};
  EXPECT_FALSE(advance_clock(saturated, at(kTen), 100, 300));
  EXPECT_EQ(saturated.elapsed, kMaxCount);
  const TrustedClock out_of_range[] = {
      saturated,
      TrustedClock{last, 1, 0},
      TrustedClock{first - 1, 0, 0},
      TrustedClock{std::numeric_limits<std::int64_t>::max(), kMaxCount, 0},
  };
  for (const auto& clock : out_of_range) {
    EXPECT_FALSE(trusted_reading_in_range(clock));
    EXPECT_TRUE(deadline_passed(clock, far_deadline));
    EXPECT_TRUE(deadline_passed(clock, early_deadline));
    EXPECT_NE(trusted_now(clock).unix_seconds, 0);
  }
  EXPECT_EQ(trusted_now(saturated).unix_seconds, last);
  EXPECT_EQ(trusted_now(TrustedClock{first - 1, 0, 0}).unix_seconds, first);
}

}  // namespace
}  // namespace zelkor
