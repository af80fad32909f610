#include "service/device_bootstrap.h"

#include <utility>

#include "core/pin.h"
#include "printing/storage_print_settings.h"
#include "service/device_identity.h"
#include "service/printable_receipt_builder.h"
#include "service/status_builder.h"
#include "storage/session_store.h"
#include "storage/statement.h"

namespace zelkor {

Result<std::vector<CashierView>> list_cashiers(AppState& state, std::int64_t business_id) {
  const WallTime now = state.clock().wall_now();
  return to_result(
      state.store().with_connection([&](Connection& c) -> DbResult<std::vector<CashierView>> {
        auto stmt = Statement::prepare(
            c,
            "SELECT business_id, user_id, user_name, pin_hash, failures, locked_until\n"
            "FROM pins WHERE business_id = ?1 ORDER BY user_name");
        if (!stmt) return fail(std::move(stmt.error()));
        stmt->bind(1, business_id);
        std::vector<CashierView> out;
        for (;;) {
          auto row = stmt->step();
          if (!row) return fail(std::move(row.error()));
          if (!*row) break;
          auto user_id = stmt->integer(1);
          if (!user_id) return fail(std::move(user_id.error()));
          auto user_name = stmt->text(2);
          if (!user_name) return fail(std::move(user_name.error()));
          auto failures = stmt->u32(4);
          if (!failures) return fail(std::move(failures.error()));
          auto locked_until = stmt->optional_integer(5);
          if (!locked_until) return fail(std::move(locked_until.error()));
          const PinLockState lock{*locked_until, *failures};
          out.push_back(CashierView{*user_id, std::move(*user_name), pin_lock_in_force(lock, now)});
        }
        return out;
      }));
}

Result<DeviceBootstrap> build_device_bootstrap(AppState& state) {
  auto device_uuid = ensure_device_uuid(state);
  if (!device_uuid) return fail(std::move(device_uuid.error()));

  auto status = build_status_view(state);
  if (!status) return fail(std::move(status.error()));

  auto session = load_device_session(state.store());
  if (!session) return fail(std::move(session.error()));

  std::vector<CashierView> cashiers;
  if (session->has_value()) {
    auto listed = list_cashiers(state, (*session)->business_id);
    if (!listed) return fail(std::move(listed.error()));
    cashiers = std::move(*listed);
  }

  auto printer_name = current_printer_name(state.store());
  if (!printer_name) return fail(std::move(printer_name.error()));

  return DeviceBootstrap{std::move(*device_uuid), std::move(*status), std::move(cashiers),
                         std::move(*printer_name)};
}

Result<PrintableReceipt> document_receipt(AppState& state, std::string_view client_uuid) {
  return build_printable_receipt(state, client_uuid);
}

}  // namespace zelkor
