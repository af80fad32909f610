// The trusted clock's anchor in the store's meta table: what the clock tick and the re-anchoring
// on server times write and what start-up restores. Four keys, written together in one
// transaction: "clock_server" (the clock's base, Unix seconds of the newest server time),
// "clock_elapsed" (the seconds counted locally since that base) and "clock_wall" (the highest
// wall-clock reading seen), each as decimal text, and "clock_source" ("server" when the base
// came from a server time, "wall" while it is only the wall time of a register that has not
// reached the server yet). A restart therefore continues from base + counted seconds, plus the
// wall-clock seconds that passed while the register was closed when the wall clock moved
// forward, and a base from the wall clock still gives way to the first server time.
// Thread contract: plain functions; the store calls take the store's lock. The callers (the tick on
// the command thread, the heartbeat, login and sync on their server threads) write the anchor
// inside the writer turn, one at a time, with no AppState lock held.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/app_error.h"
#include "core/clock.h"
#include "core/trusted_clock.h"
#include "storage/storage.h"

namespace zelkor {

inline constexpr std::string_view kClockServerKey = "clock_server";
inline constexpr std::string_view kClockWallKey = "clock_wall";
inline constexpr std::string_view kClockElapsedKey = "clock_elapsed";
inline constexpr std::string_view kClockSourceKey = "clock_source";
// The values of "clock_source".
inline constexpr std::string_view kClockFromServer = "server";
inline constexpr std::string_view kClockFromWall = "wall";

// How far the wall clock may go back, beyond the counted seconds, before the tick reports it.
inline constexpr std::int64_t kClockBackwardsToleranceSeconds = 300;

// The base of a clock that must count every permit as expired: far outside the range of
// date-times, so no deadline is in force, and recoverable, since a server time re-anchors it.
inline constexpr std::int64_t kFailedClosedBase = std::numeric_limits<std::int64_t>::min();

// An optional "+" or "-" and one or more ASCII digits, nothing else, within the signed 64-bit
// range; none otherwise.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);

// The trusted clock as the stored anchor gives it at `now`:
// - no readable "clock_server": started from now, a base that did not come from the server;
// - "clock_server" of the integer form but outside the date-time range (or beyond 64 bits):
//   failed closed (base kFailedClosedBase), so no permit is in force until a server time comes;
// - otherwise base "clock_server", elapsed "clock_elapsed" (0 when absent or unreadable) plus
//   the wall seconds since "clock_wall" when it is readable and earlier than now.
// The base counts as taken from the server unless "clock_source" reads exactly "wall": an anchor
// stored before the source was recorded, or with an unreadable source, keeps the rule that only
// a later server time (or a login) moves it, since nothing shows it came from the wall clock.
// The wall reading of the restored clock is now. Never fails; read errors count as absent.
TrustedClock restore_trusted_clock(Storage& store, WallTime now);

// Writes the four keys in one transaction (all or none).
Result<void> store_clock_anchor(Storage& store, const TrustedClock& clock);

}  // namespace zelkor
