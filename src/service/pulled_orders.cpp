#include "service/pulled_orders.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/json_read.h"
#include "core/text.h"
#include "storage/document_states.h"
#include "storage/document_store.h"
#include "storage/session_store.h"
#include "storage/statement.h"

namespace zelkor {

namespace {

using json = nlohmann::json;

constexpr std::string_view kUpdateDocument =
    "UPDATE local_documents SET payload = ?1, server_id = ?2\n"
    "WHERE business_id = ?3 AND client_uuid = ?4";

constexpr std::string_view kUpsertServerOrder =
    "INSERT INTO server_orders\n"
    "(business_id, client_uuid, server_id, status, total, settled, version, updated_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)\n"
    "ON CONFLICT(business_id, client_uuid) DO UPDATE SET\n"
    "server_id = excluded.server_id,\n"
    "status = excluded.status,\n"
    "total = excluded.total,\n"
    "settled = excluded.settled,\n"
    "version = excluded.version,\n"
    "updated_at = excluded.updated_at";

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
  auto count = count_unsent_for_document(store, business_id, uuid);
  if (!count) return fail(std::move(count.error()));
  return *count > 0;
}

json payload_with_server_state(std::string_view stored, const std::string& status, bool settled) {
  json payload = json::parse(stored, nullptr, false);
  if (payload.is_discarded()) payload = json::object();
  if (payload.is_object()) {
    payload["settled"] = settled;
    payload["status"] = status;
  }
  return payload;
}

}  // namespace

Result<void> apply_pulled_orders(Storage& store, std::int64_t business_id,
                                 const std::vector<json>& orders) {
  for (const json& order : orders) {
    const auto uuid = client_uuid_of(order);
    const auto status = text_member(order, "status");
    if (!uuid || !status) continue;

    auto document = load_local_document(store, business_id, *uuid);
    if (!document) return fail(std::move(document.error()));
    if (!document->has_value() || (*document)->kind != "order") continue;

    auto unsent = has_unsent(store, business_id, *uuid);
    if (!unsent) return fail(std::move(unsent.error()));
    if (*unsent) continue;

    const json payload =
        payload_with_server_state((*document)->payload, *status, settled_member(order));
    auto text = write_compact_json(payload);
    if (!text) return fail(AppError::internal(std::move(text.error())));
    std::optional<std::int64_t> server_id = integer_member(order, "id");
    if (!server_id) server_id = (*document)->server_id;

    // The document's state rule also decides its server id (the creating operation's, when it
    // has one), so the document is refreshed in the same transaction.
    auto written = to_result(store.with_connection([&](Connection& c) -> DbResult<void> {
      auto tx = Transaction::begin(c);
      if (!tx) return fail(std::move(tx.error()));
      auto stmt = Statement::prepare(c, kUpdateDocument);
      if (!stmt) return fail(std::move(stmt.error()));
      stmt->bind(1, *text).bind(2, server_id).bind(3, business_id).bind(4, *uuid);
      if (auto r = stmt->run(); !r) return r;
      if (auto r = refresh_document_states_on(c, std::span<const std::string>(&*uuid, 1)); !r) {
        return r;
      }
      return tx->commit();
    }));
    if (!written) return written;
  }
  return {};
}

Result<void> upsert_server_orders(Storage& store, std::int64_t business_id,
                                  const std::vector<json>& orders) {
  for (const json& order : orders) {
    const auto uuid = client_uuid_of(order);
    if (!uuid) continue;

    auto unsent = has_unsent(store, business_id, *uuid);
    if (!unsent) return fail(std::move(unsent.error()));
    if (*unsent) continue;

    const std::string status = text_member(order, "status").value_or("pending");
    const std::string version = text_member(order, "version").value_or("");
    const std::int64_t server_id = integer_member(order, "id").value_or(0);
    const std::int64_t total = integer_member(order, "total").value_or(0);
    const bool settled = settled_member(order);
    const std::string now = store.now_text();

    auto written = to_result(store.with_connection([&](Connection& c) -> DbResult<void> {
      auto stmt = Statement::prepare(c, kUpsertServerOrder);
      if (!stmt) return fail(std::move(stmt.error()));
      stmt->bind(1, business_id)
          .bind(2, *uuid)
          .bind(3, server_id)
          .bind(4, status)
          .bind(5, total)
          .bind(6, settled)
          .bind(7, version)
          .bind(8, now);
      return stmt->run();
    }));
    if (!written) return written;
  }
  return {};
}

}  // namespace zelkor
