// The local documents, menu, sales, receipt, report, bootstrap and sync-issue commands.
#include <vector>

#include "app/command_routines.h"
#include "printing/printable_receipt.h"
#include "service/daily_report.h"
#include "service/device_bootstrap.h"
#include "service/local_expenses.h"
#include "service/local_invoices.h"
#include "service/local_orders.h"
#include "service/menu_changes.h"
#include "service/offline_report.h"
#include "service/printable_receipt_builder.h"
#include "service/sync_issues.h"
#include "storage/menu_store.h"
#include "storage/session_store.h"
#include "surface/command_answers.h"

namespace zelkor {
namespace {

// Every menu item of the device session's business; the empty list before the first login.
Result<std::vector<MenuItem>> session_menu(Storage& store) {
  const std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(store));
  if (!session) return std::vector<MenuItem>();
  return list_menu_items(store, session->business_id);
}

}  // namespace

namespace commands {

CommandAnswer create_order(CommandServices& services, CommandArguments& args) {
  auto table = args.text("table");
  if (!table) return refused(table);
  auto items = args.invoice_lines("items");
  if (!items) return refused(items);
  auto note = args.text("note");
  if (!note) return refused(note);
  return answer_view(create_local_order(*services.state, *table, *items, *note));
}

CommandAnswer update_order(CommandServices& services, CommandArguments& args) {
  auto client_uuid = args.text("clientUuid");
  if (!client_uuid) return refused(client_uuid);
  auto items = args.invoice_lines("items");
  if (!items) return refused(items);
  return answer_view(update_local_order(*services.state, *client_uuid, *items));
}

CommandAnswer settle_order(CommandServices& services, CommandArguments& args) {
  auto client_uuid = args.text("clientUuid");
  if (!client_uuid) return refused(client_uuid);
  auto method = args.text("paymentMethod");
  if (!method) return refused(method);
  return answer_view(settle_local_order(*services.state, *client_uuid, *method));
}

CommandAnswer set_order_status(CommandServices& services, CommandArguments& args) {
  auto client_uuid = args.text("clientUuid");
  if (!client_uuid) return refused(client_uuid);
  auto status = args.text("status");
  if (!status) return refused(status);
  return answer_view(set_local_order_status(*services.state, *client_uuid, *status));
}

CommandAnswer create_expense(CommandServices& services, CommandArguments& args) {
  auto amount = args.integer("amount");
  if (!amount) return refused(amount);
  auto category = args.text("category");
  if (!category) return refused(category);
  auto description = args.text("description");
  if (!description) return refused(description);
  return answer_view(create_local_expense(*services.state, *amount, *category, *description));
}

CommandAnswer menu(CommandServices& services, CommandArguments&) {
  return answer_view(session_menu(services.state->store()));
}

CommandAnswer toggle_menu_item(CommandServices& services, CommandArguments& args) {
  auto item_id = args.integer("itemId");
  if (!item_id) return refused(item_id);
  auto is_active = args.boolean("isActive");
  if (!is_active) return refused(is_active);
  return answer_view(set_menu_item_active(*services.state, *item_id, *is_active));
}

CommandAnswer update_menu_price(CommandServices& services, CommandArguments& args) {
  auto item_id = args.integer("itemId");
  if (!item_id) return refused(item_id);
  auto price = args.integer("price");
  if (!price) return refused(price);
  return answer_view(set_menu_item_price(*services.state, *item_id, *price));
}

CommandAnswer create_invoice(CommandServices& services, CommandArguments& args) {
  auto items = args.invoice_lines("items");
  if (!items) return refused(items);
  auto method = args.text("paymentMethod");
  if (!method) return refused(method);
  return answer_view(create_local_invoice(*services.state, *items, *method));
}

CommandAnswer receipt(CommandServices& services, CommandArguments& args) {
  auto client_uuid = args.text("clientUuid");
  if (!client_uuid) return refused(client_uuid);
  auto built = build_printable_receipt(*services.state, *client_uuid);
  if (!built) return answer_error(built.error());
  return answer_json_text(printable_receipt_json(*built));
}

CommandAnswer today(CommandServices& services, CommandArguments&) {
  return answer_view(build_daily_report(*services.state));
}

CommandAnswer offline_report(CommandServices& services, CommandArguments&) {
  return answer_view(build_offline_report(*services.state));
}

CommandAnswer bootstrap(CommandServices& services, CommandArguments&) {
  return answer_view(build_device_bootstrap(*services.state));
}

CommandAnswer sync_issues(CommandServices& services, CommandArguments&) {
  return answer_view(list_sync_issues(*services.state));
}

CommandAnswer retry_issue(CommandServices& services, CommandArguments& args) {
  auto client_uuid = args.text("clientUuid");
  if (!client_uuid) return refused(client_uuid);
  auto retried = retry_failed_entry(*services.state, *client_uuid);
  if (!retried) return answer_error(retried.error());
  return answer_bool(*retried);
}

}  // namespace commands

}  // namespace zelkor
