/*
 * Checks the time and randomness seams: ManualClock's advance moves wall time and counted seconds
 * together while set_wall moves only the wall, unix_seconds floors toward negative infinity, and
 * new_uuid_v4 gives distinct 36-character version-4 texts.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/random.h"

namespace zelkor {
namespace {

TEST(ClockSeamTest, ManualClockMovesBothReadingsTogether) {
  ManualClock clock(from_unix_seconds(1000), 5);
  clock.advance(std::chrono::seconds(60));
  EXPECT_EQ(unix_seconds(clock.wall_now()), 1060);
  // 65 is the starting count 5 plus the 60 seconds advanced.
  EXPECT_EQ(clock.counted_seconds(), 65u);
  clock.set_wall(from_unix_seconds(10));  // wound back by hand: the counter does not follow
  EXPECT_EQ(clock.counted_seconds(), 65u);
}

TEST(ClockSeamTest, UnixSecondsRoundsTowardNegativeInfinity) {
  EXPECT_EQ(unix_seconds(WallTime{} - std::chrono::milliseconds(1)), -1);
  EXPECT_EQ(unix_seconds(WallTime{} + std::chrono::milliseconds(999)), 0);
}

TEST(RandomSeamTest, UuidsAreLowercaseVersionFour) {
  SequenceRandom random(0xf0);
  std::string a = new_uuid_v4(random);
  std::string b = new_uuid_v4(random);
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 36u);
  EXPECT_EQ(a[14], '4');
  EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);
  EXPECT_EQ(new_uuid_v4(SystemRandom::instance()).size(), 36u);
}

}  // namespace
}  // namespace zelkor
