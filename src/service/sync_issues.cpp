#include "service/sync_issues.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "api/api_texts.h"
#include "storage/document_store.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "time_util/time_util.h"

namespace zelkor {

namespace {

struct KindLabel {
  std::string_view kind;
  std::string_view label;
};

constexpr std::array<KindLabel, 8> kKindLabels = {{
    {"order.create", "ثبت سفارش"},
    {"order.update", "ویرایش سفارش"},
    {"order.status", "تغییر وضعیت"},
    {"order.settle", "تسویه"},
    {"invoice.create", "فاکتور"},
    {"expense.create", "هزینه"},
    {"menu.toggle", "فعال/غیرفعال منو"},
    {"menu.price", "تغییر قیمت"},
}};

constexpr std::string_view kFailedStatusLabel = "ناموفق";
constexpr std::string_view kSyncedStatusLabel = "سینک\u200cشده";
constexpr std::string_view kDuplicateStatusLabel = "تکراری";
constexpr std::string_view kConflictStatusLabel = "تعارض";
constexpr std::string_view kWaitingStatusLabel = "در انتظار";

// Equal creation texts come newest row first, so the order does not depend on the plan.
std::string issues_query() {
  std::string sql = "SELECT ";
  sql += kOutboxColumns;
  sql +=
      "\nFROM outbox\n"
      "WHERE business_id = ?1 AND status IN ('conflict', 'failed')\n"
      "ORDER BY client_created_at DESC, rowid DESC";
  return sql;
}

constexpr std::string_view kRetryFailed =
    "UPDATE outbox SET status = 'pending', attempts = 0, last_error = NULL\n"
    "WHERE business_id = ?1 AND client_uuid = ?2 AND status = 'failed'";

SyncIssue issue_from_record(OutboxRecord record) {
  SyncIssue issue;
  issue.kind_label = std::string(operation_kind_label(record.kind));
  issue.status_label = std::string(outbox_status_label(record.status));
  issue.created_at_label = jalali_datetime_label(record.client_created_at);
  issue.client_uuid = std::move(record.client_uuid);
  issue.kind = std::move(record.kind);
  issue.status = std::move(record.status);
  issue.message = record.last_error.value_or("");
  issue.attempts = record.attempts;
  return issue;
}

}  // namespace

std::string_view operation_kind_label(std::string_view kind) {
  for (const KindLabel& entry : kKindLabels) {
    if (entry.kind == kind) return entry.label;
  }
  return kind;
}

std::string_view outbox_status_label(std::string_view status) {
  if (status == "failed") return kFailedStatusLabel;
  if (status == "synced") return kSyncedStatusLabel;
  if (status == "duplicate") return kDuplicateStatusLabel;
  if (status == "conflict") return kConflictStatusLabel;
  return kWaitingStatusLabel;
}

Result<std::vector<SyncIssue>> list_sync_issues(AppState& state) {
  auto session = load_device_session(state.store());
  if (!session) return fail(std::move(session.error()));
  if (!session->has_value()) return std::vector<SyncIssue>{};
  const std::int64_t business_id = (*session)->business_id;

  auto records = to_result(
      state.store().with_connection([&](Connection& c) -> DbResult<std::vector<OutboxRecord>> {
        auto stmt = Statement::prepare(c, issues_query());
        if (!stmt) return fail(std::move(stmt.error()));
        stmt->bind(1, business_id);
        std::vector<OutboxRecord> rows;
        for (;;) {
          auto row = stmt->step();
          if (!row) return fail(std::move(row.error()));
          if (!*row) break;
          auto record = read_outbox_record(*stmt);
          if (!record) return fail(std::move(record.error()));
          rows.push_back(std::move(*record));
        }
        return rows;
      }));
  if (!records) return fail(std::move(records.error()));

  std::vector<SyncIssue> issues;
  issues.reserve(records->size());
  for (OutboxRecord& record : *records) issues.push_back(issue_from_record(std::move(record)));
  return issues;
}

Result<bool> retry_failed_entry(AppState& state, std::string_view client_uuid) {
  auto session = load_device_session(state.store());
  if (!session) return fail(std::move(session.error()));
  if (!session->has_value()) return fail(AppError::validation(std::string(kNoSessionText)));
  const std::int64_t business_id = (*session)->business_id;

  return to_result(state.store().with_connection([&](Connection& c) -> DbResult<bool> {
    auto stmt = Statement::prepare(c, kRetryFailed);
    if (!stmt) return fail(std::move(stmt.error()));
    stmt->bind(1, business_id).bind(2, client_uuid);
    if (auto r = stmt->run(); !r) return fail(std::move(r.error()));
    return c.changes() == 1;
  }));
}

}  // namespace zelkor
