// Statements on the small tables: the meta settings, the one device session, the cashiers' PIN
// rows and the audit trail. Free functions on the shared Storage; each takes the store's lock
// for its one statement and releases it before returning (insert_audit_row runs on a connection
// its caller holds). Database failures are the storage kind of AppError carrying the engine's
// text.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/app_error.h"
#include "storage/connection.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

// The value of a meta key (compared exactly), absent when never written.
Result<std::optional<std::string>> get_meta(Storage& storage, std::string_view key);
// Creates the row or replaces its value.
Result<void> set_meta(Storage& storage, std::string_view key, std::string_view value);
// Deletes the key; succeeds when there was none.
Result<void> delete_meta(Storage& storage, std::string_view key);
// Creates or replaces each key's value, in the given order, on a connection the caller holds
// (inside its own transaction when there are several).
DbResult<void> set_meta_values_on(
    Connection& conn, std::span<const std::pair<std::string_view, std::string_view>> values);

// The row with id 1; absent before the first online login and after logout.
Result<std::optional<DeviceSession>> load_device_session(Storage& storage);
// Upserts the row whole, as a sign-in makes it; an absent last_sync_at or cursor keeps the
// stored one. A lease value that cannot be written as JSON fails with the internal kind and
// writes nothing. Only a sign-in writes the whole row: the server threads each write the
// columns their call owns (below), so no thread puts back a copy read before another's write.
Result<void> save_device_session(Storage& storage, const DeviceSession& session);

// The sign-in a partial write belongs to. Each write below changes the row only while it still
// names this business, device, cashier and token, so a write whose answer came after a logout
// or another sign-in writes nothing; each answers whether it wrote.
struct SessionKey {
  std::int64_t business_id = 0;
  std::string device_uuid;
  std::int64_t user_id = 0;
  std::string token;
};
SessionKey session_key(const DeviceSession& session);

// True when the stored session is the sign-in the key names; on a connection the caller holds
// (inside its own transaction, to write only while it is).
DbResult<bool> session_is_on(Connection& conn, const SessionKey& key);
Result<bool> session_is(Storage& storage, const SessionKey& key);

// The permit and its counter, compared and set: written only when the stored counter is below
// `counter`, so a permit answered earlier never replaces a newer one another thread stored.
Result<bool> save_session_permit(Storage& storage, const SessionKey& key,
                                 const nlohmann::json& lease, std::int64_t counter);

// What a completed sync run or catalogue fetch marks: the last sync time always, the pull cursor
// and the server's time when given (none keeps the stored one).
struct SessionSyncMarks {
  std::string last_sync_at;
  std::optional<std::string> cursor;
  std::optional<std::string> last_server_time;
};
Result<bool> save_session_sync_marks(Storage& storage, const SessionKey& key,
                                     const SessionSyncMarks& marks);

// Drops the stored pull cursor, so the next pull reads the change log from its start.
Result<bool> drop_session_cursor(Storage& storage, const SessionKey& key);

Result<std::optional<PinRecord>> load_pin(Storage& storage, std::int64_t business_id,
                                          std::int64_t user_id);
// Changes nothing (and succeeds) when the cashier has no PIN row.
Result<void> update_pin_failures(Storage& storage, std::int64_t business_id, std::int64_t user_id,
                                 std::uint32_t failures, std::optional<std::int64_t> locked_until);

Result<void> insert_audit(Storage& storage, std::int64_t business_id, std::int64_t user_id,
                          std::string_view event, nlohmann::json payload);
// The audit insert on a connection the caller holds (inside its own transaction), with the
// payload already written as JSON text.
DbResult<void> insert_audit_row(Connection& conn, std::int64_t business_id, std::int64_t user_id,
                                std::string_view event, std::string_view payload_text,
                                std::string_view created_at);

}  // namespace zelkor
