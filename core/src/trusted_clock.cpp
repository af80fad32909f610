#include "core/trusted_clock.h"

#include <algorithm>
#include <limits>

namespace zelkor {

namespace {

// Wide enough for any sum or difference of the clock's 64-bit fields.
__extension__ using Wide = __int128;

// The first second of the year -9999 and the last second of the year 9999.
constexpr std::int64_t kFirstReading = -377'705'116'800;
constexpr std::int64_t kLastReading = 253'402'300'799;

Wide exact_reading(const TrustedClock& clock) {
  return static_cast<Wide>(clock.base) + static_cast<Wide>(clock.elapsed);
}

}  // namespace

TrustedClock new_trusted_clock(const DateTime& server_time, const DateTime& wall_time) {
  return TrustedClock{server_time.unix_seconds, 0, wall_time.unix_seconds, true};
}

TrustedClock wall_started_clock(const DateTime& wall_time) {
  return TrustedClock{wall_time.unix_seconds, 0, wall_time.unix_seconds, false};
}

void resync_clock(TrustedClock& clock, const DateTime& server_time, const DateTime& wall_time) {
  // A base taken from the wall clock says nothing about the true time, so it gives way to the
  // first server time even when that is earlier.
  clock.base =
      clock.from_server ? std::max(clock.base, server_time.unix_seconds) : server_time.unix_seconds;
  clock.from_server = true;
  clock.elapsed = 0;
  clock.last_wall = wall_time.unix_seconds;
}

void anchor_clock(TrustedClock& clock, const DateTime& server_time, const DateTime& wall_time) {
  clock.base = server_time.unix_seconds;
  clock.from_server = true;
  clock.elapsed = 0;
  clock.last_wall = wall_time.unix_seconds;
}

bool advance_clock(TrustedClock& clock, const DateTime& wall_time, std::uint64_t seconds_counted,
                   std::int64_t tolerance_seconds) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  clock.elapsed = seconds_counted > kMax - clock.elapsed ? kMax : clock.elapsed + seconds_counted;

  const Wide difference = static_cast<Wide>(wall_time.unix_seconds) - clock.last_wall;
  if (difference >= 0) clock.last_wall = wall_time.unix_seconds;
  const Wide allowed = static_cast<Wide>(seconds_counted) + tolerance_seconds;
  return difference < -allowed;
}

bool trusted_reading_in_range(const TrustedClock& clock) {
  const Wide reading = exact_reading(clock);
  return reading >= kFirstReading && reading <= kLastReading;
}

DateTime trusted_now(const TrustedClock& clock) {
  // Out of range, the reading stops at the nearest end of the range rather than falling back to
  // some fixed instant; deadline_passed() treats such a reading as past every deadline.
  const Wide reading = std::clamp<Wide>(exact_reading(clock), kFirstReading, kLastReading);
  return utc_from_unix(static_cast<std::int64_t>(reading));
}

bool deadline_passed(const TrustedClock& clock, const DateTime& deadline) {
  if (!trusted_reading_in_range(clock)) return true;
  // The reading is a whole second, so a deadline with any fraction in the second before it is
  // already earlier, and one with a fraction in the reading's own second is not.
  return deadline.unix_seconds < exact_reading(clock);
}

bool is_later_than_trusted_now(const TrustedClock& clock, const DateTime& when,
                               std::int64_t seconds) {
  return static_cast<Wide>(when.unix_seconds) > exact_reading(clock) + seconds;
}

bool server_time_in_reach(const TrustedClock& clock, const DateTime& server_time,
                          const std::optional<DateTime>& permit_deadline,
                          std::int64_t reach_seconds) {
  if (!clock.from_server) return true;
  if (permit_deadline && server_time <= *permit_deadline) return true;
  return !is_later_than_trusted_now(clock, server_time, reach_seconds);
}

}  // namespace zelkor
