/*
 * Reconciles local order documents and the outbox with orders pulled from the server. Each public
 * function borrows the connection through Storage::with_connection and turns its DbResult into a
 * Result with to_result. The writers that touch a document open a Transaction, run their
 * statements, call refresh_document_states_on for that one uuid and then commit, so an early
 * ZELKOR_TRY return leaves the transaction uncommitted. Outbox rows belong to an order through
 * their client_uuid column or the local_uuid member of their JSON payload, and "newest" means
 * highest rowid.
 */
#include "storage/server_order_store.h"

#include <span>

#include "core/pull_pages.h"
#include "storage/connection.h"
#include "storage/document_states.h"
#include "storage/session_store.h"
#include "storage/statement.h"

namespace zelkor {
namespace {

// There is no kind filter, so a document of any kind with this uuid is updated. The total is set
// by a separate statement so that a pull without a total keeps the stored one.
constexpr std::string_view kUpdateDocument =
    "UPDATE local_documents SET payload = ?1, server_id = ?2\n"
    "WHERE business_id = ?3 AND client_uuid = ?4";

constexpr std::string_view kUpdateDocumentTotal =
    "UPDATE local_documents SET total = ?1 WHERE business_id = ?2 AND client_uuid = ?3";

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

// A SELECT without FROM always yields exactly one row; each scalar subquery is NULL when nothing
// matches. The second takes the server_version of the newest accepted outbox row of any kind for
// the order, and rows with an empty version are skipped.
constexpr std::string_view kHeldVersions =
    "SELECT (SELECT version FROM server_orders WHERE business_id = ?1 AND client_uuid = ?2),\n"
    "(SELECT server_version FROM outbox WHERE business_id = ?1\n"
    "AND status IN ('synced','duplicate')\n"
    "AND (client_uuid = ?2 OR json_extract(payload, '$.local_uuid') = ?2)\n"
    "AND server_version IS NOT NULL AND server_version != ''\n"
    "ORDER BY rowid DESC LIMIT 1)";

// Only creations and edits count; a later accepted settle or other kind never replaces their
// payload here.
constexpr std::string_view kAcceptedLines =
    "SELECT kind, payload FROM outbox WHERE business_id = ?1\n"
    "AND status IN ('synced','duplicate') AND kind IN ('order.create','order.update')\n"
    "AND (client_uuid = ?2 OR json_extract(payload, '$.local_uuid') = ?2)\n"
    "ORDER BY rowid DESC LIMIT 1";

// The kind = 'order' condition keeps a non-order document sharing the uuid untouched. Both the
// refused-edit path and the kept-order path write through this statement.
constexpr std::string_view kUpdateOrderLines =
    "UPDATE local_documents SET payload = ?1, total = ?2\n"
    "WHERE business_id = ?3 AND client_uuid = ?4 AND kind = 'order'";

// An order qualifies only while no later order.update of the same order exists, whatever that
// row's status; queueing a newer edit after the refusal drops the order from the result. A payload
// without local_uuid yields NULL, which the caller skips.
constexpr std::string_view kRefusedEdits =
    "SELECT json_extract(o.payload, '$.local_uuid') FROM outbox o\n"
    "WHERE o.business_id = ?1 AND o.kind = 'order.update' AND o.status = 'conflict'\n"
    "AND NOT EXISTS (SELECT 1 FROM outbox n WHERE n.business_id = o.business_id\n"
    "AND n.kind = 'order.update' AND n.rowid > o.rowid\n"
    "AND json_extract(n.payload, '$.local_uuid') = json_extract(o.payload, '$.local_uuid'))";

// Gives one row per failed order.update in rowid order, so an order with two failed edits appears
// twice. Column 2 counts every later pending or failed row of the order, of any kind; column 3
// counts only the settlements among those rows.
constexpr std::string_view kStuckEdits =
    "SELECT json_extract(o.payload, '$.local_uuid'), COALESCE(o.last_error, ''),\n"
    "(SELECT COUNT(*) FROM outbox n WHERE n.business_id = o.business_id\n"
    "AND n.status IN ('pending','failed') AND n.rowid > o.rowid\n"
    "AND json_extract(n.payload, '$.local_uuid') = json_extract(o.payload, '$.local_uuid')),\n"
    "(SELECT COUNT(*) FROM outbox n WHERE n.business_id = o.business_id\n"
    "AND n.status IN ('pending','failed') AND n.rowid > o.rowid AND n.kind = 'order.settle'\n"
    "AND json_extract(n.payload, '$.local_uuid') = json_extract(o.payload, '$.local_uuid'))\n"
    "FROM outbox o WHERE o.business_id = ?1 AND o.kind = 'order.update' AND o.status = 'failed'\n"
    "ORDER BY o.rowid";

// The order's edits of lines from its first failed one on: that one, the others that failed and
// the ones queued after it, which carry its lines on.
constexpr std::string_view kEndEditsFromFailed =
    "UPDATE outbox SET status = 'ended', last_error = ?3\n"
    "WHERE business_id = ?1 AND kind = 'order.update' AND status IN ('pending','failed')\n"
    "AND json_extract(payload, '$.local_uuid') = ?2\n"
    "AND rowid >= (SELECT MIN(rowid) FROM outbox WHERE business_id = ?1\n"
    "AND kind = 'order.update' AND status = 'failed'\n"
    "AND json_extract(payload, '$.local_uuid') = ?2)";

}  // namespace

// A failed edit whose payload has no local_uuid reads as an empty uuid and is left out.
// settle_waiting becomes true for a count of 1 or more.
Result<std::vector<StuckOrderEdit>> stuck_order_edits(Storage& storage, std::int64_t business_id) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::vector<StuckOrderEdit>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(c, kStuckEdits));
        stmt.bind(1, business_id);
        std::vector<StuckOrderEdit> stuck;
        while (ZELKOR_TRY(stmt.step())) {
          StuckOrderEdit edit;
          edit.order_uuid = ZELKOR_TRY(stmt.optional_text(0)).value_or("");
          edit.last_error = ZELKOR_TRY(stmt.text(1));
          edit.waiting = ZELKOR_TRY(stmt.integer(2));
          edit.settle_waiting = ZELKOR_TRY(stmt.integer(3)) > 0;
          if (!edit.order_uuid.empty()) stuck.push_back(std::move(edit));
        }
        return stuck;
      }));
}

// The uuid is copied into a local string so that its address can serve as a one-element span for
// refresh_document_states_on.
Result<std::int64_t> keep_server_order_rows(Storage& storage, const KeptServerOrder& kept) {
  const std::string uuid = kept.client_uuid;
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<std::int64_t> {
    Transaction tx = ZELKOR_TRY(Transaction::begin(c));
    // Edits are ended first because their count decides whether anything else is written. For
    // example, one failed edit followed by two pending ones sets all three to 'ended' and gives 3.
    Statement end = ZELKOR_TRY(Statement::prepare(c, kEndEditsFromFailed));
    end.bind(1, kept.business_id).bind(2, uuid).bind(3, kept.ended_text);
    ZELKOR_TRY_VOID(end.run());
    // changes() must be read straight after this run, before the next statement replaces the
    // count.
    const std::int64_t ended = c.changes();
    if (ended == 0) return std::int64_t{0};  // rolled back: nothing was written
    Statement order = ZELKOR_TRY(Statement::prepare(c, kUpdateOrderLines));
    order.bind(1, kept.payload_text).bind(2, kept.total).bind(3, kept.business_id).bind(4, uuid);
    ZELKOR_TRY_VOID(order.run());
    // The audit row goes into the same transaction, stamped with the caller's created_at, so it
    // exists only if the order rewrite commits.
    ZELKOR_TRY_VOID(insert_audit_row(c, kept.business_id, kept.user_id, kept.audit_event,
                                     kept.audit_payload_text, kept.created_at));
    ZELKOR_TRY_VOID(refresh_document_states_on(c, std::span<const std::string>(&uuid, 1)));
    ZELKOR_TRY_VOID(tx.commit());
    return ended;
  }));
}

// If the order has no accepted creation or edit, the result is an empty optional rather than an
// error.
Result<std::optional<AcceptedOrderLines>> latest_accepted_order_lines(
    Storage& storage, std::int64_t business_id, std::string_view client_uuid) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::optional<AcceptedOrderLines>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(c, kAcceptedLines));
        stmt.bind(1, business_id).bind(2, client_uuid);
        if (!ZELKOR_TRY(stmt.step())) return std::optional<AcceptedOrderLines>{};
        AcceptedOrderLines lines;
        lines.kind = ZELKOR_TRY(stmt.text(0));
        lines.payload = ZELKOR_TRY(stmt.text(1));
        return std::optional<AcceptedOrderLines>(std::move(lines));
      }));
}

// This is the same rewrite as the kept-order path, but it ends no outbox rows and writes no audit
// row. A uuid that matches no order changes zero rows and still commits.
Result<void> write_order_as_server_has_it(Storage& storage, std::int64_t business_id,
                                          std::string_view client_uuid,
                                          std::string_view payload_text, std::int64_t total) {
  const std::string uuid(client_uuid);
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    Transaction tx = ZELKOR_TRY(Transaction::begin(c));
    Statement stmt = ZELKOR_TRY(Statement::prepare(c, kUpdateOrderLines));
    stmt.bind(1, payload_text).bind(2, total).bind(3, business_id).bind(4, uuid);
    ZELKOR_TRY_VOID(stmt.run());
    ZELKOR_TRY_VOID(refresh_document_states_on(c, std::span<const std::string>(&uuid, 1)));
    return tx.commit();
  }));
}

Result<std::vector<std::string>> orders_with_refused_edit(Storage& storage,
                                                          std::int64_t business_id) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::vector<std::string>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(c, kRefusedEdits));
        stmt.bind(1, business_id);
        std::vector<std::string> uuids;
        while (ZELKOR_TRY(stmt.step())) {
          if (auto uuid = ZELKOR_TRY(stmt.optional_text(0))) uuids.push_back(std::move(*uuid));
        }
        return uuids;
      }));
}

// NULL versions become empty strings before newer_version chooses between the two. The no-row
// branch also gives an empty string.
Result<std::string> held_order_version(Storage& storage, std::int64_t business_id,
                                       std::string_view client_uuid) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<std::string> {
    Statement stmt = ZELKOR_TRY(Statement::prepare(c, kHeldVersions));
    stmt.bind(1, business_id).bind(2, client_uuid);
    if (!ZELKOR_TRY(stmt.step())) return std::string();
    std::string pulled = ZELKOR_TRY(stmt.optional_text(0)).value_or("");
    std::string accepted = ZELKOR_TRY(stmt.optional_text(1)).value_or("");
    return newer_version(std::move(pulled), std::move(accepted));
  }));
}

// The document update runs before the optional total update; both run before the state refresh, so
// the refresh sees the new payload.
Result<void> write_pulled_order_document(Storage& storage, std::int64_t business_id,
                                         std::string_view client_uuid,
                                         std::string_view payload_text,
                                         std::optional<std::int64_t> server_id,
                                         std::optional<std::int64_t> total) {
  const std::string uuid(client_uuid);
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    Transaction tx = ZELKOR_TRY(Transaction::begin(c));
    Statement stmt = ZELKOR_TRY(Statement::prepare(c, kUpdateDocument));
    stmt.bind(1, payload_text).bind(2, server_id).bind(3, business_id).bind(4, uuid);
    ZELKOR_TRY_VOID(stmt.run());
    if (total) {
      Statement totals = ZELKOR_TRY(Statement::prepare(c, kUpdateDocumentTotal));
      totals.bind(1, *total).bind(2, business_id).bind(3, uuid);
      ZELKOR_TRY_VOID(totals.run());
    }
    ZELKOR_TRY_VOID(refresh_document_states_on(c, std::span<const std::string>(&uuid, 1)));
    return tx.commit();
  }));
}

// This is a single upsert with no transaction. The conflict target (business_id, client_uuid)
// decides whether the row is created or every other column is overwritten.
Result<void> upsert_server_order(Storage& storage, const ServerOrderRow& row) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    Statement stmt = ZELKOR_TRY(Statement::prepare(c, kUpsertServerOrder));
    stmt.bind(1, row.business_id)
        .bind(2, row.client_uuid)
        .bind(3, row.server_id)
        .bind(4, row.status)
        .bind(5, row.total)
        .bind(6, row.settled)
        .bind(7, row.version)
        .bind(8, row.updated_at);
    return stmt.run();
  }));
}

}  // namespace zelkor
