#include "service/refused_order_operations.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/document_kind.h"
#include "core/json_text.h"
#include "core/operation_catalog.h"
#include "core/order_payload.h"
#include "core/order_status.h"
#include "core/outbox_chain.h"
#include "core/pull_pages.h"
#include "service/local_orders.h"
#include "service/payload_members.h"
#include "service/pulled_orders.h"
#include "service/refused_order_edits.h"
#include "service/service_texts.h"
#include "storage/document_store.h"
#include "storage/server_order_store.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

// The server's newest copy of an order, as a pulled order reads: it must name its version, its
// status and whether it is settled; its total comes from "total", else from its lines.
struct NewestCopy {
  json order;
  std::string version;
  std::string status;
  bool settled = false;
  std::optional<std::int64_t> total;
};

std::optional<NewestCopy> read_copy(json order, const std::string& uuid) {
  NewestCopy copy;
  copy.version = payload_string(order, "version");
  copy.status = payload_string(order, "status");
  const json* settled = payload_member(order, "settled");
  if (copy.version.empty() || copy.status.empty() || settled == nullptr || !settled->is_boolean()) {
    return std::nullopt;
  }
  copy.settled = settled->get<bool>();
  copy.total = payload_whole_number(order, "total");
  if (!copy.total && payload_member(order, "items") != nullptr) {
    copy.total = accepted_lines_of(order).total;
  }
  order["client_uuid"] = uuid;
  copy.order = std::move(order);
  return copy;
}

// The newer of the order's copy in this round's pull (the last one naming it) and the copy an
// earlier pull noted on its payload.
std::optional<NewestCopy> newest_copy(const std::vector<json>& pulled, const std::string& uuid,
                                      const json& payload) {
  std::optional<NewestCopy> newest;
  for (auto it = pulled.rbegin(); it != pulled.rend(); ++it) {
    if (payload_string(*it, "client_uuid") != uuid) continue;
    newest = read_copy(*it, uuid);
    break;
  }
  if (const json* noted = payload_member(payload, kServerCopyMember); noted != nullptr) {
    std::optional<NewestCopy> kept = read_copy(*noted, uuid);
    if (kept && (!newest || version_is_older(newest->version, kept->version))) {
      newest = std::move(kept);
    }
  }
  return newest;
}

// How far along an order is: a change moves it forward only to a later rank.
int status_rank(OrderStatus status) {
  switch (status) {
    case OrderStatus::pending:
      return 0;
    case OrderStatus::confirmed:
      return 1;
    case OrderStatus::preparing:
      return 2;
    case OrderStatus::ready:
      return 3;
    case OrderStatus::awaiting_settlement:
      return 4;
    case OrderStatus::completed:
      return 5;
    case OrderStatus::trashed:
      return 6;
  }
  return 0;
}

// An order touched by the judging: its payload record and total as they will be written, the
// copy it follows, and whether it takes the server's copy once nothing of its own waits.
struct JudgedOrder {
  OrderPayload payload;
  std::int64_t total = 0;
  NewestCopy copy;
  bool follow_server = false;
};

// The entry goes back to the queue, based on the newest version.
void queue_again(OutboxEntry& entry, JudgedOrder& order) {
  entry.status = OutboxStatus::pending;
  entry.last_error.reset();
  if (entry.base_version) entry.base_version = order.copy.version;
  if (entry.payload.is_object()) entry.payload["base_version"] = order.copy.version;
  order.payload.base_version = order.copy.version;
  order.payload.other_members.erase(std::string(kServerMovedMember));
}

// The entry counts as done at the server: the server's copy already holds what it asked or more.
void count_as_done(OutboxEntry& entry, JudgedOrder& order) {
  entry.status = OutboxStatus::duplicate;
  entry.last_error.reset();
  order.follow_server = true;
}

void judge_settle(OutboxEntry& entry, JudgedOrder& order) {
  const std::int64_t taken = order.payload.charged_total.value_or(order.total);
  const NewestCopy& copy = order.copy;
  if (copy.settled) {
    count_as_done(entry, order);
    order.payload.charged_total = taken;
    order.payload.other_members[std::string(kPaidAtServerMember)] = true;
    return;
  }
  if (!copy.total) return;
  if (*copy.total == taken) {
    queue_again(entry, order);
    return;
  }
  // Unpaid at the server at another total: the register shows the server's order, unsettled,
  // with what was taken beside it; a settlement at the server's total ends the conflict.
  if (payload_member(copy.order, "items") != nullptr) {
    order.payload.items = accepted_lines_of(copy.order).lines;
    order.payload.other_members.erase(std::string(kServerTotalOnlyMember));
  } else {
    order.payload.other_members[std::string(kServerTotalOnlyMember)] = true;
  }
  order.payload.total = *copy.total;
  order.total = *copy.total;
  order.payload.status = copy.status;
  order.payload.settled = false;
  order.payload.pending_settlement.reset();
  order.payload.payment_method.reset();
  order.payload.base_version = copy.version;
  order.payload.charged_total = taken;
  order.payload.other_members[std::string(kServerUnpaidMember)] = true;
  order.payload.other_members.erase(std::string(kServerMovedMember));
}

void judge_status(OutboxEntry& entry, JudgedOrder& order) {
  const std::string wanted_text = payload_string(entry.payload, "status");
  const std::optional<OrderStatus> wanted = order_status_from_text(wanted_text);
  const std::optional<OrderStatus> server = order_status_from_text(order.copy.status);
  if (!order.copy.settled && wanted && server && !order_status_final(*server) &&
      status_rank(*wanted) > status_rank(*server)) {
    queue_again(entry, order);
    return;
  }
  count_as_done(entry, order);
  order.payload.other_members[std::string(kStatusDroppedMember)] = {
      {"server_settled", order.copy.settled},
      {"server_status", order.copy.status},
      {"status", wanted_text}};
}

bool judged_kind(const OutboxEntry& entry) {
  const std::optional<OfflineOperation> operation = offline_operation_from_name(entry.kind);
  return operation == OfflineOperation::order_settle || operation == OfflineOperation::order_status;
}

}  // namespace

Result<std::size_t> judge_refused_order_operations(Storage& store, std::int64_t business_id,
                                                   std::span<const OutboxOutcome> before,
                                                   std::span<OutboxEntry> entries,
                                                   const std::vector<json>& pulled) {
  std::vector<OutboxOutcome> was;
  was.reserve(entries.size());
  for (const OutboxEntry& entry : entries) was.push_back(outbox_outcome(entry));

  std::map<std::string, JudgedOrder> orders;
  std::size_t queued = 0;
  for (std::size_t i = 0; i < entries.size() && i < before.size(); ++i) {
    OutboxEntry& entry = entries[i];
    if (entry.status != OutboxStatus::conflict || before[i].status == OutboxStatus::conflict ||
        !judged_kind(entry)) {
      continue;
    }
    const std::string uuid = payload_string(entry.payload, "local_uuid");
    if (uuid.empty()) continue;
    auto found = orders.find(uuid);
    if (found == orders.end()) {
      const std::optional<LocalDocument> document =
          ZELKOR_TRY(load_local_document(store, business_id, uuid));
      if (!document || document->kind != DocumentKind::order) continue;
      const json payload = read_json_text(document->payload).value_or(json());
      if (!payload.is_object()) continue;
      std::optional<NewestCopy> copy = newest_copy(pulled, uuid, payload);
      if (!copy) continue;
      found = orders
                  .emplace(uuid, JudgedOrder{read_order_payload(payload), document->total,
                                             std::move(*copy), false})
                  .first;
    }
    JudgedOrder& order = found->second;
    // Refused for another reason than the server's copy moving past the one it was based on.
    const std::string base = outbox_base_version(entry).value_or("");
    if (!base.empty() && !version_is_older(base, order.copy.version)) continue;
    const bool settle = offline_operation_from_name(entry.kind) == OfflineOperation::order_settle;
    if (settle) {
      judge_settle(entry, order);
    } else {
      judge_status(entry, order);
    }
    if (entry.status == OutboxStatus::pending) ++queued;
  }
  if (orders.empty()) return queued;

  ZELKOR_TRY_VOID(save_changed_outbox_entries(store, was, entries));
  for (auto& [uuid, order] : orders) {
    const std::string text = ZELKOR_TRY(write_json_text(order_payload_value(order.payload)));
    ZELKOR_TRY_VOID(write_order_as_server_has_it(store, business_id, uuid, text, order.total));
    if (!order.follow_server) continue;
    if (ZELKOR_TRY(count_unsent_for_document(store, business_id, uuid)) > 0) continue;
    const std::vector<json> copy{order.copy.order};
    ZELKOR_TRY_VOID(apply_pulled_orders(store, business_id, copy));
    ZELKOR_TRY_VOID(upsert_server_orders(store, business_id, copy));
  }
  return queued;
}

std::string status_dropped_note(const json& payload) {
  const json* dropped = payload_member(payload, kStatusDroppedMember);
  if (dropped == nullptr || !dropped->is_object()) return {};
  const std::string_view wanted = order_status_label(payload_string(*dropped, "status"), false);
  const std::string_view server = order_status_label(
      payload_string(*dropped, "server_status"), payload_bool(*dropped, "server_settled", false));
  return std::string(kOrderStatusDroppedPrefix) + std::string(wanted) +
         std::string(kOrderStatusDroppedMiddle) + std::string(server) +
         std::string(kOrderStatusDroppedEnd);
}

}  // namespace zelkor
