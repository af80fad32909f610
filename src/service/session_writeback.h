// The write-back of a device session that a server call read before it waited for the server.
// While the server thread waits, the command thread may log the device out; the write-back must
// not bring that session back. So it saves only into the sign-in it was read from: the stored
// session must still name the same business, device, cashier and token.
// Thread contract: the server thread, holding the store's writer turn (AppState::writer_turn), so
// that no logout comes between the check and the save.
#pragma once

#include "core/result.h"
#include "service/app_state.h"
#include "storage/records.h"

namespace zelkor {

// True when both name the same sign-in: business, device, cashier and token.
bool same_sign_in(const DeviceSession& a, const DeviceSession& b);

// Saves `session` when the stored session is the same sign-in; false (nothing written) when it
// is gone or another one.
Result<bool> save_session_if_current(AppState& state, const DeviceSession& session);

// True when the stored session is still the sign-in `session` was read from.
Result<bool> session_still_current(AppState& state, const DeviceSession& session);

}  // namespace zelkor
