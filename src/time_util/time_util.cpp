/*
 * Converts between Unix seconds and proleptic Gregorian dates, formats instants as UTC stored time
 * text, and gives the local date at the fixed +03:30 offset. It also restates a parsed date-time
 * at that offset. floor_div keeps day counts correct for instants before 1970, and civil_from_days
 * turns those counts into dates, which are range-checked before printing. The Clock-based helpers
 * only read the wall time and pass it through the same formatters.
 */
#include "time_util/time_util.h"

#include <chrono>
#include <cstdio>

namespace zelkor {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Truncating division rounds toward zero, so the quotient drops by one when the remainder is
  // nonzero and the signs differ. For example, -1 / 86400 gives -1, not 0.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

// Day counting after the well-known era/year-of-era method (400-year eras of 146097 days,
// years starting on 1 March so the leap day falls last).
std::int64_t days_from_civil(std::int64_t year, std::int32_t month, std::int32_t day) {
  // Traced for 1970-01-01: y 1969, era 4, yoe 369, mp 10, doy 306, doe 135080, and 4 × 146097 +
  // 135080 − 719468 = 0.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = month > 2 ? month - 3 : month + 9;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
  return CivilDate{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::string format_stored_time(std::int64_t unix_seconds, std::uint32_t nanos) {
  if (nanos > 999'999'999u) return {};
  const std::int64_t days = floor_div(unix_seconds, kSecondsPerDay);
  const std::int64_t second_of_day = unix_seconds - days * kSecondsPerDay;
  const CivilDate date = civil_from_days(days);
  // %04d gives exactly four digits only for years 0000..9999, so any other year gives the empty
  // text.
  if (date.year < 0 || date.year > 9999) return {};

  char buffer[48];
  int n = std::snprintf(
      buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(date.year),
      date.month, date.day, static_cast<int>(second_of_day / 3600),
      static_cast<int>(second_of_day / 60 % 60), static_cast<int>(second_of_day % 60));
  std::string text(buffer, static_cast<std::size_t>(n));
  if (nanos != 0) {
    std::snprintf(buffer, sizeof buffer, "%09u", static_cast<unsigned>(nanos));
    std::string fraction(buffer);
    while (fraction.back() == '0') fraction.pop_back();
    text += '.';
    text += fraction;
  }
  text += 'Z';
  return text;
}

std::string format_stored_time(WallTime t) {
  using std::chrono::nanoseconds;
  const auto since_epoch = std::chrono::duration_cast<nanoseconds>(t.time_since_epoch());
  // Rounding down rather than truncating keeps the nanoseconds in 0..999999999 before 1970. For
  // example, −0.25 s becomes second −1 with 750000000 nanoseconds.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const auto nanos = static_cast<std::uint32_t>((since_epoch - seconds).count());
  return format_stored_time(seconds.count(), nanos);
}

std::string now_rfc3339(const Clock& clock) { return format_stored_time(clock.wall_now()); }

std::optional<DateTime> to_local_offset(const DateTime& t) {
  // A value already at +03:30 is returned as it is, without the year check below.
  if (t.offset_seconds == kLocalOffsetSeconds) return t;
  std::int64_t shifted = 0;
  // The shifted sum is used only to find the local year. The result keeps the same unix seconds
  // and nanoseconds and only takes the new offset.
  if (__builtin_add_overflow(t.unix_seconds, std::int64_t{kLocalOffsetSeconds}, &shifted)) {
    return std::nullopt;
  }
  const CivilDate date = civil_from_days(floor_div(shifted, kSecondsPerDay));
  if (date.year < -9999 || date.year > 9999) return std::nullopt;
  return DateTime{t.unix_seconds, t.nanos, kLocalOffsetSeconds};
}

std::string local_date_text(WallTime t) {
  const std::int64_t local = unix_seconds(t) + kLocalOffsetSeconds;
  const CivilDate date = civil_from_days(floor_div(local, kSecondsPerDay));
  // The year check keeps the label at exactly four year digits; years outside 0000..9999 give the
  // empty text.
  if (date.year < 0 || date.year > 9999) return {};
  char buffer[16];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", static_cast<int>(date.year),
                        date.month, date.day);
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string today_local_date(const Clock& clock) { return local_date_text(clock.wall_now()); }

}  // namespace zelkor
