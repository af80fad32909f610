#include "storage/menu_store.h"

#include <optional>
#include <string>

#include "core/json_read.h"
#include "core/json_text.h"
#include "core/pull_pages.h"
#include "storage/row_columns.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/vocabulary_sql.h"

namespace zelkor {
namespace {

// A JSON whole number that fits a signed 64-bit integer (reals such as 3.0 do not count).
std::optional<std::int64_t> whole_number(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  auto number = json_read::integer<std::int64_t>(*it);
  return number ? std::optional<std::int64_t>(*number) : std::nullopt;
}

std::string text_member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool bool_member(const nlohmann::json& object, const char* name, bool fallback) {
  const auto it = object.find(name);
  return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// The count of the business's (?1) menu changes of item ?2 that the server has not taken.
const std::string& unsent_item_changes_sql() {
  static const std::string sql =
      "SELECT COUNT(*) FROM outbox WHERE business_id = ?1 "
      "AND kind IN ('menu.price','menu.toggle') AND status IN (" +
      sql_literals(kUnsentStatuses) + ") AND json_extract(payload, '$.item_id') = ?2";
  return sql;
}

// Writes both price and availability of one item; an unknown item changes nothing.
DbResult<void> update_menu_row(Connection& c, std::int64_t business_id, std::int64_t item_id,
                               std::int64_t price, bool is_active, std::string_view now) {
  auto stmt = ZELKOR_TRY(Statement::prepare(c,
                                            "UPDATE menu_items SET price = ?1, is_active = ?2, "
                                            "updated_at = ?3 WHERE business_id = ?4 AND id = ?5"));
  stmt.bind(1, price).bind(2, is_active).bind(3, now).bind(4, business_id).bind(5, item_id);
  return stmt.run();
}

}  // namespace

Result<std::vector<std::int64_t>> menu_items_with_unsent_changes(
    Storage& storage, std::int64_t business_id, std::span<const std::int64_t> item_ids) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::vector<std::int64_t>> {
        auto stmt = ZELKOR_TRY(Statement::prepare(c, unsent_item_changes_sql()));
        std::vector<std::int64_t> held;
        for (const std::int64_t id : item_ids) {
          stmt.reset();
          stmt.bind(1, business_id).bind(2, id);
          if (ZELKOR_TRY(query_count(stmt)) > 0) held.push_back(id);
        }
        return held;
      }));
}

Result<void> upsert_menu_items(Storage& storage, std::int64_t business_id,
                               const std::vector<nlohmann::json>& items) {
  for (const nlohmann::json& item : items) {
    if (!item.is_object()) continue;
    const std::optional<std::int64_t> id = whole_number(item, "id");
    if (!id) continue;

    const std::string version = text_member(item, "version");
    const bool keep_held =
        ZELKOR_TRY(to_result(storage.with_connection([&](Connection& c) -> DbResult<bool> {
          auto stmt = ZELKOR_TRY(Statement::prepare(c, unsent_item_changes_sql()));
          stmt.bind(1, business_id).bind(2, *id);
          // The local change stays in force until the server takes it.
          if (ZELKOR_TRY(query_count(stmt)) > 0) return true;
          auto held = ZELKOR_TRY(Statement::prepare(
              c, "SELECT version FROM menu_items WHERE business_id = ?1 AND id = ?2"));
          held.bind(1, business_id).bind(2, *id);
          if (!ZELKOR_TRY(held.step())) return false;
          // A copy older than the one held (an old page of the change log) never replaces it.
          return version_is_older(version, ZELKOR_TRY(held.optional_text(0)).value_or(""));
        })));
    if (keep_held) continue;

    const std::string name = text_member(item, "name");
    const std::string category = text_member(item, "category");
    const std::int64_t price = whole_number(item, "price").value_or(0);
    const bool is_active = bool_member(item, "is_active", true);
    const std::string now = storage.now_text();

    ZELKOR_TRY_VOID(to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
      auto stmt = ZELKOR_TRY(Statement::prepare(
          c,
          "INSERT INTO menu_items (id, business_id, name, category, price, is_active, version, "
          "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
          "ON CONFLICT(business_id, id) DO UPDATE SET name = excluded.name, "
          "category = excluded.category, price = excluded.price, "
          "is_active = excluded.is_active, version = excluded.version, "
          "updated_at = excluded.updated_at"));
      stmt.bind(1, *id)
          .bind(2, business_id)
          .bind(3, name)
          .bind(4, category)
          .bind(5, price)
          .bind(6, is_active)
          .bind(7, version)
          .bind(8, now);
      return stmt.run();
    })));
  }
  return {};
}

Result<void> update_menu_item(Storage& storage, std::int64_t business_id, std::int64_t item_id,
                              std::int64_t price, bool is_active) {
  const std::string now = storage.now_text();
  return to_result(storage.with_connection([&](Connection& c) {
    return update_menu_row(c, business_id, item_id, price, is_active, now);
  }));
}

Result<void> queue_menu_change(Storage& storage, const OutboxEntry& operation) {
  ZELKOR_TRY_VOID(storage.check_writable());
  const std::string payload = ZELKOR_TRY(write_json_text(operation.payload));
  return to_result(storage.with_connection(
      [&](Connection& c) -> DbResult<void> { return insert_outbox_row(c, operation, payload); }));
}

Result<void> queue_and_apply_menu_change(Storage& storage, const LocalMenuChange& change) {
  ZELKOR_TRY_VOID(storage.check_writable());
  const std::string payload = ZELKOR_TRY(write_json_text(change.operation.payload));
  const std::string audit_text = ZELKOR_TRY(write_json_text(change.audit_payload));
  const std::string now = storage.now_text();
  const OutboxEntry& op = change.operation;
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    ZELKOR_TRY_VOID(insert_outbox_row(c, op, payload));
    ZELKOR_TRY_VOID(
        update_menu_row(c, op.business_id, change.item_id, change.price, change.is_active, now));
    ZELKOR_TRY_VOID(insert_audit_row(c, op.business_id, op.user_id, op.kind, audit_text, now));
    return tx.commit();
  }));
}

DbResult<void> set_menu_versions_on(Connection& c, std::span<const AcceptedMenuVersion> versions) {
  if (versions.empty()) return {};
  auto stmt = ZELKOR_TRY(Statement::prepare(c,
                                            "UPDATE menu_items SET version = ?1 "
                                            "WHERE business_id = ?2 AND id = ?3"));
  for (const AcceptedMenuVersion& v : versions) {
    stmt.reset();
    stmt.bind(1, v.version).bind(2, v.business_id).bind(3, v.item_id);
    ZELKOR_TRY_VOID(stmt.run());
  }
  return {};
}

Result<void> set_menu_versions(Storage& storage, std::span<const AcceptedMenuVersion> versions) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    ZELKOR_TRY_VOID(set_menu_versions_on(c, versions));
    return tx.commit();
  }));
}

Result<std::vector<MenuItem>> list_menu_items(Storage& storage, std::int64_t business_id) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<std::vector<MenuItem>> {
    Statement stmt = ZELKOR_TRY(Statement::prepare(c,
                                                   "SELECT id, name, category, price, is_active, "
                                                   "version FROM menu_items WHERE business_id = ?1 "
                                                   "ORDER BY category, name"));
    stmt.bind(1, business_id);
    std::vector<MenuItem> items;
    while (ZELKOR_TRY(stmt.step())) {
      MenuItem item;
      item.id = ZELKOR_TRY(stmt.integer(0));
      item.name = ZELKOR_TRY(stmt.text(1));
      item.category = ZELKOR_TRY(stmt.text(2));
      item.price = ZELKOR_TRY(stmt.integer(3));
      item.is_active = ZELKOR_TRY(stmt.integer(4)) == 1;
      item.version = ZELKOR_TRY(stmt.text(5));
      items.push_back(std::move(item));
    }
    return items;
  }));
}

}  // namespace zelkor
