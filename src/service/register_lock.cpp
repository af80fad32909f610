/*
 * Unlocks, locks and logs out the offline register. An unlock loads the device session and the
 * cashier's PIN row, then reads the PIN clock. It corrects and judges any stored lock-out before
 * it checks the typed PIN. It then either resets the failures and stores the unlocked cashier in
 * AppState, or records the failure and refuses. Each outcome writes the failure counters to the
 * store before its audit row, and any storage error ends the call at that step.
 */
#include "service/register_lock.h"

#include <string>
#include <utility>

#include "api/api_texts.h"
#include "core/pin.h"
#include "core/trusted_clock.h"
#include "service/kept_pull_cursor.h"
#include "service/service_texts.h"
#include "service/status_builder.h"
#include "service/sync_health.h"
#include "storage/cashier_session_store.h"
#include "storage/session_store.h"
#include "time_util/time_util.h"

namespace zelkor {

namespace {

// Turns a missing device session into the validation refusal, so each caller needs no check of its
// own.
Result<DeviceSession> require_session(AppState& state) {
  auto session = ZELKOR_TRY(load_device_session(state.store()));
  if (!session.has_value()) return fail(AppError::validation(std::string(kNoSessionText)));
  return std::move(*session);
}

Result<PinRecord> require_pin_row(AppState& state, std::int64_t business_id, std::int64_t user_id) {
  auto row = ZELKOR_TRY(load_pin(state.store(), business_id, user_id));
  if (!row.has_value()) return fail(AppError::validation(std::string(kPinNotRegisteredText)));
  return std::move(*row);
}

// The lock-out refusal, naming the cashier whose PIN is locked and how many minutes are left
// (rounded up, at least one), so the cashier knows when to try again.
AppError locked_out(const PinLockState& lock_state, const PinRecord& row, WallTime now) {
  // Without a stored lock-out end, left is negative and the refusal says one minute.
  const std::int64_t left = lock_state.locked_until.value_or(0) - unix_seconds(now);
  // Rounds up: 61 seconds left gives (61+59)/60 = 2, 120 gives 2, 121 gives 3, and anything up to
  // 60 gives 1.
  const std::int64_t minutes = left <= 60 ? 1 : (left + 59) / 60;
  std::string text(kPinLockedPrefix);
  text += row.user_name;
  text += kPinLockedName;
  text += to_persian_digits(std::to_string(minutes));
  text += kPinLockedSuffix;
  return AppError::locked(std::move(text));
}

// The refusal of a wrong PIN, naming the cashier it was checked against.
AppError wrong_pin(const PinRecord& row) {
  std::string text(kPinWrongPrefix);
  text += row.user_name;
  text += kPinWrongSuffix;
  return AppError::unauthorized(std::move(text));
}

}  // namespace

WallTime pin_clock_now(const AppState& state) {
  const TrustedClock clock = state.trusted_clock_now();
  // An out-of-range trusted reading falls back to the wall clock rather than failing the unlock.
  if (!trusted_reading_in_range(clock)) return state.clock().wall_now();
  return from_unix_seconds(trusted_now(clock).unix_seconds);
}

Result<StatusView> unlock_with_pin(AppState& state, std::int64_t user_id, std::string_view pin) {
  auto session = ZELKOR_TRY(require_session(state));
  const std::int64_t business_id = session.business_id;

  auto row = ZELKOR_TRY(require_pin_row(state, business_id, user_id));

  const WallTime now = pin_clock_now(state);
  PinLockState lock_state{row.locked_until, row.failures};
  // When bound_pin_lock changed the state, the corrected failures and end are stored before being
  // judged, so a cut lock-out persists even if this attempt is refused.
  if (bound_pin_lock(lock_state, now)) {
    ZELKOR_TRY_VOID(update_pin_failures(state.store(), business_id, user_id, lock_state.failures,
                                        lock_state.locked_until));
  }
  if (pin_lock_in_force(lock_state, now)) {
    // The PIN is not even looked at while the lock-out lasts.
    ZELKOR_TRY_VOID(
        insert_audit(state.store(), business_id, user_id, "pin_locked", nlohmann::json::object()));
    return fail(locked_out(lock_state, row, now));
  }

  const std::string digits = normalize_digits(pin);
  // The hash is checked against the normalized digits, not the raw text typed.
  if (verify_pin(digits, row.pin_hash)) {
    ZELKOR_TRY_VOID(update_pin_failures(state.store(), business_id, user_id, 0, std::nullopt));
    // The unlocked cashier's name comes from a fresh read of the row after the reset.
    auto current = ZELKOR_TRY(require_pin_row(state, business_id, user_id));
    state.set_unlocked_user(CurrentUser{user_id, current.user_name});
    ZELKOR_TRY_VOID(insert_audit(state.store(), business_id, user_id, "offline_unlock",
                                 nlohmann::json::object()));
    // The sync state is refreshed first, so the returned status is built on the new state.
    refresh_sync_state(state);
    return build_status_view(state);
  }

  // The returned flag says whether this failure starts a lock-out, and it picks the refusal below.
  const bool locked = record_pin_failure(lock_state, now);
  ZELKOR_TRY_VOID(update_pin_failures(state.store(), business_id, user_id, lock_state.failures,
                                      lock_state.locked_until));
  ZELKOR_TRY_VOID(insert_audit(
      state.store(), business_id, user_id, "pin_failed",
      nlohmann::json{
          {"failures", lock_state.failures}, {"locked", locked}, {"user_name", row.user_name}}));
  return fail(locked ? locked_out(lock_state, row, now) : wrong_pin(row));
}

Result<StatusView> unlock_session_user(AppState& state, std::string_view pin) {
  auto session = ZELKOR_TRY(require_session(state));
  return unlock_with_pin(state, session.user_id, pin);
}

Result<StatusView> unlock_other_user(AppState& state, std::int64_t user_id, std::string_view pin) {
  return unlock_with_pin(state, user_id, pin);
}

void lock_register(AppState& state) { state.set_unlocked_user(std::nullopt); }

// Without a session, no audit row is written and no cursor is kept. The deletion, lock and permit
// note still run. A failed audit or cursor write returns before anything is deleted.
Result<void> logout_device(AppState& state) {
  auto session = ZELKOR_TRY(load_device_session(state.store()));
  if (session.has_value()) {
    const DeviceSession& s = *session;
    ZELKOR_TRY_VOID(
        insert_audit(state.store(), s.business_id, s.user_id, "logout", nlohmann::json::object()));
    // The next sign-in on this device reads the change log on from here, not from its start.
    ZELKOR_TRY_VOID(keep_pull_cursor(state.store(), s));
  }
  ZELKOR_TRY_VOID(delete_device_session(state.store()));
  lock_register(state);
  note_permit_lost(state);
  return {};
}

}  // namespace zelkor
