/*
 * Builds the front end's starting data and the cashier list with lock-out flags. The bootstrap
 * runs its steps in a fixed order and stops at the first error: the device identifier, the status
 * view, the session's cashiers (only when a device session exists), then the printer name. The
 * receipt command passes straight through to build_printable_receipt.
 */
#include "service/device_bootstrap.h"

#include <utility>

#include "core/pin.h"
#include "printing/print_settings_storage.h"
#include "service/device_identity.h"
#include "service/printable_receipt_builder.h"
#include "service/register_lock.h"
#include "service/status_builder.h"
#include "storage/cashier_session_store.h"
#include "storage/session_store.h"

namespace zelkor {

Result<std::vector<CashierView>> list_cashiers(AppState& state, std::int64_t business_id) {
  // The clock is read once, so every cashier in the list is judged against the same instant.
  const WallTime now = pin_clock_now(state);
  const std::vector<CashierPinState> pins =
      ZELKOR_TRY(list_cashier_pin_states(state.store(), business_id));
  std::vector<CashierView> out;
  out.reserve(pins.size());
  for (const CashierPinState& pin : pins) {
    // The row's lock-out end and failure count form the lock state; pin_lock_in_force decides the
    // flag from it.
    const PinLockState lock{pin.locked_until, pin.failures};
    out.push_back(CashierView{pin.user_id, pin.user_name, pin_lock_in_force(lock, now)});
  }
  return out;
}

Result<DeviceBootstrap> build_device_bootstrap(AppState& state) {
  auto device_uuid = ZELKOR_TRY(ensure_device_uuid(state));

  auto status = ZELKOR_TRY(build_status_view(state));

  const std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(state.store()));

  std::vector<CashierView> cashiers;
  // Without a device session the cashier list stays empty instead of failing the bootstrap.
  if (session) cashiers = ZELKOR_TRY(list_cashiers(state, session->business_id));

  auto printer_name = ZELKOR_TRY(current_printer_name(state.store()));

  return DeviceBootstrap{std::move(device_uuid), std::move(status), std::move(cashiers),
                         std::move(printer_name)};
}

Result<PrintableReceipt> document_receipt(AppState& state, std::string_view client_uuid) {
  return build_printable_receipt(state, client_uuid);
}

}  // namespace zelkor
