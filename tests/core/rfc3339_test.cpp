/*
 * Checks parse_rfc3339 against a table of accepted texts, a list of refused ones and comparisons
 * between parsed results. Each parse gives a result that tests as true or false, holding the UTC
 * instant as unix_seconds plus nanos, with the written offset kept apart in offset_seconds.
 */
#include "core/rfc3339.h"

#include <gtest/gtest.h>

namespace zelkor {
namespace {

// The offset is stored in seconds: +03:30 is 3*3600 + 30*60 = 12600, so 15:30 there is the same
// instant as 12:00 UTC.
TEST(Rfc3339Test, ParsesTheInstantAndKeepsTheOffset) {
  struct Case {
    const char* text;
    // Seconds are floored, so an instant before the epoch keeps a positive fraction:
    // 1969-12-31T23:59:59.25Z is -1 second plus 250000000 nanoseconds.
    std::int64_t seconds;
    std::uint32_t nanos;
    std::int32_t offset;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0, 0},
      {"2026-03-20T12:00:00Z", 1774008000, 0, 0},
      {"2026-03-20T15:30:00+03:30", 1774008000, 0, 12600},
      {"2026-03-20T07:00:00-05:00", 1774008000, 0, -18000},
      {"2026-03-20t12:00:00z", 1774008000, 0, 0},
      {"2026-03-20T12:00:00.5Z", 1774008000, 500000000, 0},
      {"2026-03-20T12:00:00.123456789123Z", 1774008000, 123456789, 0},  // beyond ns dropped
      {"1969-12-31T23:59:59.25Z", -1, 250000000, 0},
      {"2024-02-29T00:00:00Z", 1709164800, 0, 0},
      {"2000-02-29T00:00:00Z", 951782400, 0, 0},
      {"0000-01-01T00:00:00Z", -62167219200, 0, 0},
      {"9999-12-31T23:59:59Z", 253402300799, 0, 0},
      {"2016-12-31T23:59:60Z", 1483228800, 0, 0},  // leap second: the next instant
  };
  for (const auto& c : cases) {
    auto parsed = parse_rfc3339(c.text);
    // ASSERT_TRUE ends the test here, because the checks below dereference the result.
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->unix_seconds, c.seconds) << c.text;
    EXPECT_EQ(parsed->nanos, c.nanos) << c.text;
    EXPECT_EQ(parsed->offset_seconds, c.offset) << c.text;
  }
}

TEST(Rfc3339Test, RefusesEverythingElse) {
  // Each text breaks one rule: a four-digit year, two-digit fields, 'T', seconds, an offset with a
  // colon, a real calendar date, or nothing after the offset.
  const char* refused[] = {
      "",
      "2026-03-20T12:00:00",        // no offset: a local time
      "2026-03-20 12:00:00Z",       // space separator
      "2026-03-20",                 // date only
      "2026-03-20T12:00Z",          // no seconds
      "2026-03-20T12:00:00.Z",      // empty fraction
      "2026-03-20T12:00:00+0330",   // offset without colon
      "2026-03-20T12:00:00+03",     // offset without minutes
      "2026-03-20T12:00:00+24:00",  // offset hour out of range
      "2026-02-29T00:00:00Z",       // not a leap year
      "1900-02-29T00:00:00Z",
      "2026-04-31T00:00:00Z",
      "2026-13-01T00:00:00Z",
      "2026-00-01T00:00:00Z",
      "2026-03-20T24:00:00Z",
      "2026-03-20T12:60:00Z",
      "2026-03-20T12:00:61Z",
      "26-03-20T12:00:00Z",
      "2026-3-20T12:00:00Z",
      "+2026-03-20T12:00:00Z",
      "2026-03-20T12:00:00Z ",
      "2026-03-20T12:00:00ZZ",
      "2026-03-20T12:00:00\xdb\xb0Z",
  };
  for (const char* text : refused) EXPECT_FALSE(parse_rfc3339(text)) << text;
}

TEST(Rfc3339Test, InstantsCompareAcrossOffsets) {
  auto tehran = parse_rfc3339("2026-03-20T15:30:00+03:30");
  auto utc = parse_rfc3339("2026-03-20T12:00:00Z");
  auto later = parse_rfc3339("2026-03-20T12:00:00.000000001Z");
  ASSERT_TRUE(tehran && utc && later);
  // Equality compares instants, not the written offsets, so the +03:30 text equals the UTC one,
  // and one nanosecond later orders after it.
  EXPECT_EQ(*tehran, *utc);
  EXPECT_LT(*utc, *later);
}

}  // namespace
}  // namespace zelkor
