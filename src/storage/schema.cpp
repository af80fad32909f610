#include "storage/schema.h"

#include <charconv>
#include <string>

#include "storage/statement.h"
#include "storage/tallies.h"

namespace zelkor {
namespace {

constexpr std::string_view kSchemaBatch = R"sql(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS pins (
  business_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  user_name TEXT NOT NULL,
  pin_hash TEXT NOT NULL,
  failures INTEGER NOT NULL DEFAULT 0,
  locked_until INTEGER,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (business_id, user_id)
);
CREATE TABLE IF NOT EXISTS device_session (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  business_id INTEGER NOT NULL,
  device_uuid TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  user_name TEXT NOT NULL,
  token TEXT NOT NULL,
  lease_json TEXT NOT NULL,
  last_counter INTEGER NOT NULL,
  last_server_time TEXT NOT NULL,
  last_sync_at TEXT,
  cursor TEXT,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS outbox (
  client_uuid TEXT PRIMARY KEY,
  business_id INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  payload TEXT NOT NULL,
  base_version TEXT,
  client_created_at TEXT NOT NULL,
  status TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  last_error TEXT,
  server_id INTEGER,
  server_version TEXT,
  processed_at TEXT
);
CREATE INDEX IF NOT EXISTS outbox_status ON outbox (business_id, status, client_created_at);
CREATE TABLE IF NOT EXISTS local_documents (
  client_uuid TEXT PRIMARY KEY,
  business_id INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  local_number TEXT NOT NULL,
  payload TEXT NOT NULL,
  total INTEGER NOT NULL DEFAULT 0,
  server_id INTEGER,
  server_version TEXT,
  state TEXT NOT NULL,
  local_date TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS local_documents_day ON local_documents (business_id, kind, local_date);
CREATE TABLE IF NOT EXISTS server_orders (
  business_id INTEGER NOT NULL,
  client_uuid TEXT NOT NULL,
  server_id INTEGER NOT NULL,
  status TEXT NOT NULL,
  total INTEGER NOT NULL DEFAULT 0,
  settled INTEGER NOT NULL DEFAULT 0,
  version TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL,
  PRIMARY KEY (business_id, client_uuid)
);
CREATE TABLE IF NOT EXISTS audit (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  business_id INTEGER,
  user_id INTEGER,
  event TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_at TEXT NOT NULL
);
)sql";

// The menu table's columns and key, as both the schema and the migration's rebuild make it.
constexpr std::string_view kMenuItemsColumns = R"sql((
  business_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  name TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  price INTEGER NOT NULL,
  is_active INTEGER NOT NULL DEFAULT 1,
  version TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL,
  PRIMARY KEY (business_id, id)
))sql";

std::string menu_table_sql() {
  return "CREATE TABLE IF NOT EXISTS menu_items " + std::string(kMenuItemsColumns) + ";";
}

std::string migration_batch() {
  return "BEGIN;\nCREATE TABLE menu_items_scoped " + std::string(kMenuItemsColumns) +
         R"sql(;
INSERT OR REPLACE INTO menu_items_scoped
  (business_id, id, name, category, price, is_active, version, updated_at)
  SELECT business_id, id, name, category, price, is_active, version, updated_at FROM menu_items;
DROP TABLE menu_items;
ALTER TABLE menu_items_scoped RENAME TO menu_items;
COMMIT;
)sql";
}

// The operations of one document are found by the creating row's key or by "$.local_uuid";
// the menu changes of one item by "$.item_id"; the documents of one day with their totals.
// Each also carries the columns its statements read, so they are answered from the index.
constexpr std::string_view kLookupIndexes[] = {
    "CREATE INDEX IF NOT EXISTS outbox_local_uuid ON outbox "
    "(json_extract(payload, '$.local_uuid'), status) "
    "WHERE json_extract(payload, '$.local_uuid') IS NOT NULL",
    "CREATE INDEX IF NOT EXISTS outbox_menu_item ON outbox "
    "(business_id, json_extract(payload, '$.item_id'), status, server_version) "
    "WHERE kind IN ('menu.price','menu.toggle')",
    "CREATE INDEX IF NOT EXISTS local_documents_day_total ON local_documents "
    "(business_id, local_date, kind, total)",
};

}  // namespace

namespace {

DbResult<void> run_version_step(Connection& conn);

}  // namespace

std::optional<std::int64_t> parse_schema_version(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Parse with the sign so that the most negative 64-bit value still fits.
  std::string signed_text = negative ? "-" : "";
  signed_text += digits;
  std::int64_t value = 0;
  const auto [end, ec] =
      std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return value;
}

DbResult<void> run_schema_step(Connection& conn) {
  ZELKOR_TRY_VOID(run_version_step(conn));
  return ensure_tallies(conn);
}

namespace {

// The tables of a new store are made in one transaction: the log is flushed once for all of them,
// not once per table, and a stop in between never leaves part of them. Over tables that are all
// there it writes nothing.
DbResult<void> make_tables(Connection& conn) {
  ZELKOR_TRY_VOID(conn.exec("BEGIN"));
  DbResult<void> made = conn.exec(kSchemaBatch);
  if (made) made = conn.exec(menu_table_sql());
  if (made) made = conn.exec("COMMIT");
  if (!made && conn.in_transaction()) (void)conn.exec("ROLLBACK");
  return made;
}

DbResult<void> run_version_step(Connection& conn) {
  ZELKOR_TRY_VOID(make_tables(conn));

  std::optional<std::string> stored;
  {
    Statement stmt =
        ZELKOR_TRY(Statement::prepare(conn, "SELECT value FROM meta WHERE key = 'schema_version'"));
    if (ZELKOR_TRY(stmt.step())) stored = ZELKOR_TRY(stmt.text(0));
  }

  const std::optional<std::int64_t> version = stored ? parse_schema_version(*stored) : std::nullopt;
  if (!version) {
    // No row: the database is taken as current. A row that is not a whole number meets the
    // existing key here, and the open fails with the engine's uniqueness text.
    auto insert = ZELKOR_TRY(
        Statement::prepare(conn, "INSERT INTO meta (key, value) VALUES ('schema_version', ?1)"));
    insert.bind(1, kSchemaVersion);
    return insert.run();
  }
  if (*version >= 2) return {};

  if (auto migrated = conn.exec(migration_batch()); !migrated) {
    if (conn.in_transaction()) (void)conn.exec("ROLLBACK");
    return migrated;
  }
  auto update = ZELKOR_TRY(
      Statement::prepare(conn, "UPDATE meta SET value = ?1 WHERE key = 'schema_version'"));
  update.bind(1, kSchemaVersion);
  return update.run();
}

}  // namespace

void create_lookup_indexes(Connection& conn) {
  // One transaction, so a new store's log is flushed once for them all.
  const bool begun = static_cast<bool>(conn.exec("BEGIN"));
  for (const std::string_view sql : kLookupIndexes) (void)conn.exec(sql);
  if (begun && !conn.exec("COMMIT") && conn.in_transaction()) (void)conn.exec("ROLLBACK");
}

}  // namespace zelkor
