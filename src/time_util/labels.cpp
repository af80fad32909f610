/*
 * Turns RFC 3339 time texts into Jalali date and date-time labels at the fixed +03:30 offset, and
 * turns numbers into grouped money and count labels, all in Persian digits. A time label starts in
 * local_reading, which parses the text, range-checks it with to_local_offset, and splits the
 * shifted seconds into a Gregorian day and a clock time. date_label_digits then converts that day
 * with gregorian_to_jalali and prints it in ASCII, and to_persian_digits swaps the digits last.
 * Money and count labels share grouped_digits, which adds the commas before the digit swap. Text
 * that does not parse gives the empty label.
 */
#include <cstdio>

#include "time_util/time_util.h"
#include "time_util/time_util_texts.h"

namespace zelkor {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// The local wall reading of an instant: Gregorian date, hour and minute at +03:30.
struct LocalReading {
  CivilDate date;
  int hour = 0;
  int minute = 0;
};

std::optional<LocalReading> local_reading(std::string_view time_text) {
  const std::optional<DateTime> parsed = parse_rfc3339(time_text);
  if (!parsed) return std::nullopt;
  const std::optional<DateTime> local = to_local_offset(*parsed);
  if (!local) return std::nullopt;
  const std::int64_t shifted = local->unix_seconds + local->offset_seconds;
  // Division rounds down so that instants before 1970 land on the previous day. A shifted value of
  // -1 truncates to day 0 with remainder -1, so days becomes -1 and second_of_day 86399, which
  // reads as 23:59.
  std::int64_t days = shifted / kSecondsPerDay;
  if (shifted % kSecondsPerDay < 0) --days;
  const std::int64_t second_of_day = shifted - days * kSecondsPerDay;
  return LocalReading{civil_from_days(days), static_cast<int>(second_of_day / 3600),
                      static_cast<int>(second_of_day / 60 % 60)};
}

std::string date_label_digits(const CivilDate& date) {
  const JalaliDate j =
      gregorian_to_jalali(static_cast<std::int32_t>(date.year), date.month, date.day);
  char buffer[32];
  const long long year = j.year;
  // The sign is printed separately and the magnitude is padded, so a negative year still shows
  // four digits after its minus.
  int n = std::snprintf(buffer, sizeof buffer, "%s%04lld/%02d/%02d", year < 0 ? "-" : "",
                        year < 0 ? -year : year, j.month, j.day);
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

JalaliDate gregorian_to_jalali(std::int32_t gy, std::int32_t gm, std::int32_t gd) {
  static constexpr std::int32_t kDaysBeforeMonth[12] = {0,   31,  59,  90,  120, 151,
                                                        181, 212, 243, 273, 304, 334};
  if (gm < 1 || gm > 12) return JalaliDate{};
  // Leap days are counted up to gy2, which is the next year once February is past. A 29 February
  // therefore counts only for dates that come after it.
  const std::int32_t gy2 = gm > 2 ? gy + 1 : gy;
  std::int32_t days = 355666 + 365 * gy + (gy2 + 3) / 4 - (gy2 + 99) / 100 + (gy2 + 399) / 400 +
                      gd + kDaysBeforeMonth[gm - 1];
  // The day count is cut into 12053-day blocks worth 33 years each and then 1461-day blocks worth
  // 4 years each. A remainder above 365 then adds whole years, counted from the block's second
  // day.
  std::int32_t jy = -1595 + 33 * (days / 12053);
  days %= 12053;
  jy += 4 * (days / 1461);
  days %= 1461;
  if (days > 365) {
    jy += (days - 1) / 365;
    days = (days - 1) % 365;
  }
  JalaliDate result;
  result.year = jy;
  // The first six months have 31 days each (6 × 31 = 186), the rest 30. Day index 185 gives month
  // 6, day 31; index 186 gives month 7, day 1.
  if (days < 186) {
    result.month = 1 + days / 31;
    result.day = 1 + days % 31;
  } else {
    result.month = 7 + (days - 186) / 30;
    result.day = 1 + (days - 186) % 30;
  }
  return result;
}

std::string jalali_date_label(std::string_view time_text) {
  const std::optional<LocalReading> reading = local_reading(time_text);
  if (!reading) return {};
  return to_persian_digits(date_label_digits(reading->date));
}

std::string jalali_datetime_label(std::string_view time_text) {
  const std::optional<LocalReading> reading = local_reading(time_text);
  if (!reading) return {};
  char clock_part[8];
  std::snprintf(clock_part, sizeof clock_part, " %02d:%02d", reading->hour, reading->minute);
  return to_persian_digits(date_label_digits(reading->date) + clock_part);
}

// Bytes 0x30..0x39 never occur inside a multi-byte UTF-8 sequence, so replacing them byte by
// byte is the same as replacing the characters; every other byte is copied as it is.
std::string to_persian_digits(std::string_view text) {
  std::string out;
  // Each digit grows to two bytes, so twice the input size is the most the output can need.
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // U+06F0 + d in UTF-8: 0xDB, 0xB0 + d.
      out += static_cast<char>(0xDB);
      out += static_cast<char>(0xB0 + (c - '0'));
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

std::string grouped_digits(std::string_view digits) {
  std::string grouped;
  const std::size_t length = digits.size();
  for (std::size_t i = 0; i < length; ++i) {
    // A comma goes before each digit that has a multiple of three digits to its right. For
    // "1234567" that is at i = 1 and i = 4, giving "1,234,567".
    if (i > 0 && (length - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return to_persian_digits(grouped);
}

std::string grouped_money_label(std::string_view digits, bool negative) {
  std::string label = negative ? "-" : "";
  label += grouped_digits(digits);
  label += ' ';
  label += kCurrencyWord;
  return label;
}

}  // namespace

std::string money_label(std::int64_t amount) {
  // The magnitude is taken in unsigned arithmetic, so the most negative int64 gives
  // 9223372036854775808 without signed overflow.
  const std::uint64_t magnitude = amount < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(amount)
                                             : static_cast<std::uint64_t>(amount);
  return grouped_money_label(std::to_string(magnitude), amount < 0);
}

std::string money_label_of_digits(std::string_view digits) {
  return grouped_money_label(digits, false);
}

std::string count_label(std::size_t count) { return grouped_digits(std::to_string(count)); }

}  // namespace zelkor
