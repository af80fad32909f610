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
#include "service/refused_order_edits.h"
#include "service/sync_issues.h"
#include "storage/menu_store.h"
#include "storage/session_store.h"
#include "surface/answers_from_results.h"

namespace zelkor {
namespace {

// Every menu item of the device session's business; the empty list before the first login.
Result<std::vector<MenuItem>> session_menu(Storage& store) {
  const std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(store));
  // Before the first login there is no session and so no business id to filter by; an empty list
  // is returned rather than an error.
  if (!session) return std::vector<MenuItem>();
  return list_menu_items(store, session->business_id);
}

}  // namespace

namespace commands {

// Each routine below reads its arguments, answers the refusal if any read failed, and hands the
// values to a service call whose result answer_view turns into the answer.
CommandAnswer create_order(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto table = read.text("table");
  auto items = read.invoice_lines("items");
  auto note = read.text("note");
  if (read.refused()) return refused(read);
  return answer_view(create_local_order(*services.state, table, items, note));
}

CommandAnswer update_order(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto client_uuid = read.text("clientUuid");
  auto items = read.invoice_lines("items");
  // openedRevision is optional and handed to update_local_order as read, present or absent.
  auto opened = read.optional_text("openedRevision");
  if (read.refused()) return refused(read);
  return answer_view(update_local_order(*services.state, client_uuid, items, opened));
}

CommandAnswer settle_order(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto client_uuid = read.text("clientUuid");
  auto method = read.text("paymentMethod");
  // shownTotal is optional; settle_local_order receives it as read, present or absent.
  auto shown_total = read.optional_integer("shownTotal");
  if (read.refused()) return refused(read);
  return answer_view(settle_local_order(*services.state, client_uuid, method, shown_total));
}

CommandAnswer keep_server_order(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto client_uuid = read.text("clientUuid");
  if (read.refused()) return refused(read);
  // The qualification names the service function in zelkor, not this routine of the same name in
  // commands.
  return answer_view(zelkor::keep_server_order(*services.state, client_uuid));
}

CommandAnswer set_order_status(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto client_uuid = read.text("clientUuid");
  auto status = read.text("status");
  if (read.refused()) return refused(read);
  return answer_view(set_local_order_status(*services.state, client_uuid, status));
}

CommandAnswer create_expense(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto amount = read.integer("amount");
  auto category = read.text("category");
  auto description = read.text("description");
  if (read.refused()) return refused(read);
  return answer_view(create_local_expense(*services.state, amount, category, description));
}

// The menu command reads no arguments; its list is that of session_menu, including the empty list
// before login.
CommandAnswer menu(CommandServices& services, CommandArguments&) {
  return answer_view(session_menu(services.state->store()));
}

CommandAnswer toggle_menu_item(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto item_id = read.integer("itemId");
  auto is_active = read.boolean("isActive");
  if (read.refused()) return refused(read);
  return answer_view(set_menu_item_active(*services.state, item_id, is_active));
}

CommandAnswer update_menu_price(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto item_id = read.integer("itemId");
  auto price = read.integer("price");
  if (read.refused()) return refused(read);
  return answer_view(set_menu_item_price(*services.state, item_id, price));
}

CommandAnswer create_invoice(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto items = read.invoice_lines("items");
  auto method = read.text("paymentMethod");
  // menuPriced is optional rows, passed along with the lines and the payment method as read.
  auto menu_priced = read.optional_rows("menuPriced");
  if (read.refused()) return refused(read);
  return answer_view(create_local_invoice(*services.state, items, method, menu_priced));
}

CommandAnswer receipt(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto client_uuid = read.text("clientUuid");
  if (read.refused()) return refused(read);
  // The receipt is built from the stored document named by clientUuid; a build failure is answered
  // as its error.
  auto built = build_printable_receipt(*services.state, client_uuid);
  if (!built) return answer_error(built.error());
  // Unlike the other routines here, the result is serialised by printable_receipt_json and sent as
  // JSON text rather than through answer_view.
  return answer_json_text(printable_receipt_json(*built));
}

CommandAnswer today(CommandServices& services, CommandArguments&) {
  return answer_view(build_daily_report(*services.state));
}

// The daily and offline reports take no arguments; each is built from the current state alone.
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
  ArgumentReader read(args);
  auto client_uuid = read.text("clientUuid");
  if (read.refused()) return refused(read);
  // Only a failed retry call answers an error; otherwise the answer is the boolean that
  // retry_failed_entry returned.
  auto retried = retry_failed_entry(*services.state, client_uuid);
  if (!retried) return answer_error(retried.error());
  return answer_bool(*retried);
}

}  // namespace commands

}  // namespace zelkor
