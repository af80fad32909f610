/*
 * Checks the time utilities: stored UTC RFC 3339 text, civil day arithmetic, the local date and
 * offset at +03:30, Gregorian to Jalali conversion, and Persian digit and money labels. Two
 * helpers build instants from civil fields, so expected values are written as dates rather than
 * raw seconds. ManualClock fixes the wall time for the functions that read a clock.
 */
#include "time_util/time_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "time_util/time_util_texts.h"

namespace zelkor {
namespace {

// Seconds since the epoch for a UTC civil time; for example, 1970-01-02 01:00:00 gives 1*86400 +
// 3600 = 90000. Dates before 1970 give negative values.
std::int64_t unix_of(std::int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

// Adds the sub-second part, so a clock can be set to an instant such as 20:29:59.999999999.
WallTime wall_of(std::int64_t unix, std::int64_t nanos = 0) {
  return from_unix_seconds(unix) + std::chrono::nanoseconds(nanos);
}

TEST(StoredTimeTest, FractionOnlyWhenTheSubSecondPartIsNotZero) {
  const std::int64_t t = unix_of(2025, 1, 31, 8, 15, 42);
  struct Case {
    std::int64_t unix;
    std::uint32_t nanos;
    std::string text;
  };
  // Trailing zeros of the fraction are dropped (123456700 gives .1234567), and years outside 0000
  // to 9999 give the empty text. With -1 s and 500000000 ns the instant is half a second before
  // the epoch, so it is still second 59 of 1969-12-31.
  const std::vector<Case> cases = {
      {t, 0, "2025-01-31T08:15:42Z"},
      {t, 123456700, "2025-01-31T08:15:42.1234567Z"},
      {t, 500000000, "2025-01-31T08:15:42.5Z"},
      {t, 1, "2025-01-31T08:15:42.000000001Z"},
      {t, 999999999, "2025-01-31T08:15:42.999999999Z"},
      {0, 0, "1970-01-01T00:00:00Z"},
      {-1, 500000000, "1969-12-31T23:59:59.5Z"},
      {unix_of(2024, 2, 29, 23, 59, 59), 0, "2024-02-29T23:59:59Z"},
      {unix_of(0, 1, 1), 0, "0000-01-01T00:00:00Z"},
      {unix_of(9999, 12, 31, 23, 59, 59), 0, "9999-12-31T23:59:59Z"},
      {unix_of(10000, 1, 1), 0, ""},
      {unix_of(0, 1, 1) - 1, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_stored_time(c.unix, c.nanos), c.text) << c.unix << "." << c.nanos;
  }
}

TEST(StoredTimeTest, ReadsTheClockSeamAndFloorsBefore1970) {
  ManualClock clock(wall_of(unix_of(2025, 1, 31, 8, 15, 42), 123456700));
  EXPECT_EQ(now_rfc3339(clock), "2025-01-31T08:15:42.1234567Z");
  // One millisecond before the epoch is still the right calendar second.
  EXPECT_EQ(format_stored_time(WallTime{} - std::chrono::milliseconds(1)),
            "1969-12-31T23:59:59.999Z");
}

// Stepping 7 days at a time from year -800 to 2800, each day count must survive the round trip
// through civil dates.
TEST(StoredTimeTest, CivilDayCountRoundTripsAcrossCenturies) {
  for (std::int64_t days = days_from_civil(-800, 1, 1); days < days_from_civil(2800, 1, 1);
       days += 7) {
    const CivilDate d = civil_from_days(days);
    ASSERT_EQ(days_from_civil(d.year, d.month, d.day), days);
  }
  // 1900 is divisible by 100 and not by 400, so it has no Feb 29; 2000 is divisible by 400, so it
  // does.
  EXPECT_EQ(civil_from_days(days_from_civil(1900, 3, 1) - 1), (CivilDate{1900, 2, 28}));
  EXPECT_EQ(civil_from_days(days_from_civil(2000, 3, 1) - 1), (CivilDate{2000, 2, 29}));
}

// At +03:30, local midnight is 20:30 UTC: 20:29:59.999999999 is still the 19th, and 20:30:00 is
// already the 20th.
TEST(LocalDateTest, TheLocalDayStartsAt2030Utc) {
  ManualClock clock(wall_of(unix_of(2024, 3, 19, 20, 29, 59), 999999999));
  EXPECT_EQ(today_local_date(clock), "2024-03-19");
  clock.set_wall(wall_of(unix_of(2024, 3, 19, 20, 30, 0)));
  EXPECT_EQ(today_local_date(clock), "2024-03-20");
  // Before 1970 the shift still lands on the right day.
  EXPECT_EQ(local_date_text(wall_of(unix_of(1969, 12, 31, 20, 30, 0))), "1970-01-01");
}

TEST(LocalOffsetTest, SameInstantAtPlusThreeThirty) {
  const DateTime utc{unix_of(2024, 3, 19, 20, 30, 0), 5, 0};
  const std::optional<DateTime> local = to_local_offset(utc);
  ASSERT_TRUE(local);
  // Equality is expected even though the offsets differ, so the converted value must stand for the
  // same instant.
  EXPECT_EQ(*local, utc);
  EXPECT_EQ(local->offset_seconds, kLocalOffsetSeconds);
  EXPECT_EQ(local->nanos, 5u);

  const DateTime already{123, 0, kLocalOffsetSeconds};
  EXPECT_EQ(to_local_offset(already)->offset_seconds, kLocalOffsetSeconds);

  // 9999-12-31T21:00:00Z is already in the year 10000 at +03:30.
  EXPECT_FALSE(to_local_offset(DateTime{unix_of(9999, 12, 31, 21, 0, 0), 0, 0}));
  // 20:29:59Z plus 3:30 is 23:59:59 on 9999-12-31, the last local second that can still be
  // represented.
  EXPECT_TRUE(to_local_offset(DateTime{unix_of(9999, 12, 31, 20, 29, 59), 0, 0}));
  EXPECT_FALSE(to_local_offset(DateTime{INT64_MAX, 0, 0}));
}

TEST(JalaliTest, KnownConversions) {
  struct Case {
    int gy, gm, gd;
    JalaliDate expected;
  };
  // Month 1 day 1 falls on March 20 or 21. The cases cover the last day of month 12 in leap years
  // (day 30) and in common years (day 29), and the 6/7 and 7/8 month boundaries.
  const std::vector<Case> cases = {
      {2024, 3, 20, {1403, 1, 1}},   {2025, 3, 21, {1404, 1, 1}},   {2025, 3, 20, {1403, 12, 30}},
      {2024, 3, 19, {1402, 12, 29}}, {2024, 9, 21, {1403, 6, 31}},  {2024, 9, 22, {1403, 7, 1}},
      {2024, 10, 21, {1403, 7, 30}}, {2024, 10, 22, {1403, 8, 1}},  {2021, 3, 20, {1399, 12, 30}},
      {2021, 3, 21, {1400, 1, 1}},   {2022, 3, 20, {1400, 12, 29}}, {2022, 3, 21, {1401, 1, 1}},
      {2017, 3, 20, {1395, 12, 30}}, {2013, 3, 20, {1391, 12, 30}}, {1979, 2, 11, {1357, 11, 22}},
      {2000, 2, 29, {1378, 12, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gregorian_to_jalali(c.gy, c.gm, c.gd), c.expected)
        << c.gy << "-" << c.gm << "-" << c.gd;
  }
}

// Walking day by day, the Jalali date must advance by exactly one day every time: no gaps, no
// repeats, months of 31 (1-6), 30 (7-11) and 29 or 30 (12) days, years of 365 or 366 days.
TEST(JalaliTest, ConsecutiveDaysAdvanceByOneThroughLeapYears) {
  // A year of 0 marks that no day has been seen yet.
  JalaliDate previous{};
  std::int32_t days_in_year = 0;
  bool seen_new_year = false;  // the walk starts mid-year
  std::vector<std::int32_t> leap_years;
  for (std::int64_t days = days_from_civil(1900, 1, 1); days <= days_from_civil(2100, 12, 31);
       ++days) {
    const CivilDate g = civil_from_days(days);
    const JalaliDate j = gregorian_to_jalali(static_cast<std::int32_t>(g.year), g.month, g.day);
    if (previous.year != 0) {
      // Month 12 gets 0 here because its 29 or 30 days are checked in the new-year branch instead.
      const std::int32_t month_length = previous.month <= 6 ? 31 : previous.month <= 11 ? 30 : 0;
      if (j.year == previous.year && j.month == previous.month) {
        ASSERT_EQ(j.day, previous.day + 1) << g.year << "-" << g.month << "-" << g.day;
      } else if (j.year == previous.year) {
        ASSERT_EQ(j.month, previous.month + 1);
        ASSERT_EQ(j.day, 1);
        ASSERT_EQ(previous.day, month_length);
      } else {
        ASSERT_EQ(j.year, previous.year + 1);
        ASSERT_EQ(j.month, 1);
        ASSERT_EQ(j.day, 1);
        ASSERT_EQ(previous.month, 12);
        ASSERT_TRUE(previous.day == 29 || previous.day == 30);
        // The first year is only partly walked, so its day count is checked only after one new
        // year has been seen.
        if (seen_new_year) {
          ASSERT_EQ(days_in_year, previous.day == 30 ? 366 : 365);
        }
        seen_new_year = true;
        // A month 12 that ends on day 30 marks a leap year.
        if (previous.day == 30) leap_years.push_back(previous.year);
        days_in_year = 0;
      }
    }
    ++days_in_year;
    previous = j;
  }
  // Leap years four apart, including 1399 and 1403, must be found; the common years between them
  // must not be.
  for (std::int32_t leap : {1375, 1379, 1383, 1387, 1391, 1395, 1399, 1403}) {
    EXPECT_NE(std::find(leap_years.begin(), leap_years.end(), leap), leap_years.end()) << leap;
  }
  for (std::int32_t common : {1396, 1397, 1398, 1400, 1401, 1402, 1404}) {
    EXPECT_EQ(std::find(leap_years.begin(), leap_years.end(), common), leap_years.end()) << common;
  }
}

TEST(LabelTest, LabelsAtTheLocalOffset) {
  struct Case {
    std::string text;
    std::string date_label;
    std::string datetime_label;
  };
  // For example, 2024-03-19T15:30:00-05:00 is 20:30Z, which is local midnight on 1403/01/01. Month
  // and day are always two digits.
  const std::vector<Case> cases = {
      {"2024-03-19T20:29:59Z", "۱۴۰۲/۱۲/۲۹",
       std::string("۱۴۰۲/۱۲/۲۹") + to_persian_digits(" 23:59")},
      {"2024-03-19T20:30:00Z", "۱۴۰۳/۰۱/۰۱", "۱۴۰۳/۰۱/۰۱ ۰۰:۰۰"},
      {"2024-03-20T00:00:00+03:30", "۱۴۰۳/۰۱/۰۱", "۱۴۰۳/۰۱/۰۱ ۰۰:۰۰"},
      {"2024-03-19T15:30:00-05:00", "۱۴۰۳/۰۱/۰۱",
       std::string("۱۴۰۳/۰۱/۰۱") + to_persian_digits(" 00:00")},
      {"2025-03-19T20:30:00Z", "۱۴۰۳/۱۲/۳۰",
       std::string("۱۴۰۳/۱۲/۳۰") + to_persian_digits(" 00:00")},
      {"2025-03-20T20:30:00.5Z", "۱۴۰۴/۰۱/۰۱",
       std::string("۱۴۰۴/۰۱/۰۱") + to_persian_digits(" 00:00")},
      {"2024-09-21T12:00:00+03:30", "۱۴۰۳/۰۶/۳۱",
       std::string("۱۴۰۳/۰۶/۳۱") + to_persian_digits(" 12:00")},
      {"2024-09-22T01:02:03+03:30", "۱۴۰۳/۰۷/۰۱",
       std::string("۱۴۰۳/۰۷/۰۱") + to_persian_digits(" 01:02")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jalali_date_label(c.text), c.date_label) << c.text;
    EXPECT_EQ(jalali_datetime_label(c.text), c.datetime_label) << c.text;
  }
}

// 07:29:59.999999999Z plus 3:30 is 10:59:59.999999999; the label must show 10:59, not round up to
// 11:00.
TEST(LabelTest, SecondsNeverCarryIntoTheMinute) {
  const std::string label = jalali_datetime_label("2024-05-01T07:29:59.999999999Z");
  const std::string suffix = "۱۰:۵۹";
  ASSERT_GE(label.size(), suffix.size());
  EXPECT_EQ(label.substr(label.size() - suffix.size()), suffix);
}

// A date without a time, an impossible Feb 30, and an instant whose local date falls in year 10000
// all give "".
TEST(LabelTest, TextThatIsNotADateTimeGivesTheEmptyLabel) {
  for (const char* text :
       {"", "2024-03-20", "not a time", "2024-02-30T00:00:00Z", "9999-12-31T21:00:00Z"}) {
    EXPECT_EQ(jalali_date_label(text), "") << text;
    EXPECT_EQ(jalali_datetime_label(text), "") << text;
  }
}

TEST(PersianDigitsTest, OnlyAsciiDigitsChange) {
  EXPECT_EQ(to_persian_digits("0123456789"),
            "\u06f0\u06f1\u06f2\u06f3\u06f4\u06f5\u06f6\u06f7\u06f8\u06f9");
  // Arabic-Indic and Persian digits, letters, signs and spaces stay in place.
  EXPECT_EQ(to_persian_digits("a1 \u0663\u06f4-/:,\u0628 9"),
            "a\u06f1 \u0663\u06f4-/:,\u0628 \u06f9");
  EXPECT_EQ(to_persian_digits(""), "");
}

// INT64_MIN has a magnitude one more than INT64_MAX, yet its full digits are expected. Grouping
// uses the ASCII comma between Persian digits, and the literal currency word must match
// kCurrencyWord.
TEST(MoneyLabelTest, GroupedByThreeWithTheAsciiComma) {
  struct Case {
    std::int64_t amount;
    std::string label;
  };
  const std::vector<Case> cases = {
      {0, "۰ تومان"},
      {999, "۹۹۹ تومان"},
      {1000, "۱,۰۰۰ تومان"},
      {-1234567, "-۱,۲۳۴,۵۶۷ تومان"},
      {INT64_MIN, "-۹,۲۲۳,۳۷۲,۰۳۶,۸۵۴,۷۷۵,۸۰۸ تومان"},
      {-1, "-\u06f1 " + std::string(kCurrencyWord)},
      {100000, "\u06f1\u06f0\u06f0,\u06f0\u06f0\u06f0 " + std::string(kCurrencyWord)},
      {INT64_MAX, to_persian_digits("9,223,372,036,854,775,807 ") + std::string(kCurrencyWord)},
  };
  for (const Case& c : cases) EXPECT_EQ(money_label(c.amount), c.label) << c.amount;
}

}  // namespace
}  // namespace zelkor
