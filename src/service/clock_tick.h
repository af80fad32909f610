// The clock tick: moves the trusted clock forward by the whole seconds the register counted since
// the previous tick, notices a wall clock set back beyond the counted seconds plus 300 seconds
// (audit "clock_backwards" when a device session exists), and stores the clock's anchor so a
// restart continues from it (clock_anchor.h). The tick command's operation and the first step of
// every heartbeat.
// Thread contract: main thread. The last-tick and clock locks are taken one after the other; the
// anchor is written under the clock lock (the store's lock inside it, never the reverse).
#pragma once

#include "api/view_records.h"
#include "core/app_error.h"
#include "service/app_state.h"

namespace zelkor {

// Failures: the storage errors of the session read and audit write of a reported jump (the
// anchor is then not stored) and of the status view; the clock has advanced in every case.
Result<StatusView> check_clock(AppState& state);

}  // namespace zelkor
