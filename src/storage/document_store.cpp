#include "storage/document_store.h"

#include <string>

#include "storage/storage_texts.h"

namespace zelkor {
namespace {

constexpr std::string_view kInsertOutbox =
    "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
    "base_version, client_created_at, status, attempts, last_error, server_id, server_version, "
    "processed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'pending', 0, NULL, NULL, NULL, NULL)";

// Every operation of one document: its creating row, and later rows naming it in "local_uuid".
// The states are derived in one pass over the outbox; documents whose values would not change
// are not rewritten.
constexpr std::string_view kRefreshDocumentStates = R"sql(
WITH links(doc, status, creating_server_id) AS (
  SELECT client_uuid, status, server_id FROM outbox
  UNION ALL
  SELECT CAST(json_extract(payload, '$.local_uuid') AS TEXT), status, NULL FROM outbox
   WHERE json_extract(payload, '$.local_uuid') IS NOT NULL
),
derived(doc, new_state, new_server_id) AS (
  SELECT doc,
         CASE WHEN MAX(status = 'conflict') THEN 'conflict'
              WHEN MAX(status = 'failed') THEN 'failed'
              WHEN MAX(status IN ('pending', 'sending')) THEN 'pending'
              WHEN MAX(status IN ('synced', 'duplicate')) THEN 'synced'
         END,
         MAX(creating_server_id)
    FROM links GROUP BY doc
)
UPDATE local_documents
   SET state = COALESCE(derived.new_state, local_documents.state),
       server_id = COALESCE(derived.new_server_id, local_documents.server_id)
  FROM derived
 WHERE local_documents.client_uuid = derived.doc
   AND (local_documents.state IS NOT COALESCE(derived.new_state, local_documents.state)
        OR local_documents.server_id IS NOT
           COALESCE(derived.new_server_id, local_documents.server_id))
)sql";

}  // namespace

DbResult<OutboxRecord> read_outbox_record(const Statement& s) {
  OutboxRecord r;
  auto client_uuid = s.text(0);
  if (!client_uuid) return fail(std::move(client_uuid.error()));
  auto business_id = s.integer(1);
  if (!business_id) return fail(std::move(business_id.error()));
  auto device_id = s.text(2);
  if (!device_id) return fail(std::move(device_id.error()));
  auto user_id = s.integer(3);
  if (!user_id) return fail(std::move(user_id.error()));
  auto kind = s.text(4);
  if (!kind) return fail(std::move(kind.error()));
  auto payload = s.text(5);
  if (!payload) return fail(std::move(payload.error()));
  auto base_version = s.optional_text(6);
  if (!base_version) return fail(std::move(base_version.error()));
  auto created = s.text(7);
  if (!created) return fail(std::move(created.error()));
  auto status = s.text(8);
  if (!status) return fail(std::move(status.error()));
  auto attempts = s.u32(9);
  if (!attempts) return fail(std::move(attempts.error()));
  auto last_error = s.optional_text(10);
  if (!last_error) return fail(std::move(last_error.error()));
  auto server_id = s.optional_integer(11);
  if (!server_id) return fail(std::move(server_id.error()));
  auto server_version = s.optional_text(12);
  if (!server_version) return fail(std::move(server_version.error()));
  auto processed_at = s.optional_text(13);
  if (!processed_at) return fail(std::move(processed_at.error()));
  r.client_uuid = std::move(*client_uuid);
  r.business_id = *business_id;
  r.device_id = std::move(*device_id);
  r.user_id = *user_id;
  r.kind = std::move(*kind);
  r.payload = std::move(*payload);
  r.base_version = std::move(*base_version);
  r.client_created_at = std::move(*created);
  r.status = std::move(*status);
  r.attempts = *attempts;
  r.last_error = std::move(*last_error);
  r.server_id = *server_id;
  r.server_version = std::move(*server_version);
  r.processed_at = std::move(*processed_at);
  return r;
}

DbResult<LocalDocument> read_local_document(const Statement& s) {
  LocalDocument d;
  auto client_uuid = s.text(0);
  if (!client_uuid) return fail(std::move(client_uuid.error()));
  auto business_id = s.integer(1);
  if (!business_id) return fail(std::move(business_id.error()));
  auto device_id = s.text(2);
  if (!device_id) return fail(std::move(device_id.error()));
  auto user_id = s.integer(3);
  if (!user_id) return fail(std::move(user_id.error()));
  auto kind = s.text(4);
  if (!kind) return fail(std::move(kind.error()));
  auto local_number = s.text(5);
  if (!local_number) return fail(std::move(local_number.error()));
  auto payload = s.text(6);
  if (!payload) return fail(std::move(payload.error()));
  auto total = s.integer(7);
  if (!total) return fail(std::move(total.error()));
  auto server_id = s.optional_integer(8);
  if (!server_id) return fail(std::move(server_id.error()));
  auto state = s.text(9);
  if (!state) return fail(std::move(state.error()));
  auto local_date = s.text(10);
  if (!local_date) return fail(std::move(local_date.error()));
  auto created_at = s.text(11);
  if (!created_at) return fail(std::move(created_at.error()));
  d.client_uuid = std::move(*client_uuid);
  d.business_id = *business_id;
  d.device_id = std::move(*device_id);
  d.user_id = *user_id;
  d.kind = std::move(*kind);
  d.local_number = std::move(*local_number);
  d.payload = std::move(*payload);
  d.total = *total;
  d.server_id = *server_id;
  d.state = std::move(*state);
  d.local_date = std::move(*local_date);
  d.created_at = std::move(*created_at);
  return d;
}

DbResult<void> insert_outbox_row(Connection& conn, const OutboxRecord& r) {
  auto stmt = Statement::prepare(conn, kInsertOutbox);
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, r.client_uuid)
      .bind(2, r.business_id)
      .bind(3, r.device_id)
      .bind(4, r.user_id)
      .bind(5, r.kind)
      .bind(6, r.payload)
      .bind(7, r.base_version)
      .bind(8, r.client_created_at);
  return stmt->run();
}

std::string_view creating_operation_kind(std::string_view document_kind) {
  if (document_kind == "order") return "order.create";
  if (document_kind == "expense") return "expense.create";
  return "invoice.create";
}

Result<void> insert_document_with_outbox(Storage& storage, const LocalDocument& d) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = Transaction::begin(c);
    if (!tx) return fail(std::move(tx.error()));
    auto doc = Statement::prepare(
        c,
        "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
        "local_number, payload, total, server_id, server_version, state, local_date, "
        "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, NULL, 'pending', ?9, ?10)");
    if (!doc) return fail(std::move(doc.error()));
    doc->bind(1, d.client_uuid)
        .bind(2, d.business_id)
        .bind(3, d.device_id)
        .bind(4, d.user_id)
        .bind(5, d.kind)
        .bind(6, d.local_number)
        .bind(7, d.payload)
        .bind(8, d.total)
        .bind(9, d.local_date)
        .bind(10, d.created_at);
    if (auto r = doc->run(); !r) return r;

    OutboxRecord op;
    op.client_uuid = d.client_uuid;
    op.business_id = d.business_id;
    op.device_id = d.device_id;
    op.user_id = d.user_id;
    op.kind = std::string(creating_operation_kind(d.kind));
    op.payload = d.payload;
    op.base_version = d.base_version;
    op.client_created_at = d.created_at;
    if (auto r = insert_outbox_row(c, op); !r) return r;
    return tx->commit();
  }));
}

Result<void> update_order_with_outbox(Storage& storage, std::int64_t business_id,
                                      std::string_view client_uuid, std::string_view payload,
                                      std::int64_t total, const OutboxRecord& operation) {
  bool not_found = false;
  auto result = storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = Transaction::begin(c);
    if (!tx) return fail(std::move(tx.error()));
    auto update = Statement::prepare(c,
                                     "UPDATE local_documents SET payload = ?1, total = ?2, "
                                     "state = 'pending' WHERE business_id = ?3 AND "
                                     "client_uuid = ?4 AND kind = 'order'");
    if (!update) return fail(std::move(update.error()));
    update->bind(1, payload).bind(2, total).bind(3, business_id).bind(4, client_uuid);
    if (auto r = update->run(); !r) return r;
    if (c.changes() != 1) {
      not_found = true;
      return {};  // the guard rolls back
    }
    if (auto r = insert_outbox_row(c, operation); !r) return r;
    return tx->commit();
  });
  if (!result) return fail(db_error_to_app_error(std::move(result.error())));
  if (not_found) return fail(AppError::validation(std::string(kLocalOrderNotFoundText)));
  return {};
}

Result<std::optional<LocalDocument>> load_local_document(Storage& storage, std::int64_t business_id,
                                                         std::string_view client_uuid) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::optional<LocalDocument>> {
        std::string sql = "SELECT ";
        sql += kLocalDocumentColumns;
        sql += " FROM local_documents WHERE business_id = ?1 AND client_uuid = ?2";
        auto stmt = Statement::prepare(c, sql);
        if (!stmt) return fail(std::move(stmt.error()));
        stmt->bind(1, business_id).bind(2, client_uuid);
        auto row = stmt->step();
        if (!row) return fail(std::move(row.error()));
        if (!*row) return std::optional<LocalDocument>{};
        auto doc = read_local_document(*stmt);
        if (!doc) return fail(std::move(doc.error()));
        return std::optional<LocalDocument>(std::move(*doc));
      }));
}

std::string format_local_number(std::string_view kind, std::string_view device_id,
                                std::int64_t sequence) {
  const std::string_view prefix = kind == "invoice" ? "INV" : kind == "expense" ? "EXP" : "ORD";
  const std::string_view segment = device_id.substr(0, device_id.find('-'));
  std::string digits = std::to_string(sequence);
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
  std::string out(prefix);
  out += '-';
  out += segment;
  out += '-';
  out += digits;
  return out;
}

Result<std::string> next_local_number(Storage& storage, std::int64_t business_id,
                                      std::string_view device_id, std::string_view kind) {
  auto count = to_result(storage.with_connection([&](Connection& c) -> DbResult<std::int64_t> {
    auto stmt = Statement::prepare(
        c, "SELECT COUNT(*) FROM local_documents WHERE business_id = ?1 AND kind = ?2");
    if (!stmt) return fail(std::move(stmt.error()));
    stmt->bind(1, business_id).bind(2, kind);
    return query_count(*stmt);
  }));
  if (!count) return fail(std::move(count.error()));
  return format_local_number(kind, device_id, *count + 1);
}

Result<std::int64_t> daily_offline_amount(Storage& storage, std::int64_t business_id,
                                          std::string_view local_date) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<std::int64_t> {
    auto stmt = Statement::prepare(c,
                                   "SELECT COALESCE(SUM(ABS(total)), 0) FROM local_documents "
                                   "WHERE business_id = ?1 AND local_date = ?2 "
                                   "AND kind IN ('invoice','order','expense')");
    if (!stmt) return fail(std::move(stmt.error()));
    stmt->bind(1, business_id).bind(2, local_date);
    return query_count(*stmt);
  }));
}

Result<void> refresh_document_states(Storage& storage) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = Transaction::begin(c);
    if (!tx) return fail(std::move(tx.error()));
    auto stmt = Statement::prepare(c, kRefreshDocumentStates);
    if (!stmt) return fail(std::move(stmt.error()));
    if (auto r = stmt->run(); !r) return r;
    return tx->commit();
  }));
}

// The two per-document lookups below keep the status index out of the plan ("+" on the
// column): it would walk every accepted operation of the business, while the key and the
// local_uuid index find the document's few operations directly.
Result<std::int64_t> count_unsent_for_document(Storage& storage, std::int64_t business_id,
                                               std::string_view client_uuid) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<std::int64_t> {
    auto stmt =
        Statement::prepare(c,
                           "SELECT COUNT(*) FROM outbox WHERE +business_id = ?1 "
                           "AND +status IN ('pending','sending','failed','conflict') "
                           "AND (client_uuid = ?2 OR json_extract(payload, '$.local_uuid') = ?2)");
    if (!stmt) return fail(std::move(stmt.error()));
    stmt->bind(1, business_id).bind(2, client_uuid);
    return query_count(*stmt);
  }));
}

Result<std::optional<std::string>> latest_server_version(Storage& storage, std::int64_t business_id,
                                                         std::string_view client_uuid) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::optional<std::string>> {
        auto stmt = Statement::prepare(
            c,
            "SELECT server_version FROM outbox WHERE +business_id = ?1 "
            "AND +status IN ('synced','duplicate') "
            "AND (client_uuid = ?2 OR json_extract(payload, '$.local_uuid') = ?2) "
            "AND server_version IS NOT NULL AND server_version != '' "
            "ORDER BY rowid DESC LIMIT 1");
        if (!stmt) return fail(std::move(stmt.error()));
        stmt->bind(1, business_id).bind(2, client_uuid);
        auto row = stmt->step();
        if (!row) return fail(std::move(row.error()));
        if (!*row) return std::optional<std::string>{};
        auto v = stmt->text(0);
        if (!v) return fail(std::move(v.error()));
        return std::optional<std::string>(std::move(*v));
      }));
}

}  // namespace zelkor
