// The status builder: the register's StatusView (sync state and label, counts, unlocked
// cashier, business and device, permit summary, flags, deadline label and the deadline
// warning). Building it also refreshes the cached sync health from the store and takes the
// permit's judgement into it before the state is derived: a permit found not in force marks it
// invalid, so this view and the ones after it read offline_blocked until a permit is in force
// again.
// Thread contract: any thread (the command thread's status, the server threads' heartbeat, login
// and sync answers); it reads the store and writes none of it, so it needs no writer turn. Each
// AppState part is locked for one step, never across a store call.
#pragma once

#include <optional>

#include "core/app_error.h"
#include "core/lease.h"
#include "core/trusted_clock.h"
#include "service/app_state.h"
#include "service/view_records.h"

namespace zelkor {

// Seconds before the deadline from which the status warns that the permit is ending.
inline constexpr std::int64_t kLeaseEndingWarningSeconds = 48 * 3600;

// The view's warnings carry the ending permit ("lease_ending") only while the server is out of
// reach (server_out_of_reach): a register the server answers has its permit renewed by the
// heartbeat.
// Fails only with the storage errors of reading the device session, the outbox counts and the
// business name; the counts and state then keep what was already stored in the health.
Result<StatusView> build_status_view(AppState& state);

// The deadline warning for a permit at the given trusted clock: "offline_expired" (danger) when
// the deadline is not after the trusted reading (or the clock has failed closed),
// "lease_ending" (warning) with the time left rounded down (whole hours from an hour on, whole
// minutes under it, "less than a minute" under that; Persian digits) when at most 48 hours are
// left, none otherwise or without a deadline.
std::optional<StatusWarning> permit_deadline_warning(const Lease& lease, const TrustedClock& clock);

}  // namespace zelkor
