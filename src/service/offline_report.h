// The offline report: what the register holds for the device session's business over every
// day: documents by kind and by sync state with their amount, queued menu changes and how many
// are still open, and the 20 newest audit events in readable Persian.
// Reads only; needs no unlocked cashier and no permit.
// Thread contract: the command thread; the four statements run under one holding of the store's
// lock, so the figures come from one state of the database while the print threads use the store.
#pragma once

#include "core/app_error.h"
#include "service/app_state.h"
#include "service/view_records.h"
#include "storage/storage.h"

namespace zelkor {

// Without a device session: the empty report (counts 0, amount label "", no audits).
Result<OfflineReport> build_offline_report(AppState& state);
Result<OfflineReport> build_offline_report(Storage& store);

}  // namespace zelkor
