#include "storage/report_queries.h"

#include "storage/statement.h"

namespace zelkor {
namespace {

DbResult<std::int64_t> count_with_business(Connection& c, std::string_view sql,
                                           std::int64_t business_id) {
  auto stmt = Statement::prepare(c, sql);
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, business_id);
  return query_count(*stmt);
}

}  // namespace

Result<BacklogCounts> outbox_backlog_counts(Storage& storage, std::int64_t business_id) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<BacklogCounts> {
    auto unsent = count_with_business(c,
                                      "SELECT COUNT(*) FROM outbox WHERE business_id = ?1 "
                                      "AND status IN ('pending','sending','failed')",
                                      business_id);
    if (!unsent) return fail(std::move(unsent.error()));
    auto conflicts = count_with_business(
        c, "SELECT COUNT(*) FROM outbox WHERE business_id = ?1 AND status = 'conflict'",
        business_id);
    if (!conflicts) return fail(std::move(conflicts.error()));
    return BacklogCounts{*unsent, *conflicts};
  }));
}

DbResult<std::int64_t> count_local_documents(Connection& conn) {
  auto stmt = Statement::prepare(conn, "SELECT COUNT(*) FROM local_documents");
  if (!stmt) return fail(std::move(stmt.error()));
  return query_count(*stmt);
}

DbResult<std::int64_t> count_open_outbox(Connection& conn) {
  auto stmt = Statement::prepare(
      conn,
      "SELECT COUNT(*) FROM outbox WHERE status IN ('pending','sending','failed','conflict')");
  if (!stmt) return fail(std::move(stmt.error()));
  return query_count(*stmt);
}

DbResult<std::vector<AuditRecord>> recent_audit_events(Connection& conn, std::int64_t business_id) {
  auto stmt = Statement::prepare(conn,
                                 "SELECT event, payload, created_at FROM audit "
                                 "WHERE business_id = ?1 ORDER BY id DESC LIMIT 20");
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, business_id);
  std::vector<AuditRecord> out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto event = stmt->text(0);
    if (!event) return fail(std::move(event.error()));
    auto payload = stmt->text(1);
    if (!payload) return fail(std::move(payload.error()));
    auto created = stmt->text(2);
    if (!created) return fail(std::move(created.error()));
    out.push_back(AuditRecord{std::move(*event), std::move(*payload), std::move(*created)});
  }
  return out;
}

}  // namespace zelkor
