/*
 * Keeps the register's small persistent state: meta key/value pairs, the single device_session row
 * with id 1, per-user PIN records and audit rows. Public functions take a Storage and run on its
 * connection via with_connection. The functions ending in _on or _row take a Connection directly,
 * so a caller already holding one, for example inside its own transaction, can reuse them. Partial
 * session writes go through update_session_row, which changes the row only while it still matches
 * the key's business, device, user and token; a write carrying an older sign-in's key therefore
 * changes nothing and returns false. Timestamps and JSON text are produced before with_connection
 * is called.
 */
#include "storage/session_store.h"

#include <exception>

#include "core/json_text.h"
#include "storage/statement.h"

namespace zelkor {

// A missing key gives an empty optional, which lets callers tell "unset" apart from a stored
// value.
Result<std::optional<std::string>> get_meta(Storage& storage, std::string_view key) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::optional<std::string>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(c, "SELECT value FROM meta WHERE key = ?1"));
        stmt.bind(1, key);
        if (!ZELKOR_TRY(stmt.step())) return std::optional<std::string>{};
        std::string value = ZELKOR_TRY(stmt.text(0));
        return std::optional<std::string>(std::move(value));
      }));
}

// The single pair is wrapped in a one-element array so it goes through the same upsert as batched
// writes.
Result<void> set_meta(Storage& storage, std::string_view key, std::string_view value) {
  const std::pair<std::string_view, std::string_view> one[] = {{key, value}};
  return to_result(
      storage.with_connection([&](Connection& c) { return set_meta_values_on(c, one); }));
}

Result<void> delete_meta(Storage& storage, std::string_view key) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto stmt = ZELKOR_TRY(Statement::prepare(c, "DELETE FROM meta WHERE key = ?1"));
    stmt.bind(1, key);
    return stmt.run();
  }));
}

// One prepared statement is reset and rebound for each pair. An empty span writes nothing, and a
// repeated key ends with its last value. A failure stops the loop with earlier pairs already
// written, unless the caller's own transaction undoes them.
DbResult<void> set_meta_values_on(
    Connection& conn, std::span<const std::pair<std::string_view, std::string_view>> values) {
  auto stmt =
      ZELKOR_TRY(Statement::prepare(conn,
                                    "INSERT INTO meta (key, value) VALUES (?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
  for (const auto& [key, value] : values) {
    stmt.reset();
    stmt.bind(1, key).bind(2, value);
    ZELKOR_TRY_VOID(stmt.run());
  }
  return {};
}

namespace {

// Column indexes must follow the SELECT list in load_device_session. Lease text that does not
// parse as JSON becomes an empty object instead of an error.
DbResult<DeviceSession> read_session(const Statement& s) {
  DeviceSession out;
  out.business_id = ZELKOR_TRY(s.integer(0));
  out.device_uuid = ZELKOR_TRY(s.text(1));
  out.user_id = ZELKOR_TRY(s.integer(2));
  out.user_name = ZELKOR_TRY(s.text(3));
  out.token = ZELKOR_TRY(s.text(4));
  const std::string lease = ZELKOR_TRY(s.text(5));
  out.lease_json = read_json_text(lease).value_or(nlohmann::json::object());
  out.last_counter = ZELKOR_TRY(s.integer(6));
  out.last_server_time = ZELKOR_TRY(s.text(7));
  out.last_sync_at = ZELKOR_TRY(s.optional_text(8));
  out.cursor = ZELKOR_TRY(s.optional_text(9));
  return out;
}

// Column indexes follow the SELECT list in load_pin. failures is read through u32, so the stored
// count is expected to fit that type.
DbResult<PinRecord> read_pin(const Statement& s) {
  PinRecord out;
  out.business_id = ZELKOR_TRY(s.integer(0));
  out.user_id = ZELKOR_TRY(s.integer(1));
  out.user_name = ZELKOR_TRY(s.text(2));
  out.pin_hash = ZELKOR_TRY(s.text(3));
  out.failures = ZELKOR_TRY(s.u32(4));
  out.locked_until = ZELKOR_TRY(s.optional_integer(5));
  return out;
}

}  // namespace

// Only row id 1 is read, so at most one session exists. An empty table gives an empty optional.
Result<std::optional<DeviceSession>> load_device_session(Storage& storage) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::optional<DeviceSession>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(
            c,
            "SELECT business_id, device_uuid, user_id, user_name, token, lease_json, "
            "last_counter, last_server_time, last_sync_at, cursor FROM device_session "
            "WHERE id = 1"));
        if (!ZELKOR_TRY(stmt.step())) return std::optional<DeviceSession>{};
        DeviceSession session = ZELKOR_TRY(read_session(stmt));
        return std::optional<DeviceSession>(std::move(session));
      }));
}

// If serializing the lease fails, the function returns before the connection is touched. In the
// upsert, a NULL last_sync_at or cursor keeps the stored value, so saving a session without them
// does not erase the sync position.
Result<void> save_device_session(Storage& storage, const DeviceSession& session) {
  const std::string lease = ZELKOR_TRY(write_json_text(session.lease_json));
  const std::string now = storage.now_text();
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto stmt = ZELKOR_TRY(Statement::prepare(
        c,
        "INSERT INTO device_session (id, business_id, device_uuid, user_id, user_name, token, "
        "lease_json, last_counter, last_server_time, last_sync_at, cursor, updated_at) "
        "VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
        "ON CONFLICT(id) DO UPDATE SET "
        "business_id = excluded.business_id, "
        "device_uuid = excluded.device_uuid, "
        "user_id = excluded.user_id, "
        "user_name = excluded.user_name, "
        "token = excluded.token, "
        "lease_json = excluded.lease_json, "
        "last_counter = excluded.last_counter, "
        "last_server_time = excluded.last_server_time, "
        "last_sync_at = COALESCE(excluded.last_sync_at, device_session.last_sync_at), "
        "cursor = COALESCE(excluded.cursor, device_session.cursor), "
        "updated_at = excluded.updated_at"));
    stmt.bind(1, session.business_id)
        .bind(2, session.device_uuid)
        .bind(3, session.user_id)
        .bind(4, session.user_name)
        .bind(5, session.token)
        .bind(6, lease)
        .bind(7, session.last_counter)
        .bind(8, session.last_server_time)
        .bind(9, session.last_sync_at)
        .bind(10, session.cursor)
        .bind(11, now);
    return stmt.run();
  }));
}

SessionKey session_key(const DeviceSession& session) {
  return SessionKey{session.business_id, session.device_uuid, session.user_id, session.token};
}

// The result is true only when row 1 exists and all four key parts still match.
DbResult<bool> session_is_on(Connection& conn, const SessionKey& key) {
  auto stmt = ZELKOR_TRY(Statement::prepare(
      conn,
      "SELECT 1 FROM device_session WHERE id = 1 AND business_id = ?1 AND device_uuid = ?2 "
      "AND user_id = ?3 AND token = ?4"));
  stmt.bind(1, key.business_id).bind(2, key.device_uuid).bind(3, key.user_id).bind(4, key.token);
  return stmt.step();
}

Result<bool> session_is(Storage& storage, const SessionKey& key) {
  return to_result(storage.with_connection([&](Connection& c) { return session_is_on(c, key); }));
}

namespace {

// Runs one UPDATE of the session row whose first four parameters are the key's, in the condition
// every partial write carries: the row is still the sign-in the key names. `bind` binds the
// rest. True when the row was changed.
template <class Bind>
Result<bool> update_session_row(Storage& storage, const SessionKey& key, std::string_view sql,
                                Bind&& bind) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<bool> {
    auto stmt = ZELKOR_TRY(Statement::prepare(c, sql));
    stmt.bind(1, key.business_id).bind(2, key.device_uuid).bind(3, key.user_id).bind(4, key.token);
    bind(stmt);
    ZELKOR_TRY_VOID(stmt.run());
    return c.changes() > 0;
  }));
}

}  // namespace

// The extra last_counter < ?6 condition refuses stale or repeated permits. With a stored counter
// of 7, a counter of 7 changes nothing and returns false, while 8 is written and returns true. A
// false result cannot tell this case apart from a changed sign-in.
Result<bool> save_session_permit(Storage& storage, const SessionKey& key,
                                 const nlohmann::json& lease, std::int64_t counter) {
  const std::string text = ZELKOR_TRY(write_json_text(lease));
  const std::string now = storage.now_text();
  constexpr std::string_view sql =
      "UPDATE device_session SET lease_json = ?5, last_counter = ?6, updated_at = ?7 "
      "WHERE id = 1 AND business_id = ?1 AND device_uuid = ?2 AND user_id = ?3 AND token = ?4 "
      "AND last_counter < ?6";
  return update_session_row(storage, key, sql, [&](Statement& stmt) {
    stmt.bind(5, text).bind(6, counter).bind(7, now);
  });
}

// last_sync_at is always overwritten. A NULL cursor or server time keeps the stored one.
Result<bool> save_session_sync_marks(Storage& storage, const SessionKey& key,
                                     const SessionSyncMarks& marks) {
  const std::string now = storage.now_text();
  constexpr std::string_view sql =
      "UPDATE device_session SET last_sync_at = ?5, cursor = COALESCE(?6, cursor), "
      "last_server_time = COALESCE(?7, last_server_time), updated_at = ?8 "
      "WHERE id = 1 AND business_id = ?1 AND device_uuid = ?2 AND user_id = ?3 AND token = ?4";
  return update_session_row(storage, key, sql, [&](Statement& stmt) {
    stmt.bind(5, marks.last_sync_at)
        .bind(6, marks.cursor)
        .bind(7, marks.last_server_time)
        .bind(8, now);
  });
}

// Clearing the cursor leaves every other session column, including the sign-in itself, as it was.
Result<bool> drop_session_cursor(Storage& storage, const SessionKey& key) {
  const std::string now = storage.now_text();
  constexpr std::string_view sql =
      "UPDATE device_session SET cursor = NULL, updated_at = ?5 "
      "WHERE id = 1 AND business_id = ?1 AND device_uuid = ?2 AND user_id = ?3 AND token = ?4";
  return update_session_row(storage, key, sql, [&](Statement& stmt) { stmt.bind(5, now); });
}

Result<std::optional<PinRecord>> load_pin(Storage& storage, std::int64_t business_id,
                                          std::int64_t user_id) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::optional<PinRecord>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(
            c,
            "SELECT business_id, user_id, user_name, pin_hash, failures, locked_until "
            "FROM pins WHERE business_id = ?1 AND user_id = ?2"));
        stmt.bind(1, business_id).bind(2, user_id);
        if (!ZELKOR_TRY(stmt.step())) return std::optional<PinRecord>{};
        PinRecord pin = ZELKOR_TRY(read_pin(stmt));
        return std::optional<PinRecord>(std::move(pin));
      }));
}

// failures is widened to int64 for binding. A business/user pair with no PIN row updates nothing
// and still succeeds.
Result<void> update_pin_failures(Storage& storage, std::int64_t business_id, std::int64_t user_id,
                                 std::uint32_t failures, std::optional<std::int64_t> locked_until) {
  const std::string now = storage.now_text();
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto stmt =
        ZELKOR_TRY(Statement::prepare(c,
                                      "UPDATE pins SET failures = ?3, locked_until = ?4, "
                                      "updated_at = ?5 WHERE business_id = ?1 AND user_id = ?2"));
    stmt.bind(1, business_id)
        .bind(2, user_id)
        .bind(3, static_cast<std::int64_t>(failures))
        .bind(4, locked_until)
        .bind(5, now);
    return stmt.run();
  }));
}

// The payload is serialized before the lock, and a serialization failure returns without writing
// anything.
Result<void> insert_audit(Storage& storage, std::int64_t business_id, std::int64_t user_id,
                          std::string_view event, nlohmann::json payload) {
  const std::string text = ZELKOR_TRY(write_json_text(payload));
  const std::string now = storage.now_text();
  return to_result(storage.with_connection(
      [&](Connection& c) { return insert_audit_row(c, business_id, user_id, event, text, now); }));
}

// This function opens no transaction of its own. keep_server_order_rows calls it inside its
// transaction, so the audit row commits or rolls back with the order rewrite.
DbResult<void> insert_audit_row(Connection& conn, std::int64_t business_id, std::int64_t user_id,
                                std::string_view event, std::string_view payload_text,
                                std::string_view created_at) {
  auto stmt =
      ZELKOR_TRY(Statement::prepare(conn,
                                    "INSERT INTO audit (business_id, user_id, event, payload, "
                                    "created_at) VALUES (?1, ?2, ?3, ?4, ?5)"));
  stmt.bind(1, business_id)
      .bind(2, user_id)
      .bind(3, event)
      .bind(4, payload_text)
      .bind(5, created_at);
  return stmt.run();
}

}  // namespace zelkor
