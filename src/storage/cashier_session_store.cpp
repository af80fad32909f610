/*
 * Implements the PIN, device-session and meta writes as free functions that each run inside
 * Storage::with_connection and turn its DbResult into a Result through to_result. The two meta
 * writers share set_meta_values_on inside one Transaction. The audited variant then reads the
 * device session's owner within that same transaction, so the meta values and the audit row commit
 * together or not at all. The PIN list reads rows through a prepared Statement, stepping until no
 * row is left.
 */
#include "storage/cashier_session_store.h"

#include "storage/connection.h"
#include "storage/session_store.h"
#include "storage/statement.h"

namespace zelkor {

Result<void> register_cashier_pin(Storage& storage, std::int64_t business_id, std::int64_t user_id,
                                  std::string_view user_name, std::string_view pin_hash,
                                  std::string_view now_text) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    // The upsert keyed on (business_id, user_id) always resets failures to 0 and locked_until to
    // NULL, so registering a cashier again at an online sign-in also lifts a lock left by earlier
    // failed PIN attempts.
    Statement stmt = ZELKOR_TRY(Statement::prepare(
        c,
        "INSERT INTO pins (business_id, user_id, user_name, pin_hash, failures, locked_until, "
        "updated_at)\n"
        "VALUES (?1, ?2, ?3, ?4, 0, NULL, ?5)\n"
        "ON CONFLICT(business_id, user_id) DO UPDATE SET\n"
        "user_name = excluded.user_name,\n"
        "pin_hash = excluded.pin_hash,\n"
        "failures = 0,\n"
        "locked_until = NULL,\n"
        "updated_at = excluded.updated_at"));
    stmt.bind(1, business_id)
        .bind(2, user_id)
        .bind(3, user_name)
        .bind(4, pin_hash)
        .bind(5, now_text);
    return stmt.run();
  }));
}

Result<std::vector<CashierPinState>> list_cashier_pin_states(Storage& storage,
                                                             std::int64_t business_id) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::vector<CashierPinState>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(
            c,
            "SELECT business_id, user_id, user_name, pin_hash, failures, locked_until\n"
            "FROM pins WHERE business_id = ?1 ORDER BY user_name"));
        stmt.bind(1, business_id);
        std::vector<CashierPinState> out;
        // Column indexes follow the SELECT order: 1 user_id, 2 user_name, 4 failures, 5
        // locked_until. A failed read of any column ends the call with that error and returns no
        // partial list.
        while (ZELKOR_TRY(stmt.step())) {
          CashierPinState row;
          row.user_id = ZELKOR_TRY(stmt.integer(1));
          row.user_name = ZELKOR_TRY(stmt.text(2));
          row.failures = ZELKOR_TRY(stmt.u32(4));
          row.locked_until = ZELKOR_TRY(stmt.optional_integer(5));
          out.push_back(std::move(row));
        }
        return out;
      }));
}

Result<void> delete_device_session(Storage& storage) {
  return to_result(storage.with_connection(
      [](Connection& c) { return c.exec("DELETE FROM device_session WHERE id = 1"); }));
}

namespace {

using MetaValues = std::span<const std::pair<std::string_view, std::string_view>>;

// Business and user of the device session, none without one.
DbResult<std::optional<std::pair<std::int64_t, std::int64_t>>> session_owner(Connection& c) {
  Statement stmt = ZELKOR_TRY(
      Statement::prepare(c, "SELECT business_id, user_id FROM device_session WHERE id = 1"));
  // No row with id 1 means no device session: the answer is an empty optional, not a failure.
  if (!ZELKOR_TRY(stmt.step())) return std::optional<std::pair<std::int64_t, std::int64_t>>();
  const std::int64_t business_id = ZELKOR_TRY(stmt.integer(0));
  const std::int64_t user_id = ZELKOR_TRY(stmt.integer(1));
  return std::optional(std::pair(business_id, user_id));
}

}  // namespace

Result<void> set_meta_values(Storage& storage, MetaValues values) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    // If writing any key fails, the Transaction guard rolls back when it goes out of scope, so
    // keys written earlier in the list do not stay.
    Transaction tx = ZELKOR_TRY(Transaction::begin(c));
    ZELKOR_TRY_VOID(set_meta_values_on(c, values));
    return tx.commit();
  }));
}

Result<void> set_meta_values_with_session_audit(Storage& storage, MetaValues values,
                                                std::string_view event,
                                                std::string_view payload_text,
                                                std::string_view created_at) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    Transaction tx = ZELKOR_TRY(Transaction::begin(c));
    ZELKOR_TRY_VOID(set_meta_values_on(c, values));
    // The owner is read after the meta writes but before the commit. With no session, the meta
    // values still commit, only without an audit row.
    const auto owner = ZELKOR_TRY(session_owner(c));
    if (owner) {
      ZELKOR_TRY_VOID(
          insert_audit_row(c, owner->first, owner->second, event, payload_text, created_at));
    }
    return tx.commit();
  }));
}

}  // namespace zelkor
