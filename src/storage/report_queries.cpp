/*
 * Runs the report and backlog queries. Most public functions take the store's lock through
 * with_connection and turn the engine's errors into Result with to_result; the last three run on a
 * connection their caller holds. The SQL texts are built once into function-local statics from the
 * shared vocabulary helpers, so each status list is the same quoted literals everywhere.
 * load_offline_report_rows runs its four reads inside one with_connection call, on one connection.
 */
#include "storage/report_queries.h"

#include <utility>

#include "storage/row_columns.h"
#include "storage/statement.h"
#include "storage/tallies.h"
#include "storage/vocabulary_sql.h"

namespace zelkor {
namespace {

// Every statement passed here has exactly one parameter, ?1 the business; query_count reads its
// single value.
DbResult<std::int64_t> count_with_business(Connection& c, std::string_view sql,
                                           std::int64_t business_id) {
  auto stmt = ZELKOR_TRY(Statement::prepare(c, sql));
  stmt.bind(1, business_id);
  return query_count(stmt);
}

constexpr std::string_view kDayTotalsSql =
    "SELECT kind, total FROM local_documents WHERE business_id = ?1 AND local_date = ?2";
// The columns are those of kLocalDocumentColumns in the same order, as read_local_document
// expects.
constexpr std::string_view kDayDocumentsSql =
    "SELECT client_uuid, business_id, device_id, user_id, kind, local_number,\n"
    "                    payload, total, server_id, state, local_date, created_at\n"
    "             FROM local_documents WHERE business_id = ?1 AND local_date = ?2\n"
    "             ORDER BY created_at DESC";
// The three figures of the offline report come from the running tallies (tallies.h): a few
// rows per business whatever the length of its history. A group whose tallied amount is marked
// past the range (tallies.h) has its rows summed, in two halves that cannot pass the range.
const std::string& document_groups_sql() {
  // Built on the first call only; a function-local static is initialized once even when threads
  // race.
  static const std::string sql = [] {
    const std::string m = magnitude_sql("d.total");
    // A tallied amount is used as it stands only when it is a non-negative integer; for any other
    // value the group's rows in local_documents are summed.
    const std::string exact = "typeof(t.amount) = 'integer' AND t.amount >= 0";
    const std::string rows =
        " FROM local_documents d WHERE d.business_id = t.business_id AND d.kind = t.kind"
        " AND d.state = t.state), 0)";
    // Example: an amount of 5,000,000,000 gives high 1 (>> 32) and low 705,032,704 (& 4294967295,
    // which is 2^32 − 1), and group_amount rebuilds 2^32 + 705,032,704. Each row adds at most 2^31
    // to the high sum and under 2^32 to the low one. COALESCE gives 0 when no row matches, and
    // t.documents > 0 leaves out empty groups.
    return "SELECT t.kind, t.state, t.documents,\n"
           "             CASE WHEN " +
           exact + " THEN t.amount >> 32 ELSE COALESCE((SELECT SUM(" + m + " >> 32)" + rows +
           " END,\n"
           "             CASE WHEN " +
           exact + " THEN t.amount & 4294967295 ELSE COALESCE((SELECT SUM(" + m + " & 4294967295)" +
           rows +
           " END\n"
           "             FROM document_tallies t WHERE t.business_id = ?1 AND t.documents > 0\n"
           "             ORDER BY t.kind, t.state";
  }();
  return sql;
}
// Counts menu.price and menu.toggle operations of every status from the tallies.
constexpr std::string_view kMenuChangesSql =
    "SELECT COALESCE(SUM(operations), 0) FROM outbox_tallies\n"
    "             WHERE business_id = ?1 AND kind IN ('menu.price','menu.toggle')";
// The business's (?1) conflicts that still stand (conflict_resolved_sql).
const std::string& open_conflicts_sql() {
  // The alias c is the table that conflict_resolved_sql refers to.
  static const std::string sql =
      "SELECT COUNT(*) FROM outbox AS c WHERE c.business_id = ?1 AND c.status = " +
      sql_literal(OutboxStatus::conflict) + " AND NOT " + conflict_resolved_sql("c");
  return sql;
}

// The statuses of every operation that still needs something: unsent, or in conflict.
std::string open_statuses_sql() {
  // The accepted statuses are left out; conflict is kept.
  return sql_literals(
      {OutboxStatus::pending, OutboxStatus::sending, OutboxStatus::failed, OutboxStatus::conflict});
}

// The menu changes of kMenuChangesSql not yet taken that may still be sent (kUnsentStatuses): a
// change in conflict waits for no send and is not in the queue (the sync issues list it).
const std::string& open_menu_changes_sql() {
  // The base text has no trailing clause, so the AND appended here narrows it to the unsent
  // statuses.
  static const std::string sql = std::string(kMenuChangesSql) + "\n               AND status IN (" +
                                 sql_literals(kUnsentStatuses) + ")";
  return sql;
}

// The unsent operations of a business, from the tallies, and its open conflicts: the conflicting
// rows (few, through the status index) that no later change of their record resolved.
const std::string& tallied_backlog_sql() {
  // The FILTER sum and the conflict subquery share one row; the subquery's ?1 is the same business
  // parameter. COALESCE gives 0 when the business has no tally rows.
  static const std::string sql = "SELECT COALESCE(SUM(operations) FILTER (WHERE status IN (" +
                                 sql_literals(kUnsentStatuses) +
                                 ")), 0),\n"
                                 "             (" +
                                 open_conflicts_sql() +
                                 ")\n"
                                 "             FROM outbox_tallies WHERE business_id = ?1";
  return sql;
}

DbResult<std::vector<DocumentGroup>> document_groups(Connection& c, std::int64_t business_id) {
  Statement stmt = ZELKOR_TRY(Statement::prepare(c, document_groups_sql()));
  stmt.bind(1, business_id);
  std::vector<DocumentGroup> groups;
  while (ZELKOR_TRY(stmt.step())) {
    DocumentGroup group;
    // An unknown kind text gives no kind, and the state is read by outbox_status_from_text.
    group.kind = document_kind_from_text(ZELKOR_TRY(stmt.text(0)));
    group.state = outbox_status_from_text(ZELKOR_TRY(stmt.text(1)));
    group.count = ZELKOR_TRY(stmt.integer(2));
    group.amount_high = ZELKOR_TRY(stmt.integer(3));
    group.amount_low = ZELKOR_TRY(stmt.integer(4));
    groups.push_back(group);
  }
  return groups;
}

}  // namespace

Result<std::vector<DocumentTotal>> load_day_document_totals(Storage& storage,
                                                            std::int64_t business_id,
                                                            std::string_view local_date) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::vector<DocumentTotal>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(c, kDayTotalsSql));
        stmt.bind(1, business_id).bind(2, local_date);
        std::vector<DocumentTotal> totals;
        // No ORDER BY, so the rows come in whatever order the engine returns them.
        while (ZELKOR_TRY(stmt.step())) {
          const std::optional<DocumentKind> kind =
              document_kind_from_text(ZELKOR_TRY(stmt.text(0)));
          totals.push_back(DocumentTotal{kind, ZELKOR_TRY(stmt.integer(1))});
        }
        return totals;
      }));
}

Result<std::vector<LocalDocument>> load_day_documents(Storage& storage, std::int64_t business_id,
                                                      std::string_view local_date) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::vector<LocalDocument>> {
        Statement stmt = ZELKOR_TRY(Statement::prepare(c, kDayDocumentsSql));
        stmt.bind(1, business_id).bind(2, local_date);
        std::vector<LocalDocument> documents;
        while (ZELKOR_TRY(stmt.step())) documents.push_back(ZELKOR_TRY(read_local_document(stmt)));
        return documents;
      }));
}

Result<std::vector<ChargedOrder>> load_charged_orders(Storage& storage, std::int64_t business_id) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::vector<ChargedOrder>> {
        // IS 'true' yields 0 rather than NULL when a field is absent, so integer() always reads 0
        // or 1. Only orders with valid JSON and an integer charged_total are read.
        Statement stmt = ZELKOR_TRY(Statement::prepare(
            c,
            "SELECT json_extract(payload, '$.charged_total'), total,\n"
            "json_type(payload, '$.paid_at_server') IS 'true',\n"
            "json_type(payload, '$.server_unpaid') IS 'true'\n"
            "AND json_type(payload, '$.settled') IS NOT 'true' FROM local_documents\n"
            "WHERE business_id = ?1 AND kind = 'order' AND json_valid(payload)\n"
            "AND json_type(payload, '$.charged_total') = 'integer'"));
        stmt.bind(1, business_id);
        std::vector<ChargedOrder> orders;
        while (ZELKOR_TRY(stmt.step())) {
          ChargedOrder order;
          order.charged = ZELKOR_TRY(stmt.integer(0));
          order.total = ZELKOR_TRY(stmt.integer(1));
          order.paid_at_server = ZELKOR_TRY(stmt.integer(2)) != 0;
          order.server_unpaid = ZELKOR_TRY(stmt.integer(3)) != 0;
          orders.push_back(order);
        }
        return orders;
      }));
}

Result<OfflineReportRows> load_offline_report_rows(Storage& storage, std::int64_t business_id) {
  // All four reads share one locked connection, so they see the same state of the store.
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<OfflineReportRows> {
    OfflineReportRows rows;
    rows.groups = ZELKOR_TRY(document_groups(c, business_id));
    rows.menu_changes = ZELKOR_TRY(count_with_business(c, kMenuChangesSql, business_id));
    rows.open_menu_changes =
        ZELKOR_TRY(count_with_business(c, open_menu_changes_sql(), business_id));
    rows.audits = ZELKOR_TRY(recent_audit_events(c, business_id));
    return rows;
  }));
}

Result<BacklogCounts> outbox_backlog_counts(Storage& storage, std::int64_t business_id) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<BacklogCounts> {
    // Counted on the outbox rows themselves, unlike tallied_backlog_counts.
    static const std::string unsent_sql =
        "SELECT COUNT(*) FROM outbox WHERE business_id = ?1 AND status IN (" +
        sql_literals(kUnsentStatuses) + ")";
    auto unsent = ZELKOR_TRY(count_with_business(c, unsent_sql, business_id));
    auto conflicts = ZELKOR_TRY(count_with_business(c, open_conflicts_sql(), business_id));
    return BacklogCounts{unsent, conflicts};
  }));
}

Result<BacklogCounts> tallied_backlog_counts(Storage& storage, std::int64_t business_id) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<BacklogCounts> {
    auto stmt = ZELKOR_TRY(Statement::prepare(c, tallied_backlog_sql()));
    stmt.bind(1, business_id);
    // An aggregate without GROUP BY yields one row; a missing row gives zero counts.
    if (!ZELKOR_TRY(stmt.step())) return BacklogCounts{};
    return BacklogCounts{ZELKOR_TRY(stmt.integer(0)), ZELKOR_TRY(stmt.integer(1))};
  }));
}

DbResult<std::int64_t> count_local_documents(Connection& conn) {
  // No business filter: every business in the copy is counted.
  auto stmt = ZELKOR_TRY(Statement::prepare(conn, "SELECT COUNT(*) FROM local_documents"));
  return query_count(stmt);
}

DbResult<std::int64_t> count_open_outbox(Connection& conn) {
  // The text has no parameter, so nothing is bound.
  static const std::string sql =
      "SELECT COUNT(*) FROM outbox WHERE status IN (" + open_statuses_sql() + ")";
  auto stmt = ZELKOR_TRY(Statement::prepare(conn, sql));
  return query_count(stmt);
}

DbResult<std::vector<AuditRecord>> recent_audit_events(Connection& conn, std::int64_t business_id) {
  // The id is an AUTOINCREMENT key, so descending id lists the latest inserted events first.
  Statement stmt =
      ZELKOR_TRY(Statement::prepare(conn,
                                    "SELECT event, payload, created_at FROM audit "
                                    "WHERE business_id = ?1 ORDER BY id DESC LIMIT 20"));
  stmt.bind(1, business_id);
  std::vector<AuditRecord> out;
  while (ZELKOR_TRY(stmt.step())) {
    auto event = ZELKOR_TRY(stmt.text(0));
    auto payload = ZELKOR_TRY(stmt.text(1));
    auto created = ZELKOR_TRY(stmt.text(2));
    out.push_back(AuditRecord{std::move(event), std::move(payload), std::move(created)});
  }
  return out;
}

}  // namespace zelkor
