// The writes of a device session that a server call read before it waited for the server.
// While a server thread waits, the command thread may log the device out and another server
// thread (the heartbeat, the sync run, a catalogue fetch) may store a newer permit, cursor or sync
// time. So a server thread never saves the copy it read: it writes only the columns its call
// owns, into the sign-in it read (business, device, cashier and token), and the permit only when
// it is newer than the stored one (session_store.h).
// Thread contract: any server thread, without the writer turn; each write takes the turn for its
// own statement. The server call blocks for at most the client's time-outs; no AppState lock is
// held across it.
#pragma once

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "service/app_state.h"
#include "storage/records.h"

namespace zelkor {

// True when the stored session is still the sign-in `session` was read from.
Result<bool> session_still_current(AppState& state, const DeviceSession& session);

// Stores an accepted permit into the sign-in `session` was read from, when it is newer than the
// stored one, and takes it into the copy. Failure: storage.
Result<void> save_accepted_permit(AppState& state, DeviceSession& session, nlohmann::json lease);

// The permit refresh: a fresh permit asked for with the session's token, verified for the
// session's business, device and cashier, stored at once (save_accepted_permit) and taken into
// the copy. Failures: the refresh call's, the permit store's refusal, storage.
Result<void> refresh_session_permit(AppState& state, DeviceSession& session);

}  // namespace zelkor
