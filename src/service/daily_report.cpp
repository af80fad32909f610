/*
 * Builds today's report for the register's business. It loads the day's document totals, which are
 * tallied into invoice and expense counts and sums, and the day's documents, which become
 * summaries with their lines and order notes. Per-order notes from refused, stuck and charged
 * edits are then added to those summaries. Tallies and views are computed only from what the store
 * returns, and nothing is written back.
 */
#include "service/daily_report.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "core/document_kind.h"
#include "core/json_read.h"
#include "core/json_text.h"
#include "core/order_payload.h"
#include "core/outbox.h"
#include "core/text.h"
#include "service/local_orders.h"
#include "service/operation_frame.h"
#include "service/payload_members.h"
#include "service/pulled_orders.h"
#include "service/refused_order_edits.h"
#include "service/refused_order_operations.h"
#include "service/report_rows.h"
#include "service/service_texts.h"
#include "storage/report_queries.h"
#include "storage/server_order_store.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

// |value|, the most negative total counting as the largest positive one.
std::int64_t magnitude(std::int64_t value) {
  // Negating the minimum would overflow, so it maps to the maximum instead: -9223372036854775808
  // gives 9223372036854775807.
  if (value == std::numeric_limits<std::int64_t>::min()) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return value < 0 ? -value : value;
}

// Every sum saturates at the ends of the 64-bit range; counts only grow by one per document.
struct DayTallies {
  std::int64_t invoice_count = 0;
  std::int64_t invoice_total = 0;
  std::int64_t expense_count = 0;
  std::int64_t expense_total = 0;
  std::int64_t offline_amount = 0;
};

// Only invoices and expenses enter the counts and signed totals, but every document of any kind
// adds its magnitude to offline_amount. For example, an invoice of 500 and an expense of -200 give
// an offline amount of 700.
DayTallies tally_day(const std::vector<DocumentTotal>& totals) {
  DayTallies tallies;
  for (const DocumentTotal& document : totals) {
    // Sums stop at the ends of the range instead of wrapping around.
    if (document.kind == DocumentKind::invoice) {
      ++tallies.invoice_count;
      tallies.invoice_total = saturating_add(tallies.invoice_total, document.total);
    } else if (document.kind == DocumentKind::expense) {
      ++tallies.expense_count;
      tallies.expense_total = saturating_add(tallies.expense_total, document.total);
    }
    tallies.offline_amount = saturating_add(tallies.offline_amount, magnitude(document.total));
  }
  return tallies;
}

// No value when the member is absent or is not a whole number, so a fractional or textual amount
// reads as missing.
std::optional<std::int64_t> member_amount(const nlohmann::json& item, std::string_view name) {
  const nlohmann::json* value = payload_member(item, name);
  return value == nullptr ? std::nullopt : whole_number_value(*value);
}

}  // namespace

// A text ending in ".0", such as "2.0", loses that ending and reads "2"; "2.5" is kept. The size
// check keeps a bare ".0" from being cut to nothing.
std::string quantity_label(double qty) {
  std::string text = json_read::float_text(qty);
  if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
  return to_persian_digits(text);
}

// A non-array gives no lines. A line without "qty" counts as 1, and an unreadable amount becomes
// 0.
std::vector<DocumentLineView> daily_line_views(const nlohmann::json& items) {
  std::vector<DocumentLineView> views;
  if (!items.is_array()) return views;
  views.reserve(items.size());
  for (const nlohmann::json& item : items) {
    DocumentLineView view;
    view.menu_item_id = member_amount(item, "menu_item_id");
    view.name = payload_string(item, "name");
    view.qty = payload_real(item, "qty", 1.0);
    view.qty_label = quantity_label(view.qty);
    // Order lines carry "price", invoice lines "unit_price".
    view.price = (payload_member(item, "price") != nullptr ? member_amount(item, "price")
                                                           : member_amount(item, "unit_price"))
                     .value_or(0);
    view.price_label = money_label(view.price);
    view.discount = member_amount(item, "discount").value_or(0);
    views.push_back(std::move(view));
  }
  return views;
}

// A payload that is not JSON reads as an empty object, so its text members come out empty and its
// flags come out false.
std::vector<DocumentSummary> daily_document_views(const std::vector<LocalDocument>& documents,
                                                  std::span<const std::string> edit_refused) {
  std::vector<DocumentSummary> views;
  views.reserve(documents.size());
  for (const LocalDocument& document : documents) {
    const nlohmann::json payload =
        read_json_text(document.payload).value_or(nlohmann::json::object());
    DocumentSummary view;
    view.client_uuid = document.client_uuid;
    view.local_number = document.local_number;
    view.kind = std::string(stored_kind_text(document));
    const std::string table = trimmed(payload_string(payload, "table"));
    if (!table.empty()) view.table_number = table;
    view.total = document.total;
    view.total_label = money_label(document.total);
    view.state = std::string(document_state_text(document.state));
    view.time_label = jalali_datetime_label(document.created_at);
    view.server_id = document.server_id;
    view.status = payload_string(payload, "status");
    view.settled = payload_bool(payload, "settled", false);
    // Only orders get a status label, revision and server notes; other kinds keep these fields
    // empty.
    if (document.kind == DocumentKind::order) {
      view.status_label = std::string(order_status_label(view.status, view.settled));
      view.revision = order_revision(payload);
      view.charged_note = charged_note(payload, document.total);
      view.server_note = server_note(payload);
      const std::string dropped = status_dropped_note(payload);
      if (!dropped.empty()) {
        // Joined with one space, so an order with both notes shows them in one line.
        view.server_note = view.server_note.empty() ? dropped : view.server_note + " " + dropped;
      }
      view.ended_note = edit_ended_note(payload);
      view.lines_missing = server_lines_missing(payload);
    }
    // A settlement waits for the server only while something of the order may still be sent: an
    // order the server never took (its creation refused, the changes behind it ended) is told so.
    const bool never_taken = document.kind == DocumentKind::order &&
                             document.state == DocumentState::conflict && !document.server_id;
    // With "pending_settlement" set, a synced document or a never-taken order shows no waiting
    // settlement. Only a settled, never-taken order is told that its settlement sits behind the
    // refused creation.
    view.pending_settlement = payload_bool(payload, "pending_settlement", false) &&
                              document.state != DocumentState::synced && !never_taken;
    if (never_taken && view.settled && payload_bool(payload, "pending_settlement", false)) {
      const std::string note(kSettleBehindRefusedCreationText);
      view.server_note = view.server_note.empty() ? note : view.server_note + " " + note;
    }
    if (const nlohmann::json* items = payload_member(payload, "items")) {
      view.lines = daily_line_views(*items);
    }
    // An edit the cashier ended herself is told as hers (ended_note), not as refused.
    view.edit_refused = document.kind == DocumentKind::order &&
                        std::find(edit_refused.begin(), edit_refused.end(), document.client_uuid) !=
                            edit_refused.end() &&
                        view.ended_note.empty();
    views.push_back(std::move(view));
  }
  return views;
}

Result<DailyReport> build_daily_report(AppState& state) {
  return build_daily_report(state.store(), state.clock());
}

Result<DailyReport> build_daily_report(Storage& store, const Clock& clock) {
  // A store with no business to report gives an empty report rather than an error. Every later
  // storage failure returns its error and no report.
  const std::optional<std::int64_t> business = ZELKOR_TRY(report_business(store));
  if (!business) return DailyReport{};
  const std::string today = today_local_date(clock);

  const DayTallies tallies =
      tally_day(ZELKOR_TRY(load_day_document_totals(store, *business, today)));
  const std::vector<LocalDocument> documents =
      ZELKOR_TRY(load_day_documents(store, *business, today));

  DailyReport report;
  report.date_label = jalali_date_label(now_rfc3339(clock));
  report.invoice_count = tallies.invoice_count;
  report.invoice_total = tallies.invoice_total;
  report.invoice_total_label = money_label(tallies.invoice_total);
  report.expense_count = tallies.expense_count;
  report.expense_total = tallies.expense_total;
  report.expense_total_label = money_label(tallies.expense_total);
  report.offline_amount_label = money_label(tallies.offline_amount);
  report.documents =
      daily_document_views(documents, ZELKOR_TRY(orders_with_refused_edit(store, *business)));
  // An order whose edit the server keeps answering "failed" says what waits behind it.
  for (const StuckOrderEdit& stuck : ZELKOR_TRY(stuck_order_edits(store, *business))) {
    for (DocumentSummary& view : report.documents) {
      if (view.client_uuid != stuck.order_uuid) continue;
      view.stuck_note = stuck_edit_note(stuck);
      view.keep_question =
          ZELKOR_TRY(keep_server_order_question(store, *business, view.client_uuid));
    }
  }
  std::vector<ChargedOrder> charged;
  for (const LocalDocument& document : documents) {
    if (document.kind != DocumentKind::order) continue;
    const nlohmann::json payload =
        read_json_text(document.payload).value_or(nlohmann::json::object());
    const OrderPayload order = read_order_payload(payload);
    if (!order.charged_total) continue;
    // The last field is true only for an order the server marks unpaid that is not yet settled
    // locally.
    charged.push_back(
        {*order.charged_total, document.total, payload_bool(payload, kPaidAtServerMember, false),
         payload_bool(payload, kServerUnpaidMember, false) && !order_is_settled(order)});
  }
  report.charged_note = charged_report_note(charged);
  return report;
}

}  // namespace zelkor
