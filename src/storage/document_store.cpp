#include "storage/document_store.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/document_kind.h"
#include "core/document_state.h"
#include "core/json_text.h"
#include "core/operation_catalog.h"
#include "storage/row_columns.h"
#include "storage/session_store.h"
#include "storage/storage_texts.h"
#include "storage/tallies.h"
#include "storage/vocabulary_sql.h"

namespace zelkor {
namespace {

std::string_view local_number_prefix(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::invoice:
      return "INV";
    case DocumentKind::expense:
      return "EXP";
    case DocumentKind::order:
    case DocumentKind::other:
      break;
  }
  return "ORD";
}

// A queued operation, pending and never tried: ?1 to ?5 its owner columns, ?6 its payload,
// ?7 its base version, ?8 its creation time.
const std::string& insert_outbox_sql() {
  static const std::string sql =
      "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
      "base_version, client_created_at, status, attempts, last_error, server_id, server_version, "
      "processed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, " +
      sql_literal(OutboxStatus::pending) + ", 0, NULL, NULL, NULL, NULL)";
  return sql;
}

// A new document, pending and not yet known to the server: ?1 to ?5 its owner columns, ?6 its
// local number, ?7 its payload, ?8 its total, ?9 its local date, ?10 its creation time.
const std::string& insert_document_sql() {
  static const std::string sql =
      "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
      "local_number, payload, total, server_id, server_version, state, local_date, "
      "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, NULL, " +
      sql_literal(DocumentState::pending) + ", ?9, ?10)";
  return sql;
}

// Reads a row's columns left to right into fields, keeping the first column error.
class ColumnReader {
 public:
  explicit ColumnReader(const Statement& s) : s_(s) {}
  ColumnReader& text(std::string& out) { return take(s_.text(next_++), out); }
  ColumnReader& integer(std::int64_t& out) { return take(s_.integer(next_++), out); }
  ColumnReader& u32(std::uint32_t& out) { return take(s_.u32(next_++), out); }
  // A stored kind text: a kind the register writes, else other keeping the text.
  ColumnReader& kind(LocalDocument& out) {
    std::string text;
    take(s_.text(next_++), text);
    set_stored_kind(out, text);
    return *this;
  }
  // A stored document state text; one outside the four states reads as pending.
  ColumnReader& state(DocumentState& out) {
    std::string text;
    take(s_.text(next_++), text);
    out = document_state_from_text(text).value_or(DocumentState::pending);
    return *this;
  }
  // A stored status text, read by its exact bytes (outbox_status_from_text).
  ColumnReader& status(OutboxStatus& out) {
    std::string text;
    take(s_.text(next_++), text);
    out = outbox_status_from_text(text);
    return *this;
  }
  ColumnReader& optional_text(std::optional<std::string>& out) {
    return take(s_.optional_text(next_++), out);
  }
  ColumnReader& optional_integer(std::optional<std::int64_t>& out) {
    return take(s_.optional_integer(next_++), out);
  }
  DbResult<void> finish() {
    if (error_) return fail(std::move(*error_));
    return {};
  }

 private:
  template <class T>
  ColumnReader& take(DbResult<T> value, T& out) {
    if (error_) return *this;
    if (!value) {
      error_ = std::move(value.error());
    } else {
      out = std::move(*value);
    }
    return *this;
  }

  const Statement& s_;
  int next_ = 0;
  std::optional<DbError> error_;
};

// The four leading columns an outbox row and a document share, who made it and where; the
// fifth, what it is, follows.
template <class Row>
void read_owner_columns(ColumnReader& row, Row& out) {
  row.text(out.client_uuid).integer(out.business_id).text(out.device_id).integer(out.user_id);
}

// The same four columns and the kind text as the parameters ?1 to ?5 of an insert.
template <class Row>
void bind_owner_columns(Statement& stmt, const Row& row, std::string_view kind) {
  stmt.bind(1, row.client_uuid)
      .bind(2, row.business_id)
      .bind(3, row.device_id)
      .bind(4, row.user_id)
      .bind(5, kind);
}

// A local order's new payload (?1) and total (?2), the order set pending; ?3 the business,
// ?4 the order.
const std::string& order_edit_sql() {
  static const std::string sql =
      "UPDATE local_documents SET payload = ?1, total = ?2, state = " +
      sql_literal(DocumentState::pending) +
      " WHERE business_id = ?3 AND client_uuid = ?4 AND kind = " + sql_literal(DocumentKind::order);
  return sql;
}

}  // namespace

DbResult<OutboxEntry> read_outbox_entry(const Statement& s, std::string& payload_text) {
  OutboxEntry r;
  ColumnReader row(s);
  read_owner_columns(row, r);
  row.text(r.kind)
      .text(payload_text)
      .optional_text(r.base_version)
      .text(r.client_created_at)
      .status(r.status)
      .u32(r.attempts)
      .optional_text(r.last_error)
      .optional_integer(r.server_id)
      .optional_text(r.server_version)
      .optional_text(r.processed_at);
  ZELKOR_TRY_VOID(row.finish());
  return r;
}

DbResult<LocalDocument> read_local_document(const Statement& s) {
  LocalDocument d;
  ColumnReader row(s);
  read_owner_columns(row, d);
  row.kind(d)
      .text(d.local_number)
      .text(d.payload)
      .integer(d.total)
      .optional_integer(d.server_id)
      .state(d.state)
      .text(d.local_date)
      .text(d.created_at);
  ZELKOR_TRY_VOID(row.finish());
  return d;
}

DbResult<void> insert_outbox_row(Connection& conn, const OutboxEntry& r,
                                 std::string_view payload_text) {
  auto stmt = ZELKOR_TRY(Statement::prepare(conn, insert_outbox_sql()));
  bind_owner_columns(stmt, r, r.kind);
  stmt.bind(6, payload_text).bind(7, r.base_version).bind(8, r.client_created_at);
  return stmt.run();
}

Result<void> insert_document_with_outbox(Storage& storage, const LocalDocument& d,
                                         std::optional<DocumentAudit> audit) {
  ZELKOR_TRY_VOID(storage.check_writable());
  const std::string now = audit ? storage.now_text() : std::string();
  std::optional<DbError> audit_error;
  auto written = storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    auto doc = ZELKOR_TRY(Statement::prepare(c, insert_document_sql()));
    bind_owner_columns(doc, d, stored_kind_text(d));
    doc.bind(6, d.local_number)
        .bind(7, d.payload)
        .bind(8, d.total)
        .bind(9, d.local_date)
        .bind(10, d.created_at);
    ZELKOR_TRY_VOID(doc.run());

    OutboxEntry op;
    op.client_uuid = d.client_uuid;
    op.business_id = d.business_id;
    op.device_id = d.device_id;
    op.user_id = d.user_id;
    op.kind = std::string(operation_name(creating_operation(d.kind)));
    op.base_version = d.base_version;
    op.client_created_at = d.created_at;
    ZELKOR_TRY_VOID(insert_outbox_row(c, op, d.payload));
    if (audit) {
      // A refused audit statement undoes only itself; the document is committed without it.
      auto audited =
          insert_audit_row(c, d.business_id, d.user_id, audit->event, audit->payload_text, now);
      if (!audited) audit_error = std::move(audited.error());
    }
    return tx.commit();
  });
  ZELKOR_TRY_VOID(to_result(std::move(written)));
  if (audit_error) return fail(db_error_to_app_error(std::move(*audit_error)));
  return {};
}

Result<void> update_order_with_outbox(Storage& storage, std::int64_t business_id,
                                      std::string_view client_uuid, std::string_view payload,
                                      std::int64_t total, const OutboxEntry& operation) {
  ZELKOR_TRY_VOID(storage.check_writable());
  const std::string operation_payload = ZELKOR_TRY(write_json_text(operation.payload));
  bool not_found = false;
  auto result = storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    auto update = ZELKOR_TRY(Statement::prepare(c, order_edit_sql()));
    update.bind(1, payload).bind(2, total).bind(3, business_id).bind(4, client_uuid);
    ZELKOR_TRY_VOID(update.run());
    if (c.changes() != 1) {
      not_found = true;
      return {};  // the guard rolls back
    }
    ZELKOR_TRY_VOID(insert_outbox_row(c, operation, operation_payload));
    return tx.commit();
  });
  ZELKOR_TRY_VOID(to_result(std::move(result)));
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
        Statement stmt = ZELKOR_TRY(Statement::prepare(c, sql));
        stmt.bind(1, business_id).bind(2, client_uuid);
        if (!ZELKOR_TRY(stmt.step())) return std::optional<LocalDocument>{};
        LocalDocument doc = ZELKOR_TRY(read_local_document(stmt));
        return std::optional<LocalDocument>(std::move(doc));
      }));
}

std::string format_local_number(std::string_view kind, std::string_view device_id,
                                std::int64_t sequence) {
  // A kind text the register does not write is numbered as an order.
  const std::string_view prefix =
      local_number_prefix(document_kind_from_text(kind).value_or(DocumentKind::order));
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
                                      std::string_view device_id, DocumentKind kind) {
  return next_local_number(storage, business_id, device_id, document_kind_text(kind));
}

Result<std::string> next_local_number(Storage& storage, std::int64_t business_id,
                                      std::string_view device_id, std::string_view kind) {
  const std::int64_t count = ZELKOR_TRY(to_result(storage.with_connection(
      [&](Connection& c) { return tallied_document_count(c, business_id, kind); })));
  return format_local_number(kind, device_id, count + 1);
}

Result<std::int64_t> daily_offline_amount(Storage& storage, std::int64_t business_id,
                                          std::string_view local_date) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<std::int64_t> {
    // Summed so that it never fails: a day whose totals passed the signed range (kept so by an
    // older register) reads as the top of the range, and every further amount is refused as
    // past the limit instead of failing the store.
    static const std::string sql = saturated_magnitude_sum_sql(
        "total",
        "FROM local_documents WHERE business_id = ?1 AND local_date = ?2 AND kind IN (" +
            sql_literals({DocumentKind::invoice, DocumentKind::order, DocumentKind::expense}) +
            ")");
    auto stmt = ZELKOR_TRY(Statement::prepare(c, sql));
    stmt.bind(1, business_id).bind(2, local_date);
    return query_count(stmt);
  }));
}

std::string outbox_select(std::string_view rest) {
  std::string sql = "SELECT ";
  sql += kOutboxColumns;
  sql += rest;
  return sql;
}

// The two per-document lookups below keep the status index out of the plan ("+" on the
// column): it would walk every accepted operation of the business, while the key and the
// local_uuid index find the document's few operations directly.
Result<std::int64_t> count_unsent_for_document(Storage& storage, std::int64_t business_id,
                                               std::string_view client_uuid) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<std::int64_t> {
    // A conflict a later accepted change resolved no longer holds the document back.
    static const std::string sql =
        "SELECT COUNT(*) FROM outbox AS o WHERE +o.business_id = ?1 AND +o.status IN (" +
        sql_literals({OutboxStatus::pending, OutboxStatus::sending, OutboxStatus::failed,
                      OutboxStatus::conflict}) +
        ") AND (o.client_uuid = ?2 OR json_extract(o.payload, '$.local_uuid') = ?2) AND NOT (" +
        "o.status = " + sql_literal(OutboxStatus::conflict) + " AND " + conflict_resolved_sql("o") +
        ")";
    auto stmt = ZELKOR_TRY(Statement::prepare(c, sql));
    stmt.bind(1, business_id).bind(2, client_uuid);
    return query_count(stmt);
  }));
}

Result<std::optional<std::string>> latest_server_version(Storage& storage, std::int64_t business_id,
                                                         std::string_view client_uuid) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::optional<std::string>> {
        static const std::string sql =
            "SELECT server_version FROM outbox WHERE +business_id = ?1 AND +status IN (" +
            sql_literals({OutboxStatus::synced, OutboxStatus::duplicate}) +
            ") AND (client_uuid = ?2 OR json_extract(payload, '$.local_uuid') = ?2) "
            "AND server_version IS NOT NULL AND server_version != '' "
            "ORDER BY rowid DESC LIMIT 1";
        Statement stmt = ZELKOR_TRY(Statement::prepare(c, sql));
        stmt.bind(1, business_id).bind(2, client_uuid);
        if (!ZELKOR_TRY(stmt.step())) return std::optional<std::string>{};
        std::string v = ZELKOR_TRY(stmt.text(0));
        return std::optional<std::string>(std::move(v));
      }));
}

}  // namespace zelkor
