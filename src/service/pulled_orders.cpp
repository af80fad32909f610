#include "service/pulled_orders.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/document_kind.h"
#include "core/json_read.h"
#include "core/json_text.h"
#include "core/order_payload.h"
#include "core/order_status.h"
#include "core/pull_pages.h"
#include "core/text.h"
#include "service/payload_members.h"
#include "service/refused_order_edits.h"
#include "service/service_texts.h"
#include "storage/document_store.h"
#include "storage/server_order_store.h"
#include "storage/session_store.h"
#include "time_util/time_util.h"

namespace zelkor {

namespace {

using json = nlohmann::json;

const json* member(const json& order, const char* name) {
  if (!order.is_object()) return nullptr;
  const auto found = order.find(name);
  return found == order.end() ? nullptr : &*found;
}

std::optional<std::string> text_member(const json& order, const char* name) {
  const json* value = member(order, name);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::int64_t> integer_member(const json& order, const char* name) {
  const json* value = member(order, name);
  if (value == nullptr) return std::nullopt;
  auto read = json_read::integer<std::int64_t>(*value);
  if (!read) return std::nullopt;
  return *read;
}

bool settled_member(const json& order) {
  const json* value = member(order, "settled");
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

// The pulled "client_uuid" as received, when its trimmed form is not empty.
std::optional<std::string> client_uuid_of(const json& order) {
  auto uuid = text_member(order, "client_uuid");
  if (!uuid || trim_white_space(*uuid).empty()) return std::nullopt;
  return uuid;
}

// True when the document has operations pending, sending, failed or in conflict.
Result<bool> has_unsent(Storage& store, std::int64_t business_id, const std::string& uuid) {
  return ZELKOR_TRY(count_unsent_for_document(store, business_id, uuid)) > 0;
}

// True when the pulled copy is older than what the register knows of the order (an old page of
// the change log, read again after a new sign-in): it must not take a settled order back to
// open, nor undo an edit the server has accepted.
Result<bool> older_than_held(Storage& store, std::int64_t business_id, const std::string& uuid,
                             const json& order) {
  const std::string pulled = text_member(order, "version").value_or("");
  return version_is_older(pulled, ZELKOR_TRY(held_order_version(store, business_id, uuid)));
}

// The server's copy of an order, once it moved past the version the register knows (another
// device, the panel, another register changed it): its lines when the pull carries them, its
// total and its version.
struct ServerCopy {
  std::string version;
  std::optional<AcceptedLines> lines;
  std::optional<std::int64_t> total;
};

// The pulled order's copy when its version counts above `held`, the newest the register knows;
// none for the register's own change coming back, or an order it never had a version of.
std::optional<ServerCopy> moved_copy(const json& order, const std::string& held) {
  const std::string pulled = text_member(order, "version").value_or("");
  if (pulled.empty() || held.empty() || !version_is_older(held, pulled)) return std::nullopt;
  ServerCopy copy;
  copy.version = pulled;
  if (const json* items = member(order, "items"); items != nullptr && items->is_array()) {
    copy.lines = accepted_lines_of(order);
  }
  copy.total = integer_member(order, "total");
  if (!copy.total && copy.lines) copy.total = copy.lines->total;
  return copy;
}

// The server's copy as the payload keeps it: {version, total?, items?, status?, settled?}; its
// status and settlement let a settlement or status change the server refuses be judged on it.
json copy_value(const json& order, const ServerCopy& copy) {
  json value = {{"version", copy.version}};
  if (copy.total) value["total"] = *copy.total;
  if (copy.lines) value["items"] = *member(order, "items");
  if (const auto status = text_member(order, "status")) value["status"] = *status;
  if (const json* settled = member(order, "settled"); settled != nullptr && settled->is_boolean()) {
    value["settled"] = *settled;
  }
  return value;
}

// The stored payload with the server's status and settled flag and, when the server's copy moved
// on, its lines, total and version (the version the next change is based on), the copy kept for
// an edit the server may refuse later; a stored text that is not JSON counts as the empty object,
// and JSON that is not an object stays as it was. The note of a server copy seen while changes
// waited goes: the register holds the server's order now.
json payload_with_server_state(std::string_view stored, const std::string& status, bool settled,
                               const json& order, const std::optional<ServerCopy>& copy) {
  json payload = read_json_text(stored).value_or(json::object());
  if (!payload.is_object()) return payload;
  OrderPayload record = read_order_payload(payload);
  record.settled = settled;
  record.status = status;
  record.other_members.erase(std::string(kServerMovedMember));
  if (copy) {
    record.base_version = copy->version;
    record.other_members[std::string(kServerCopyMember)] = copy_value(order, *copy);
    if (copy->lines) {
      record.items = copy->lines->lines;
      record.other_members.erase(std::string(kServerTotalOnlyMember));
    } else if (copy->total && copy->total != record.total) {
      record.other_members[std::string(kServerTotalOnlyMember)] = true;
    }
    if (copy->total) record.total = *copy->total;
  }
  return order_payload_value(record);
}

// The server's newer copy of an order whose own changes still wait, noted on its payload for the
// row to say at once (kServerMovedMember) and kept for a refused change to come back to
// (kServerCopyMember).
json payload_with_server_moved(std::string_view stored, const json& order, const ServerCopy& copy) {
  json payload = read_json_text(stored).value_or(json::object());
  if (!payload.is_object()) return payload;
  json moved = {{"version", copy.version}};
  if (copy.total) moved["total"] = *copy.total;
  payload[std::string(kServerMovedMember)] = std::move(moved);
  payload[std::string(kServerCopyMember)] = copy_value(order, copy);
  return payload;
}

}  // namespace

Result<void> apply_pulled_orders(Storage& store, std::int64_t business_id,
                                 const std::vector<json>& orders) {
  for (const json& order : orders) {
    const auto uuid = client_uuid_of(order);
    const auto status = text_member(order, "status");
    if (!uuid || !status) continue;

    const std::optional<LocalDocument> document =
        ZELKOR_TRY(load_local_document(store, business_id, *uuid));
    if (!document || document->kind != DocumentKind::order) continue;
    if (ZELKOR_TRY(older_than_held(store, business_id, *uuid, order))) continue;
    const std::optional<ServerCopy> copy =
        moved_copy(order, ZELKOR_TRY(held_order_version(store, business_id, *uuid)));
    std::optional<std::int64_t> server_id = integer_member(order, "id");
    if (!server_id) server_id = document->server_id;

    if (ZELKOR_TRY(has_unsent(store, business_id, *uuid))) {
      // The register's own changes go first; that the server moved on is said at once.
      if (!copy) continue;
      const std::string noted =
          ZELKOR_TRY(write_json_text(payload_with_server_moved(document->payload, order, *copy)));
      ZELKOR_TRY_VOID(write_pulled_order_document(store, business_id, *uuid, noted,
                                                  document->server_id, std::nullopt));
      // An order shown at the server's figure because its edit was refused shows the server's
      // newest one now, and its next change is based on it.
      const std::vector<std::string> refused =
          ZELKOR_TRY(orders_with_refused_edit(store, business_id));
      if (std::find(refused.begin(), refused.end(), *uuid) != refused.end()) {
        ZELKOR_TRY_VOID(converge_refused_order(store, business_id, *uuid));
      }
      continue;
    }

    const json payload =
        payload_with_server_state(document->payload, *status, settled_member(order), order, copy);
    std::string text = ZELKOR_TRY(write_json_text(payload));
    std::optional<std::int64_t> total;
    if (copy && copy->total) total = copy->total;

    // The document's state rule also decides its server id (the creating operation's, when it
    // has one), so the document is refreshed in the same transaction.
    ZELKOR_TRY_VOID(write_pulled_order_document(store, business_id, *uuid, text, server_id, total));
  }
  return {};
}

std::string server_note(const json& payload) {
  const json* moved = payload_member(payload, kServerMovedMember);
  if (moved != nullptr && moved->is_object()) {
    const std::optional<std::int64_t> total = payload_whole_number(*moved, "total");
    if (!total) return std::string(kOrderServerMovedText);
    return std::string(kOrderServerMovedPrefix) + money_label(*total) +
           std::string(kOrderServerMovedSuffix);
  }
  if (server_lines_missing(payload)) return std::string(kOrderServerTotalOnlyText);
  return {};
}

bool server_lines_missing(const json& payload) {
  const json* total_only = payload_member(payload, kServerTotalOnlyMember);
  return total_only != nullptr && total_only->is_boolean() && total_only->get<bool>();
}

Result<void> upsert_server_orders(Storage& store, std::int64_t business_id,
                                  const std::vector<json>& orders) {
  for (const json& order : orders) {
    const auto uuid = client_uuid_of(order);
    if (!uuid) continue;

    if (ZELKOR_TRY(has_unsent(store, business_id, *uuid))) continue;
    if (ZELKOR_TRY(older_than_held(store, business_id, *uuid, order))) continue;

    ServerOrderRow row;
    row.business_id = business_id;
    row.client_uuid = *uuid;
    row.server_id = integer_member(order, "id").value_or(0);
    row.status =
        text_member(order, "status").value_or(std::string(order_status_text(OrderStatus::pending)));
    row.total = integer_member(order, "total").value_or(0);
    row.settled = settled_member(order);
    row.version = text_member(order, "version").value_or("");
    row.updated_at = store.now_text();
    ZELKOR_TRY_VOID(upsert_server_order(store, row));
  }
  return {};
}

}  // namespace zelkor
