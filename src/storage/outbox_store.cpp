/*
 * Reads and writes the outbox rows of the sync queue: the rows of a business not yet accepted (to
 * send) or in conflict or failed (to show), the return of one failed row to pending, and the
 * outcomes of a send run. Reads go through load_business_rows, which keeps payloads as raw text so
 * they are parsed after the store's lock is released. The writes run in a transaction that also
 * refreshes the document states of the touched rows, and the outcome write also sets the menu
 * versions the server gave, so either all of it lands or none of it does.
 */
#include "storage/outbox_store.h"

#include <utility>

#include "core/json_text.h"
#include "storage/connection.h"
#include "storage/db_error.h"
#include "storage/document_states.h"
#include "storage/row_columns.h"
#include "storage/statement.h"
#include "storage/storage_texts.h"
#include "storage/vocabulary_sql.h"

namespace zelkor {
namespace {

// Every status text except the two accepted ones, as three ranges of the status index
// (business_id, status, client_created_at), so an outbox full of accepted operations is not
// walked: texts below "duplicate", between "duplicate" and "synced", and above "synced".
std::string unaccepted_rows_query_text() {
  const std::string duplicate = sql_literal(OutboxStatus::duplicate);
  const std::string synced = sql_literal(OutboxStatus::synced);
  // Ordered by creation text then client_uuid, so rows with equal creation texts keep a stable
  // sending order.
  return outbox_select("\nFROM outbox\nWHERE (business_id = ?1 AND status < " + duplicate +
                       ")\n   OR (business_id = ?1 AND status > " + duplicate + " AND status < " +
                       synced + ")\n   OR (business_id = ?1 AND status > " + synced +
                       ")\nORDER BY client_created_at, client_uuid");
}

// Equal creation texts come newest row first, so the order does not depend on the plan.
std::string problem_rows_query_text() {
  return outbox_select("\nFROM outbox\nWHERE business_id = ?1 AND status IN (" +
                       sql_literals({OutboxStatus::conflict, OutboxStatus::failed}) +
                       ")\nORDER BY client_created_at DESC, rowid DESC");
}

// Built once; only a row still in failed status moves, with its attempts reset to 0 and its last
// error cleared.
const std::string& retry_failed_sql() {
  static const std::string sql =
      "UPDATE outbox SET status = " + sql_literal(OutboxStatus::pending) +
      ", attempts = 0, last_error = NULL\n"
      "WHERE business_id = ?1 AND client_uuid = ?2 AND status = " +
      sql_literal(OutboxStatus::failed);
  return sql;
}

// Keyed on client_uuid: a row already there changes only its outcome members, base_version and
// payload, and keeps the business, device, user, kind and creation text it was first written with.
constexpr std::string_view kUpsertOutbox =
    "INSERT INTO outbox\n"
    "(client_uuid, business_id, device_id, user_id, kind, payload, base_version,\n"
    "client_created_at, status, attempts, last_error, server_id, server_version, processed_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)\n"
    "ON CONFLICT(client_uuid) DO UPDATE SET\n"
    "status = excluded.status,\n"
    "attempts = excluded.attempts,\n"
    "last_error = excluded.last_error,\n"
    "server_id = excluded.server_id,\n"
    "server_version = excluded.server_version,\n"
    "processed_at = excluded.processed_at,\n"
    "base_version = excluded.base_version,\n"
    "payload = excluded.payload";

// The rows a query of kOutboxColumns lists (its one parameter ?1 is the business), with their
// payload texts in `payload_texts` (positions match).
Result<std::vector<OutboxEntry>> load_business_rows(Storage& storage, std::string_view sql,
                                                    std::int64_t business_id,
                                                    std::vector<std::string>& payload_texts) {
  // One payload text is appended per row read, so the caller's vector must start empty for
  // positions to match.
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::vector<OutboxEntry>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(c, sql));
        stmt.bind(1, business_id);
        std::vector<OutboxEntry> rows;
        while (ZELKOR_TRY(stmt.step())) {
          rows.push_back(ZELKOR_TRY(read_outbox_entry(stmt, payload_texts.emplace_back())));
        }
        return rows;
      }));
}

}  // namespace

Result<std::vector<OutboxEntry>> load_unaccepted_outbox_entries(Storage& storage,
                                                                std::int64_t business_id) {
  std::vector<std::string> payloads;
  std::vector<OutboxEntry> entries =
      ZELKOR_TRY(load_business_rows(storage, unaccepted_rows_query_text(), business_id, payloads));
  // Parsed outside the store's lock.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The first payload that does not parse fails the whole load with the internal kind, and no
    // rows are returned.
    auto payload = read_json_text(payloads[i]);
    if (!payload) {
      return fail(
          AppError::internal(std::string(kQueuedPayloadInvalidPrefix) + payload.error().payload()));
    }
    entries[i].payload = std::move(*payload);
  }
  return entries;
}

// The same query text the loader uses, given out as it is.
std::string unaccepted_outbox_rows_sql() { return unaccepted_rows_query_text(); }

Result<std::vector<OutboxEntry>> load_problem_outbox_entries(Storage& storage,
                                                             std::int64_t business_id) {
  std::vector<std::string> payloads;
  std::vector<OutboxEntry> entries =
      ZELKOR_TRY(load_business_rows(storage, problem_rows_query_text(), business_id, payloads));
  // Unlike the unaccepted load, a payload that does not parse is left at its default so the row
  // can still be shown.
  for (std::size_t i = 0; i < entries.size() && i < payloads.size(); ++i) {
    if (auto payload = read_json_text(payloads[i])) entries[i].payload = std::move(*payload);
  }
  return entries;
}

// False when no failed row matched (an unknown uuid, another business's row, or a row not in
// failed status); the transaction then ends without commit.
Result<bool> retry_failed_outbox_row(Storage& storage, std::int64_t business_id,
                                     std::string_view client_uuid) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<bool> {
    Transaction tx = ZELKOR_TRY(Transaction::begin(c));
    Statement stmt = ZELKOR_TRY(Statement::prepare(c, retry_failed_sql()));
    stmt.bind(1, business_id).bind(2, client_uuid);
    ZELKOR_TRY_VOID(stmt.run());
    if (c.changes() != 1) return false;  // the guard rolls back; nothing was written
    const std::string uuid(client_uuid);
    // The row's document state is refreshed in the same transaction as its status.
    ZELKOR_TRY_VOID(refresh_document_states_on(c, std::span<const std::string>(&uuid, 1)));
    ZELKOR_TRY_VOID(tx.commit());
    return true;
  }));
}

Result<void> write_outbox_outcomes(Storage& storage, std::span<const OutboxEntry* const> entries,
                                   std::span<const AcceptedMenuVersion> menu_versions) {
  // With no entries nothing is written, menu_versions included.
  if (entries.empty()) return {};
  std::vector<std::string> uuids;
  std::vector<std::string> payloads;
  uuids.reserve(entries.size());
  payloads.reserve(entries.size());
  for (const OutboxEntry* entry : entries) {
    uuids.push_back(entry->client_uuid);
    // Payloads are serialised before the lock; one that cannot be written returns before any row
    // is touched.
    payloads.push_back(ZELKOR_TRY(write_json_text(entry->payload)));
  }

  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    Transaction tx = ZELKOR_TRY(Transaction::begin(c));
    // Prepared once and reset for each row; the uuids and payloads gathered above line up with
    // entries by position.
    Statement stmt = ZELKOR_TRY(Statement::prepare(c, kUpsertOutbox));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const OutboxEntry& r = *entries[i];
      stmt.reset();
      stmt.bind(1, r.client_uuid)
          .bind(2, r.business_id)
          .bind(3, r.device_id)
          .bind(4, r.user_id)
          .bind(5, r.kind)
          .bind(6, payloads[i])
          .bind(7, r.base_version)
          .bind(8, r.client_created_at)
          .bind(9, outbox_status_text(r.status))
          .bind(10, static_cast<std::int64_t>(r.attempts))
          .bind(11, r.last_error)
          .bind(12, r.server_id)
          .bind(13, r.server_version)
          .bind(14, r.processed_at);
      ZELKOR_TRY_VOID(stmt.run());
    }
    // The documents of the written rows follow them in the same transaction, and so do the
    // items whose changes the server accepted: the next change of an item is based on it.
    ZELKOR_TRY_VOID(refresh_document_states_on(c, uuids));
    ZELKOR_TRY_VOID(set_menu_versions_on(c, menu_versions));
    return tx.commit();
  }));
}

}  // namespace zelkor
