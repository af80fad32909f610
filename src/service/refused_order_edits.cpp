/*
 * Brings an order whose edit of lines the server refused back to the server's view of it, and
 * words the sentences the row, the report and the keep question show about such orders.
 * server_order_now builds that view without writing anything: the newer server copy a pull noted
 * on the payload, when it carries lines and is newer than the version last accepted from this
 * register, else the lines last accepted from here. It also works out the lines the register gives
 * up and keeps the register's total. converge_order_now writes that view over the local document.
 * converge_refused_order_edits and keep_server_order both reach it through server_order_now.
 */
#include "service/refused_order_edits.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/api_texts.h"
#include "core/document_kind.h"
#include "core/json_text.h"
#include "core/line_amount.h"
#include "core/operation_catalog.h"
#include "core/pull_pages.h"
#include "service/issue_subjects.h"
#include "service/local_orders.h"
#include "service/operation_frame.h"
#include "service/payload_members.h"
#include "service/pulled_orders.h"
#include "service/refused_order_operations.h"
#include "service/service_texts.h"
#include "service/sync_health.h"
#include "storage/document_store.h"
#include "storage/server_order_store.h"
#include "storage/session_store.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

// The order a refused edit names: its payload's local_uuid.
std::optional<std::string> refused_order_of(const OutboxEntry& entry) {
  // Settle and status conflicts are not brought back here, so any kind other than order_update
  // yields no order.
  if (offline_operation_from_name(entry.kind) != OfflineOperation::order_update) return {};
  const json* uuid = payload_member(entry.payload, "local_uuid");
  if (uuid == nullptr || !uuid->is_string()) return {};
  return uuid->get<std::string>();
}

// The order as the server holds it, to be written over the register's copy: its payload text,
// its total, and the lines the register's copy holds beyond the server's (what it gives up).
struct ServerOrderNow {
  // The converged payload, serialized and ready to be written over the local document.
  std::string payload_text;
  std::int64_t total = 0;
  // The register's document total before convergence, shown as the "from" figure of what is given
  // up.
  std::int64_t held_total = 0;
  std::vector<OrderLine> given_up;
};

// The lines of `mine` beyond those of `server`, by name: a quantity the server holds less of, or
// a line it does not hold.
std::vector<OrderLine> lines_beyond(const std::vector<OrderLine>& mine,
                                    const std::vector<OrderLine>& server) {
  // Example: mine holds Tea 3 and Tea 2, the server holds Tea 1. The first line adds Tea 2. The
  // second sees held 1 − 2 = −1, which is clamped to 0, so it adds Tea 2. That gives 4 beyond in
  // all, which is 5 − 1.
  std::vector<OrderLine> beyond;
  for (const OrderLine& line : mine) {
    double held = 0;
    for (const OrderLine& other : server) {
      if (other.name == line.name) held += other.qty;
    }
    for (const OrderLine& counted : beyond) {
      if (counted.name == line.name) held -= counted.qty;  // a name on two lines
    }
    if (line.qty > held) {
      OrderLine extra = line;
      extra.qty = line.qty - std::max(held, 0.0);
      beyond.push_back(std::move(extra));
    }
  }
  return beyond;
}

// Returns nullopt when no order document exists, or when no server view can be found: no usable
// copy, no accepted lines, or accepted lines that are unreadable.
Result<std::optional<ServerOrderNow>> server_order_now(Storage& store, std::int64_t business_id,
                                                       const std::string& uuid) {
  const std::optional<LocalDocument> document =
      ZELKOR_TRY(load_local_document(store, business_id, uuid));
  if (!document || document->kind != DocumentKind::order) return std::nullopt;
  // A payload that is unreadable, or that is not an object, is read as an empty object, so that
  // read_order_payload always gets an object.
  json payload = read_json_text(document->payload).value_or(json::object());
  if (!payload.is_object()) payload = json::object();
  OrderPayload order = read_order_payload(payload);

  // The server's own copy a pull brought, when it is newer than what the server last accepted
  // from this register, is the order the server holds; else the lines it last accepted from here.
  AcceptedLines server;
  // The result becomes the server's copy, so the "server moved" note must not survive into the
  // written payload.
  order.other_members.erase(std::string(kServerMovedMember));
  const json* copy = payload_member(payload, kServerCopyMember);
  const std::optional<std::string> own =
      ZELKOR_TRY(latest_server_version(store, business_id, uuid));
  const std::string copy_version = copy == nullptr ? "" : payload_string(*copy, "version");
  // The noted copy wins only if it carries items. It must also be newer than the version accepted
  // from here, or no such version may exist; a copy with a total alone cannot supply lines.
  if (copy != nullptr && payload_member(*copy, "items") != nullptr &&
      (!own || version_is_older(*own, copy_version))) {
    server = accepted_lines_of(*copy);
    // The copy's "total" member wins; without it, the total is the sum of the copy's lines.
    server.total = payload_whole_number(*copy, "total").value_or(server.total);
    // The next change of the order is based on the copy's version.
    order.base_version = copy_version;
  } else {
    const std::optional<AcceptedOrderLines> accepted =
        ZELKOR_TRY(latest_accepted_order_lines(store, business_id, uuid));
    // Without a copy and without accepted lines there is nothing to converge to.
    if (!accepted) return std::nullopt;
    const Result<json> accepted_payload = read_json_text(accepted->payload);
    if (!accepted_payload) return std::nullopt;
    server = accepted_lines_of(*accepted_payload);
  }

  // Settled here at the figure the server refused: what was taken stays on record beside the
  // server's figure, for the row, the ticket's reader and the sync issue to say so.
  if (order_is_settled(order) && order.pending_settlement.value_or(false) && !order.charged_total &&
      document->total != server.total) {
    // Example: settled here at 120 while the server holds 100, so charged_total becomes 120. An
    // existing charged_total is never overwritten.
    order.charged_total = document->total;
  }
  ServerOrderNow now;
  // This must run before items are replaced below, because it compares the register's own lines
  // with the server's.
  now.given_up = lines_beyond(order.items.value_or(std::vector<OrderLine>{}), server.lines);
  // Taken from the document, not from the payload, before the total is overwritten.
  now.held_total = document->total;
  order.items = std::move(server.lines);
  order.total = server.total;
  now.total = server.total;
  now.payload_text = ZELKOR_TRY(write_json_text(order_payload_value(order)));
  return now;
}

Result<void> converge_order_now(Storage& store, std::int64_t business_id, const std::string& uuid) {
  const std::optional<ServerOrderNow> now = ZELKOR_TRY(server_order_now(store, business_id, uuid));
  // No server view means nothing is written, and it is not an error.
  if (!now) return {};
  return write_order_as_server_has_it(store, business_id, uuid, now->payload_text, now->total);
}

// What keeping the server's order gives up: the lines beyond the server's and the change of the
// order's total ("" lines when none).
std::string given_up_text(const ServerOrderNow& now) {
  // With no lines beyond the server's, the "no lines" text stands in the list's place; the total
  // change is always stated.
  std::string text =
      std::string(kKeepGivesUpLines) +
      (now.given_up.empty() ? std::string(kKeepGivesUpNoLines) : order_lines_text(now.given_up)) +
      std::string(kKeepGivesUpTotalFrom) + money_label(now.held_total) +
      std::string(kKeepGivesUpTotalTo) + money_label(now.total) + std::string(kKeepGivesUpEnd);
  return text;
}

}  // namespace

Result<void> converge_refused_order(Storage& store, std::int64_t business_id,
                                    const std::string& uuid) {
  return converge_order_now(store, business_id, uuid);
}

std::string stuck_edit_note(const StuckOrderEdit& stuck) {
  // A waiting settlement outranks other waiting changes; with neither, the generic "edit waits"
  // prefix is used.
  std::string_view prefix = kOrderEditWaitsPrefix;
  if (stuck.settle_waiting) {
    prefix = kOrderSettleWaitsPrefix;
  } else if (stuck.waiting > 0) {
    prefix = kOrderChangesWaitPrefix;
  }
  // The server's words go on the row only when they are the cashier's language; words of the
  // server's own (Latin letters) stay in the sync issues, which the row points to.
  const bool latin = std::any_of(stuck.last_error.begin(), stuck.last_error.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
  return std::string(prefix) + (latin ? std::string(kOrderEditReasonInIssues) : stuck.last_error);
}

Result<LocalDocument> keep_server_order(AppState& state, std::string_view client_uuid) {
  const std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(state.store()));
  // The session is checked before the cashier. The order is then looked up under the session's
  // business.
  if (!session) return fail(AppError::validation(std::string(kNoSessionText)));
  const CurrentUser user = ZELKOR_TRY(require_unlocked_cashier(state));
  const std::int64_t business_id = session->business_id;
  const LocalDocument order = ZELKOR_TRY(load_local_order(state.store(), business_id, client_uuid));
  const std::optional<ServerOrderNow> now =
      ZELKOR_TRY(server_order_now(state.store(), business_id, order.client_uuid));
  // Without a server view there is no stuck edit that this action could end.
  if (!now) return fail(AppError::validation(std::string(kOrderNoStuckEditText)));

  // The order says what she gave up; the edits she ended are told apart from refused ones.
  json payload = read_json_text(now->payload_text).value_or(json::object());
  const std::string said = std::string(kOrderEditEndedText) + " " + given_up_text(*now);
  // A payload that is not an object is written back without the note.
  if (payload.is_object()) payload[std::string(kEditEndedMember)] = said;
  json audit = {{"given_up", order_lines_text(now->given_up)},
                {"local_uuid", order.client_uuid},
                {"total", now->total},
                {"total_before", now->held_total}};
  KeptServerOrder kept;
  kept.business_id = business_id;
  kept.client_uuid = order.client_uuid;
  kept.ended_text = std::string(kOrderEditEndedText);
  kept.payload_text = ZELKOR_TRY(write_json_text(payload));
  kept.total = now->total;
  kept.user_id = user.user_id;
  kept.audit_event = "keep_server_order";
  kept.audit_payload_text = ZELKOR_TRY(write_json_text(audit));
  kept.created_at = state.store().now_text();
  // Zero rows ended means no failed edit was found in the store, so the action is refused even
  // though a server view existed.
  const std::int64_t ended = ZELKOR_TRY(keep_server_order_rows(state.store(), kept));
  if (ended == 0) return fail(AppError::validation(std::string(kOrderNoStuckEditText)));
  // Refreshed after the rows are written, so the sync state counts the ended edits as gone.
  refresh_sync_state(state, business_id);
  // Reloaded so that the caller gets the document exactly as written.
  return load_local_order(state.store(), business_id, client_uuid);
}

Result<std::string> keep_server_order_question(Storage& store, std::int64_t business_id,
                                               const std::string& uuid) {
  const std::optional<ServerOrderNow> now = ZELKOR_TRY(server_order_now(store, business_id, uuid));
  // An unknown server copy gives an empty question.
  if (!now) return std::string();
  return std::string(kKeepQuestionPrefix) + given_up_text(*now) + std::string(kKeepQuestionEnd);
}

std::string edit_ended_note(const json& payload) {
  const json* said = payload_member(payload, kEditEndedMember);
  // A member that is missing or is not a string gives "".
  return said != nullptr && said->is_string() ? said->get<std::string>() : std::string();
}

std::string charged_report_note(std::span<const ChargedOrder> orders) {
  // What was taken and what the server holds, for each of the three cases apart.
  struct Sum {
    std::int64_t taken = 0;
    std::int64_t held = 0;
    bool any = false;
  };
  Sum refused_edit;
  Sum unpaid;
  Sum paid_twice;
  for (const ChargedOrder& order : orders) {
    // Buckets are checked in order: paid at server before unpaid. The default is refused edit, but
    // an unflagged order whose charged total equals its total is skipped. Example: charged 120
    // against total 100, unflagged, adds 120 to taken and 100 to held.
    Sum* sum = &refused_edit;
    if (order.paid_at_server) {
      sum = &paid_twice;
    } else if (order.server_unpaid) {
      sum = &unpaid;
    } else if (order.charged == order.total) {
      continue;
    }
    // Saturating sums keep a huge report from wrapping around.
    sum->taken = saturating_add(sum->taken, order.charged);
    sum->held = saturating_add(sum->held, order.total);
    sum->any = true;
  }
  std::string note;
  // The sentences are joined by single spaces, always in the order refused, unpaid, paid twice.
  const auto add = [&note](std::string sentence) {
    if (!note.empty()) note += ' ';
    note += sentence;
  };
  if (refused_edit.any) {
    add(std::string(kReportChargedPrefix) + money_label(refused_edit.taken) +
        std::string(kReportChargedMiddle) + money_label(refused_edit.held) +
        std::string(kReportChargedEnd));
  }
  if (unpaid.any) {
    add(std::string(kReportUnpaidPrefix) + money_label(unpaid.taken) +
        std::string(kReportChargedMiddle) + money_label(unpaid.held) +
        std::string(kReportUnpaidEnd));
  }
  if (paid_twice.any) {
    add(std::string(kReportPaidTwicePrefix) + money_label(paid_twice.taken) +
        std::string(kReportPaidTwiceEnd));
  }
  return note;
}

std::string charged_note(const json& payload, std::int64_t held_total) {
  const OrderPayload order = read_order_payload(payload);
  const std::optional<std::int64_t> charged = order.charged_total;
  if (!charged) return {};
  // Paid twice takes precedence over every other note.
  if (payload_bool(payload, kPaidAtServerMember, false)) {
    return std::string(kOrderPaidTwicePrefix) + money_label(held_total) +
           std::string(kOrderPaidTwiceMiddle) + money_label(*charged) +
           std::string(kOrderPaidTwiceEnd);
  }
  // The unpaid sentence applies only while the order is unsettled here. It states the gap as a
  // magnitude: charged 120 against held 100 gives 20, and the same holds in the other direction.
  if (payload_bool(payload, kServerUnpaidMember, false) && !order_is_settled(order)) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(std::max(*charged, held_total), std::min(*charged, held_total),
                               &difference)) {
      // If max − min overflows, the gap is clamped to the largest value.
      difference = std::numeric_limits<std::int64_t>::max();
    }
    return std::string(kOrderChargedPrefix) + money_label(*charged) +
           std::string(kOrderChargedMiddle) + money_label(held_total) +
           std::string(kOrderUnpaidMiddle) + money_label(difference) + std::string(kOrderUnpaidEnd);
  }
  // Charged equal to held is no discrepancy, so no sentence is given.
  if (*charged == held_total) return {};
  return std::string(kOrderChargedPrefix) + money_label(*charged) +
         std::string(kOrderChargedMiddle) + money_label(held_total) + std::string(kOrderChargedEnd);
}

AcceptedLines accepted_lines_of(const json& payload) {
  AcceptedLines accepted;
  const json* items = payload_member(payload, "items");
  // Items that are missing or are not an array give no lines and a total of 0.
  if (items == nullptr || !items->is_array()) return accepted;
  for (const json& item : *items) {
    OrderLine line;
    line.category = payload_string(item, "category");
    line.discount = payload_whole_number(item, "discount").value_or(0);
    line.menu_item_id = payload_whole_number(item, "menu_item_id").value_or(0);
    line.name = payload_string(item, "name");
    line.price = payload_whole_number(item, "price").value_or(0);
    // A line without "qty" counts as one unit.
    line.qty = payload_real(item, "qty", 1.0);
    // Each line's amount comes from line_amount and is added with saturation.
    accepted.total =
        saturating_add(accepted.total, line_amount(line.price, line.qty, line.discount));
    accepted.lines.push_back(std::move(line));
  }
  return accepted;
}

Result<void> converge_refused_order_edits(Storage& store, std::int64_t business_id,
                                          std::span<const OutboxOutcome> before,
                                          std::span<const OutboxEntry> entries) {
  std::vector<std::string> refused;
  // Entries are paired with their earlier outcomes by index, and only up to the shorter span.
  for (std::size_t i = 0; i < entries.size() && i < before.size(); ++i) {
    // Only entries that turned into a conflict in this round count; older conflicts were handled
    // when they arose.
    if (entries[i].status != OutboxStatus::conflict || before[i].status == OutboxStatus::conflict)
      continue;
    if (auto uuid = refused_order_of(entries[i])) refused.push_back(std::move(*uuid));
  }
  if (refused.empty()) return {};
  // An order is converged only while the store still lists its newest edit of lines as refused; a
  // later waiting edit supersedes the refusal.
  const std::vector<std::string> newest_refused =
      ZELKOR_TRY(orders_with_refused_edit(store, business_id));
  for (const std::string& uuid : refused) {
    if (std::find(newest_refused.begin(), newest_refused.end(), uuid) == newest_refused.end())
      continue;
    // The first failure returns at once, and the remaining orders are not converged.
    ZELKOR_TRY_VOID(converge_order_now(store, business_id, uuid));
  }
  return {};
}

}  // namespace zelkor
