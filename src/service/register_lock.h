// Opening and closing the register offline: PIN unlock (by the session's cashier or any other
// cashier registered on this device for the session's business), lock, and logout, which ends
// the device session but keeps documents, queued operations, PIN rows, menu and meta keys.
// The register is locked exactly when AppState holds no unlocked cashier.
// The PIN lock-out is judged on the register's trusted clock (pin_clock_now), which the wall
// clock moves neither way: five wrong PINs in a row lock the cashier out for 300 seconds, each
// further wrong PIN restarts the lock-out, and a stored lock-out that would end later than 300
// seconds from now (set on a reading since gone back) is cut to end then.
// Thread contract: the command thread; each AppState part is locked for one step, never across a
// store call.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/app_error.h"
#include "core/clock.h"
#include "service/app_state.h"
#include "service/view_records.h"

namespace zelkor {

// The reading the PIN lock-out is judged on: the trusted clock with the seconds counted since its
// last tick, or the wall clock while the trusted clock has no reading in range (failed closed).
WallTime pin_clock_now(const AppState& state);

// Failures: validation "log in online first" without a device session; validation "no PIN for
// this user" without a PIN row; locked during a lock-out (audit "pin_locked") or when this wrong
// PIN starts one, its text saying how many minutes are left; unauthorized for another wrong PIN,
// its text naming the cashier (audit "pin_failed", naming her too); storage. Success resets the
// failures, unlocks the cashier, audits "offline_unlock" and answers the status.
Result<StatusView> unlock_with_pin(AppState& state, std::int64_t user_id, std::string_view pin);
// unlock_with_pin for the device session's own cashier.
Result<StatusView> unlock_session_user(AppState& state, std::string_view pin);
// unlock_with_pin for the given cashier.
Result<StatusView> unlock_other_user(AppState& state, std::int64_t user_id, std::string_view pin);

// Clears the unlocked cashier; nothing else changes and nothing is audited.
void lock_register(AppState& state);

// With a device session: audit "logout" (its failure is the result, nothing else changed), then
// the session row is deleted. Then the register is locked and the sync state set to
// offline_blocked with the permit marked invalid. Failure: storage.
Result<void> logout_device(AppState& state);

}  // namespace zelkor
