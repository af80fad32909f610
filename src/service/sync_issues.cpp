#include "service/sync_issues.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "api/api_texts.h"
#include "storage/document_states.h"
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
  return outbox_select(
      "\nFROM outbox\n"
      "WHERE business_id = ?1 AND status IN ('conflict', 'failed')\n"
      "ORDER BY client_created_at DESC, rowid DESC");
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

  auto records = load_business_outbox_records(state.store(), issues_query(), business_id);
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

  // The document the row belongs to takes its new state in the same transaction, so it does
  // not wait for a sync run that may never touch the row again before it is pushed.
  return to_result(state.store().with_connection([&](Connection& c) -> DbResult<bool> {
    auto tx = Transaction::begin(c);
    if (!tx) return fail(std::move(tx.error()));
    auto stmt = Statement::prepare(c, kRetryFailed);
    if (!stmt) return fail(std::move(stmt.error()));
    stmt->bind(1, business_id).bind(2, client_uuid);
    if (auto r = stmt->run(); !r) return fail(std::move(r.error()));
    if (c.changes() != 1) return false;  // the guard rolls back; nothing was written
    const std::string uuid(client_uuid);
    if (auto r = refresh_document_states_on(c, std::span<const std::string>(&uuid, 1)); !r) {
      return fail(std::move(r.error()));
    }
    if (auto r = tx->commit(); !r) return fail(std::move(r.error()));
    return true;
  }));
}

}  // namespace zelkor
