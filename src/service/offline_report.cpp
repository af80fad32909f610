#include "service/offline_report.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/audit_labels.h"
#include "service/operation_frame.h"
#include "service/report_rows.h"
#include "storage/report_queries.h"
#include "storage/statement.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

constexpr std::string_view kDocumentTallySql =
    "SELECT kind, state, COUNT(*), COALESCE(SUM(ABS(total)), 0)\n"
    "             FROM local_documents WHERE business_id = ?1\n"
    "             GROUP BY kind, state";
constexpr std::string_view kMenuChangesSql =
    "SELECT COUNT(*) FROM outbox\n"
    "             WHERE business_id = ?1 AND kind IN ('menu.price','menu.toggle')";
constexpr std::string_view kOpenMenuChangesSql =
    "SELECT COUNT(*) FROM outbox\n"
    "             WHERE business_id = ?1 AND kind IN ('menu.price','menu.toggle')\n"
    "               AND status IN ('pending','sending','failed','conflict')";

struct Figures {
  OfflineReport report;
  std::int64_t amount = 0;
  std::vector<AuditRecord> audits;
};

// Counts add up without wrapping around (they stop at the top of the range).
void add(std::int64_t& sum, std::int64_t value) { sum = saturating_add(sum, value); }

DbResult<void> tally_documents(Connection& c, std::int64_t business_id, Figures& figures) {
  auto stmt = Statement::prepare(c, kDocumentTallySql);
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, business_id);
  OfflineReport& r = figures.report;
  return for_each_row(*stmt, [&](const Statement& row) -> DbResult<void> {
    auto kind = row.text(0);
    if (!kind) return fail(std::move(kind.error()));
    auto state = row.text(1);
    if (!state) return fail(std::move(state.error()));
    auto count = row.integer(2);
    if (!count) return fail(std::move(count.error()));
    auto amount = row.integer(3);
    if (!amount) return fail(std::move(amount.error()));
    add(r.documents_total, *count);
    add(figures.amount, *amount);
    if (*kind == "order") add(r.orders_total, *count);
    if (*kind == "invoice") add(r.invoices_total, *count);
    if (*kind == "expense") add(r.expenses_total, *count);
    if (*state == "synced") {
      add(r.documents_synced, *count);
    } else if (*state == "failed") {
      add(r.documents_failed, *count);
    } else if (*state == "conflict") {
      add(r.documents_conflict, *count);
    } else {
      add(r.documents_pending, *count);
    }
    return {};
  });
}

DbResult<std::int64_t> count_of(Connection& c, std::string_view sql, std::int64_t business_id) {
  auto stmt = Statement::prepare(c, sql);
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, business_id);
  return query_count(*stmt);
}

DbResult<Figures> gather(Connection& c, std::int64_t business_id) {
  Figures figures;
  if (auto tallied = tally_documents(c, business_id, figures); !tallied) {
    return fail(std::move(tallied.error()));
  }
  auto total = count_of(c, kMenuChangesSql, business_id);
  if (!total) return fail(std::move(total.error()));
  figures.report.menu_changes_total = *total;
  auto open = count_of(c, kOpenMenuChangesSql, business_id);
  if (!open) return fail(std::move(open.error()));
  figures.report.menu_changes_pending = *open;
  auto audits = recent_audit_events(c, business_id);
  if (!audits) return fail(std::move(audits.error()));
  figures.audits = std::move(*audits);
  return figures;
}

}  // namespace

Result<OfflineReport> build_offline_report(AppState& state) {
  return build_offline_report(state.store());
}

Result<OfflineReport> build_offline_report(Storage& store) {
  auto business = report_business(store);
  if (!business) return fail(std::move(business.error()));
  if (!business->has_value()) return OfflineReport{};
  const std::int64_t business_id = **business;
  auto figures =
      to_result(store.with_connection([&](Connection& c) { return gather(c, business_id); }));
  if (!figures) return fail(std::move(figures.error()));
  OfflineReport report = std::move(figures->report);
  report.documents_amount_label = money_label(figures->amount);
  report.audits = audit_entry_views(figures->audits);
  return report;
}

}  // namespace zelkor
