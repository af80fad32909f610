#include "service/clock_tick.h"

#include <utility>

#include "service/clock_anchor.h"
#include "service/permit_store.h"
#include "service/status_builder.h"
#include "storage/session_store.h"

namespace zelkor {

Result<StatusView> check_clock(AppState& state) {
  const DateTime now = utc_from_unix(unix_seconds(state.clock().wall_now()));
  const std::uint64_t seconds = state.take_seconds_since_last_tick();
  const bool went_back = state.with_trusted_clock([&](TrustedClock& clock) {
    return advance_clock(clock, now, seconds, kClockBackwardsToleranceSeconds);
  });

  if (went_back) {
    auto session = ZELKOR_TRY(load_device_session(state.store()));
    if (session.has_value()) {
      const DeviceSession& s = *session;
      ZELKOR_TRY_VOID(insert_audit(state.store(), s.business_id, s.user_id, "clock_backwards",
                                   nlohmann::json::object()));
    }
  }

  // A failed write keeps the previous anchor; the next tick writes it again. The anchor is
  // written outside the state's lock but inside the writer turn (the caller's), as every anchor
  // write is, and each writes the clock as it is then, so the last write is always of the latest
  // clock.
  (void)store_clock_anchor(state.store(), state.trusted_clock());
  return build_status_view(state);
}

void anchor_on_server_time(AppState& state, const DateTime& server_time, ServerTimeAnchoring how) {
  const DateTime wall = utc_from_unix(unix_seconds(state.clock().wall_now()));
  state.with_trusted_clock([&](TrustedClock& clock) {
    if (how == ServerTimeAnchoring::exact) {
      anchor_clock(clock, server_time, wall);
    } else {
      resync_clock(clock, server_time, wall);
    }
  });
  // Stored at once, so a restart before the next tick keeps it; in the writer turn, the clock as
  // it is then (a tick on another thread may have moved it since).
  const auto turn = state.writer_turn();
  (void)store_clock_anchor(state.store(), state.trusted_clock());
}

bool anchor_on_answer_time(AppState& state, const DateTime& server_time,
                           const DeviceSession& session) {
  std::optional<DateTime> deadline;
  if (const auto lease = read_stored_permit(session)) deadline = offline_deadline(*lease);
  const DateTime wall = utc_from_unix(unix_seconds(state.clock().wall_now()));
  const bool taken = state.with_trusted_clock([&](TrustedClock& clock) {
    if (!server_time_in_reach(clock, server_time, deadline, kServerTimeReachSeconds)) return false;
    resync_clock(clock, server_time, wall);
    return true;
  });
  if (!taken) return false;
  const auto turn = state.writer_turn();
  (void)store_clock_anchor(state.store(), state.trusted_clock());
  return true;
}

void anchor_on_permit_issue(AppState& state, const Lease& permit) {
  const auto deadline = offline_deadline(permit);
  const auto issued = parse_rfc3339(permit.issued_at);
  if (!deadline || !issued || *issued >= *deadline) return;
  const DateTime wall = utc_from_unix(unix_seconds(state.clock().wall_now()));
  const bool anchored = state.with_trusted_clock([&](TrustedClock& clock) {
    const bool ran_ahead =
        deadline_passed(clock, *deadline) ||
        trusted_now(clock).unix_seconds - issued->unix_seconds > kServerTimeReachSeconds;
    if (!ran_ahead) return false;
    anchor_clock(clock, *issued, wall);
    return true;
  });
  if (!anchored) return;
  const auto turn = state.writer_turn();
  (void)store_clock_anchor(state.store(), state.trusted_clock());
}

}  // namespace zelkor
