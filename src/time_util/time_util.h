// Time and labels: the stored UTC time text, the fixed local offset +03:30 (never the machine's
// time zone), Gregorian dates at that offset, the Jalali calendar, Persian digits and money
// labels. Free functions without state; any thread may call them. "Now" always comes from the
// Clock seam passed in; nothing here reads the system clock itself. None of them fails: text
// that cannot be made is the empty text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/rfc3339.h"

namespace zelkor {

// The local offset: 3 hours 30 minutes ahead of UTC, all year round.
inline constexpr std::int32_t kLocalOffsetSeconds = 3 * 3600 + 30 * 60;

// A day of the proleptic Gregorian calendar.
struct CivilDate {
  std::int64_t year = 1970;
  std::int32_t month = 1;  // 1..12
  std::int32_t day = 1;    // 1..31
  bool operator==(const CivilDate&) const = default;
};

// A day of the Persian (Jalali) calendar.
struct JalaliDate {
  std::int32_t year = 0;
  std::int32_t month = 1;  // 1..12
  std::int32_t day = 1;    // 1..31
  bool operator==(const JalaliDate&) const = default;
};

// Days since 1970-01-01 and back; valid for any date a 64-bit day count can hold.
std::int64_t days_from_civil(std::int64_t year, std::int32_t month, std::int32_t day);
CivilDate civil_from_days(std::int64_t days);

// The stored time text of an instant: "YYYY-MM-DDTHH:MM:SS", then "." and the nanoseconds with
// trailing zeros removed only when the sub-second part is not zero, then "Z". Empty when the
// UTC year lies outside 0000..9999.
std::string format_stored_time(std::int64_t unix_seconds, std::uint32_t nanos);
std::string format_stored_time(WallTime t);
// The clock's wall reading as stored time text.
std::string now_rfc3339(const Clock& clock);

// The same instant written at +03:30; none when the shifted date leaves the years -9999..9999.
std::optional<DateTime> to_local_offset(const DateTime& t);

// "YYYY-MM-DD": the Gregorian date of the instant at +03:30; empty outside the years 0000..9999.
std::string local_date_text(WallTime t);
// Today's local date text on the clock's wall reading.
std::string today_local_date(const Clock& clock);

// Gregorian (valid date) to Jalali, on 32-bit arithmetic with truncating division.
JalaliDate gregorian_to_jalali(std::int32_t gy, std::int32_t gm, std::int32_t gd);

// "YYYY/MM/DD" of the Jalali date at +03:30, in Persian digits; empty for text that is not an
// RFC 3339 date-time (or whose local date has no label).
std::string jalali_date_label(std::string_view time_text);
// The date label, one space and "HH:MM" at +03:30, in Persian digits; seconds are dropped.
std::string jalali_datetime_label(std::string_view time_text);

// ASCII digits replaced by the Persian digits U+06F0..U+06F9; everything else copied unchanged.
std::string to_persian_digits(std::string_view text);

// The magnitude grouped by three with ",", "-" in front when negative, Persian digits, one
// space and the currency word.
std::string money_label(std::int64_t amount);
// The same label for a magnitude given as its ASCII decimal digits, for sums past the signed
// 64-bit range (a label never shows a wrong figure for them).
std::string money_label_of_digits(std::string_view digits);
// A count grouped by three with "," in Persian digits, as the page writes every number.
std::string count_label(std::size_t count);

}  // namespace zelkor
