/*
 * Parses a strict RFC 3339 timestamp: date, T, time, an optional fraction and a required Z or
 * numeric offset, with nothing trailing. Fields are read at fixed positions and range-checked,
 * then turned into seconds since 1970 in UTC, nanoseconds, and the offset in seconds.
 */
#include "core/rfc3339.h"

namespace zelkor {

namespace {

// Reads exactly `count` ASCII digits at `pos`; none when any of them is not a digit.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes month - 1, so callers keep month within 1..12; only February of a leap year differs.
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // Counts years from March so the leap day ends the year; e.g. 1970-01-01 gives year 1969, era 4,
  // year_of_era 369, day_of_year 306, day_of_era 135080, and 4*146097 + 135080 - 719468 = 0.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

}  // namespace

std::optional<DateTime> parse_rfc3339(std::string_view text) {
  // date-full: YYYY-MM-DD
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  // Indexes 4 and 7 are in range: reading the day at 8..9 already proved the text is at least 10
  // long.
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) {
    return std::nullopt;
  }
  // "T" (RFC 3339 lets it be written in lower case too), then HH:MM:SS.
  if (text.size() < 11 || (text[10] != 'T' && text[10] != 't')) return std::nullopt;
  const auto hour = digits(text, 11, 2);
  const auto minute = digits(text, 14, 2);
  const auto second = digits(text, 17, 2);
  if (!hour || !minute || !second || text[13] != ':' || text[16] != ':') return std::nullopt;
  // A leap second (60) names the instant right after second 59.
  if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;

  std::size_t pos = 19;
  std::uint32_t nanos = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    const std::size_t start = pos;
    std::uint32_t scale = 100'000'000;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Digits beyond nanoseconds are dropped.
      nanos += static_cast<std::uint32_t>(text[pos] - '0') * scale;
      // After the ninth digit scale reaches 0, so later digits add nothing: ".5" gives 500000000
      // and ".1234567891" gives 123456789.
      scale /= 10;
      ++pos;
    }
    if (pos == start) return std::nullopt;
  }

  std::int32_t offset = 0;
  if (pos >= text.size()) return std::nullopt;  // the offset is not optional
  if (text[pos] == 'Z' || text[pos] == 'z') {
    ++pos;
  } else if (text[pos] == '+' || text[pos] == '-') {
    const auto offset_hour = digits(text, pos + 1, 2);
    const auto offset_minute = digits(text, pos + 4, 2);
    // Reading the minutes at pos+4..pos+5 proves the text reaches pos+5, so index pos+3 is in
    // range.
    if (!offset_hour || !offset_minute || text[pos + 3] != ':') return std::nullopt;
    if (*offset_hour > 23 || *offset_minute > 59) return std::nullopt;
    offset = (*offset_hour * 3600 + *offset_minute * 60) * (text[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;

  const std::int64_t local_seconds =
      days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 +
      *hour * 3600 + *minute * 60 + *second;
  // Stored seconds are UTC: 00:00:00+03:30 is 12600 seconds before 00:00:00Z of the same day.
  return DateTime{local_seconds - offset, nanos, offset};
}

}  // namespace zelkor
