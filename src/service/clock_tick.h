// The clock tick: moves the trusted clock forward by the whole seconds the register counted since
// the previous tick, notices a wall clock set back beyond the counted seconds plus 300 seconds
// (audit "clock_backwards" when a device session exists), and stores the clock's anchor so a
// restart continues from it (clock_anchor.h). The tick command's operation and the first step of
// every heartbeat. Also the re-anchoring on the server's times, which stores the anchor the same
// way.
// Thread contract: check_clock on the command thread (the tick command) or the heartbeat's thread,
// its caller holding the writer turn in both; anchor_on_server_time on a server thread (login,
// heartbeat, sync) without the writer turn, which it takes for the anchor's write. The AppState
// values are read and updated one step at a time; the anchor is written afterwards, with no
// AppState lock held.
#pragma once

#include <cstdint>

#include "core/app_error.h"
#include "core/lease.h"
#include "core/rfc3339.h"
#include "service/app_state.h"
#include "service/view_records.h"
#include "storage/records.h"

namespace zelkor {

// Failures: the storage errors of the session read and audit write of a reported jump (the
// anchor is then not stored) and of the status view; the clock has advanced in every case.
Result<StatusView> check_clock(AppState& state);

// How a server time re-anchors the trusted clock.
enum class ServerTimeAnchoring : std::uint8_t {
  // Heartbeat and sync: the later of the base and the server time (a base that never came from
  // the server gives way to any server time).
  keep_later,
  // The answer to a login: exactly the server time, so a clock that ran ahead on a wrong wall
  // clock, or on a server time that was wrong, is set right by signing in.
  exact,
};

// Re-anchors the trusted clock on `server_time` (the wall reading is the current wall clock)
// and stores the new anchor; a failed write keeps the previous stored anchor until the next tick
// writes it again.
void anchor_on_server_time(AppState& state, const DateTime& server_time, ServerTimeAnchoring how);

// How far past the trusted reading an answer's time may lie and still be taken when it also lies
// past the permit's deadline: a register that slept (the counted seconds stop) is a day behind
// at most between two answers of a working day; a time further ahead is the server's mistake.
inline constexpr std::int64_t kServerTimeReachSeconds = 24 * 3600;

// The heartbeat's and the sync run's time: re-anchors as keep_later when the time is within reach
// of the clock (server_time_in_reach, with the session's stored permit's deadline and
// kServerTimeReachSeconds), and stores the anchor; true when the time was taken. A time beyond
// reach changes nothing, so one wrong answer cannot put the permit out of force.
bool anchor_on_answer_time(AppState& state, const DateTime& server_time,
                           const DeviceSession& session);

// A permit the server has just issued is never out of force when it arrives, and its signed issue
// time is the server's time then. When the trusted reading lies past the accepted permit's
// deadline, or more than kServerTimeReachSeconds past its issue time, although that issue time
// lies before the deadline, the clock ran ahead (a wrong server time taken earlier) and is
// anchored exactly on the issue time: the permit, and offline work, come back. Otherwise
// nothing changes.
void anchor_on_permit_issue(AppState& state, const Lease& permit);

}  // namespace zelkor
