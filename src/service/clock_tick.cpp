#include "service/clock_tick.h"

#include <utility>

#include "service/clock_anchor.h"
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

}  // namespace zelkor
