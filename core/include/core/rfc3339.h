// RFC 3339 date-times: parsing, and the instant they name.
// Pure functions; safe from any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor {

// An instant with the UTC offset it was written in.
struct DateTime {
  std::int64_t unix_seconds = 0;    // whole seconds since 1970-01-01T00:00:00Z of the instant
  std::uint32_t nanos = 0;          // fraction of the second, 0..999'999'999
  std::int32_t offset_seconds = 0;  // the offset the text carried (Z = 0)

  // Instants compare by time alone, whatever their offsets.
  std::strong_ordering operator<=>(const DateTime& other) const {
    if (auto c = unix_seconds <=> other.unix_seconds; c != 0) return c;
    return nanos <=> other.nanos;
  }
  bool operator==(const DateTime& other) const {
    return unix_seconds == other.unix_seconds && nanos == other.nanos;
  }
};

// Full date, "T", full time with seconds, optional fraction, then "Z" or a numeric offset
// (+hh:mm / -hh:mm). Anything else, or a date that does not exist, gives none.
std::optional<DateTime> parse_rfc3339(std::string_view text);

// A UTC instant from Unix seconds, for the trusted clock and comparisons.
inline DateTime utc_from_unix(std::int64_t seconds) { return DateTime{seconds, 0, 0}; }

}  // namespace zelkor
