// The trusted clock: anchored on the newest server time, moved forward only by seconds the
// register counted itself, never by the wall clock. A plain value; its holder serialises access.
// Date-times given to it count as the instant they name, in whole Unix seconds; the clock
// reports a wall clock set back, but the wall clock never moves its reading.
//
// A clock that has not yet seen a server time starts from the wall clock; that base is only a
// stand-in, and the first server time replaces it whatever its value, so a wall clock that was
// wrong when the register first started cannot hold the reading ahead. Once a server time has
// been taken, later server times only move the base forward (a wound-back wall clock has no
// way in), except for anchor_clock, which the caller uses for an authenticated answer that
// starts a session.
#pragma once

#include <cstdint>
#include <optional>

#include "core/rfc3339.h"

namespace zelkor {

struct TrustedClock {
  std::int64_t base = 0;       // Unix seconds of the newest server time anchored on
  std::uint64_t elapsed = 0;   // seconds counted locally since base was set
  std::int64_t last_wall = 0;  // Unix seconds of the latest wall-clock reading seen
  bool from_server = true;     // whether base came from a server time
};

// A clock anchored on a server time.
TrustedClock new_trusted_clock(const DateTime& server_time, const DateTime& wall_time);
// A clock with no server time yet: base is the wall time, and from_server is false.
TrustedClock wall_started_clock(const DateTime& wall_time);
// Re-anchors on a server time: the base becomes the later of the two, or the server time itself
// when the base never came from a server. Counted seconds are dropped; the wall reading becomes
// wall_time.
void resync_clock(TrustedClock& clock, const DateTime& server_time, const DateTime& wall_time);
// Whether a server time may re-anchor the clock by resync_clock. Since the base only moves
// forward, one answer with a time far ahead would put every permit out of force for good: so a
// time is within reach only when it lies no later than the permit's offline deadline (a time the
// permit itself allows) or no more than `reach_seconds` after the trusted reading. A base that
// never came from a server gives way to any server time.
bool server_time_in_reach(const TrustedClock& clock, const DateTime& server_time,
                          const std::optional<DateTime>& permit_deadline,
                          std::int64_t reach_seconds);
// Re-anchors on exactly this server time, earlier or later than the base: for the server's
// answer to a login, which the register trusts to correct a clock that ran ahead.
void anchor_clock(TrustedClock& clock, const DateTime& server_time, const DateTime& wall_time);
// True when the wall clock went back further than the counted seconds plus the tolerance.
bool advance_clock(TrustedClock& clock, const DateTime& wall_time, std::uint64_t seconds_counted,
                   std::int64_t tolerance_seconds);
// base + elapsed as a UTC date-time. A sum outside the years -9999..9999 stops at the nearer end
// of that range (never at some fixed instant such as the epoch, which would keep every permit in
// force); such a reading is past every deadline: see trusted_reading_in_range().
DateTime trusted_now(const TrustedClock& clock);
// False when base + elapsed lies outside the first second of the year -9999 to the last second
// of the year 9999.
bool trusted_reading_in_range(const TrustedClock& clock);
// True when the deadline lies strictly before the trusted reading (always true when the
// reading is out of range: the clock fails closed).
bool deadline_passed(const TrustedClock& clock, const DateTime& deadline);
// True when `when` (whole seconds) lies more than `seconds` after the trusted reading; computed
// without overflow on the exact sum base + elapsed.
bool is_later_than_trusted_now(const TrustedClock& clock, const DateTime& when,
                               std::int64_t seconds);

}  // namespace zelkor
