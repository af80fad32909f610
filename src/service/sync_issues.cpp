#include "service/sync_issues.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "api/api_texts.h"
#include "core/operation_catalog.h"
#include "core/outbox.h"
#include "core/sync.h"
#include "core/text.h"
#include "service/issue_subjects.h"
#include "service/menu_changes.h"
#include "service/payload_members.h"
#include "service/pulled_order_reading.h"
#include "service/refused_order_edits.h"
#include "service/service_texts.h"
#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "storage/outbox_store.h"
#include "storage/session_store.h"
#include "time_util/time_util.h"

namespace zelkor {

namespace {

struct OperationLabel {
  OfflineOperation operation;
  std::string_view label;
};

constexpr std::array<OperationLabel, 8> kOperationLabels = {{
    {OfflineOperation::order_create, kOperationLabelOrderCreate},
    {OfflineOperation::order_update, kOperationLabelOrderUpdate},
    {OfflineOperation::order_status, kOperationLabelOrderStatus},
    {OfflineOperation::order_settle, kOperationLabelOrderSettle},
    {OfflineOperation::invoice_create, kOperationLabelInvoiceCreate},
    {OfflineOperation::expense_create, kOperationLabelExpenseCreate},
    {OfflineOperation::menu_toggle, kOperationLabelMenuToggle},
    {OfflineOperation::menu_price, kOperationLabelMenuPrice},
}};

// A stored text the cashier cannot read (a row written with the server's bare conflict code or
// English refusal) is read as a round would write it today: a Persian text, the stored words
// in brackets after it. The bracketed words then become the issue's detail.
IssueText readable_issue_text(OutboxStatus status, const std::string& stored) {
  if (stored.empty() || reads_as_persian(stored)) return split_issue_text(stored);
  if (status == OutboxStatus::conflict) {
    return split_issue_text(conflict_issue_text(stored, std::nullopt));
  }
  return split_issue_text(refusal_issue_text(stored));
}

SyncIssue issue_from_entry(OutboxEntry entry) {
  SyncIssue issue;
  issue.kind_label = std::string(operation_kind_label(entry.kind));
  issue.status_label = std::string(outbox_status_label(entry.status));
  issue.created_at_label = jalali_datetime_label(entry.client_created_at);
  issue.client_uuid = std::move(entry.client_uuid);
  issue.kind = std::move(entry.kind);
  issue.status = std::string(outbox_status_text(entry.status));
  IssueText text = readable_issue_text(entry.status, entry.last_error.value_or(""));
  issue.message = std::move(text.text);
  issue.detail = std::move(text.detail);
  issue.attempts = entry.attempts;
  return issue;
}

std::string_view pulled_fault_text(PulledItemField field) {
  switch (field) {
    case PulledItemField::price:
      return kPulledItemPriceFault;
    case PulledItemField::name:
      return kPulledItemNameFault;
    case PulledItemField::category:
      return kPulledItemCategoryFault;
    case PulledItemField::is_active:
      return kPulledItemActiveFault;
    case PulledItemField::id:
      return kPulledItemIdFault;
  }
  return kPulledItemPriceFault;
}

// A catalogue item the register did not take as the server sent it: named as the cashier knows
// it, with what stands in its place. It is no queued operation, so nothing can be retried: the
// note goes when a later pull brings the item readable.
Result<SyncIssue> pulled_item_issue(Storage& store, std::int64_t business_id,
                                    const RefusedMenuItem& refused) {
  SyncIssue issue;
  issue.kind = std::string(kPulledItemKind);
  issue.kind_label = std::string(kPulledItemKindLabel);
  issue.status = std::string(kPulledItemStatus);
  issue.status_label = std::string(kPulledItemStatusLabel);
  issue.created_at_label = jalali_datetime_label(refused.at);
  issue.message = std::string(pulled_fault_text(refused.field)) +
                  std::string(refused.held ? kPulledItemKeptHeld : kPulledItemNotAdded);
  issue.detail = refused.sent;
  const std::vector<MenuItem> items = ZELKOR_TRY(list_menu_items(store, business_id));
  const MenuItem* held = find_menu_item(items, refused.item_id);
  const std::string name = held != nullptr ? held->name : refused.name;
  if (!name.empty()) {
    issue.subject = std::string(kIssueItemOpen) + name + std::string(kIssueItemClose);
  } else if (refused.item_id == 0) {
    issue.subject = std::string(kPulledItemNoId);
  } else {
    issue.subject =
        std::string(kPulledItemUnnamed) + to_persian_digits(std::to_string(refused.item_id));
  }
  if (held != nullptr && refused.field == PulledItemField::is_active) {
    issue.now_holds = std::string(held->is_active ? kIssueMenuNowActive : kIssueMenuNowInactive);
  } else if (held != nullptr) {
    issue.now_holds = std::string(kIssueMenuNowPrice) + money_label(held->price) +
                      std::string(kIssueMenuNowPriceEnd);
  }
  return issue;
}

std::string_view pulled_order_fault_text(PulledOrderField field) {
  switch (field) {
    case PulledOrderField::items:
      return kPulledOrderItemsFault;
    case PulledOrderField::quantity:
      return kPulledOrderQuantityFault;
    case PulledOrderField::price:
      return kPulledOrderPriceFault;
    case PulledOrderField::discount:
      return kPulledOrderDiscountFault;
    case PulledOrderField::total:
      return kPulledOrderTotalFault;
    case PulledOrderField::version:
      return kPulledOrderVersionFault;
    case PulledOrderField::status:
      return kPulledOrderStatusFault;
    case PulledOrderField::settled:
      return kPulledOrderSettledFault;
  }
  return kPulledOrderTotalFault;
}

// An order the server sent that the register kept out: named as the cashier knows it (its local
// number and amount, else the server's number), with what the register holds of it. Nothing can
// be retried: the note goes when a later pull brings the order readable.
Result<SyncIssue> pulled_order_issue(Storage& store, std::int64_t business_id,
                                     const RefusedPulledOrder& refused) {
  SyncIssue issue;
  issue.client_uuid = refused.client_uuid;
  issue.kind = std::string(kPulledOrderKind);
  issue.kind_label = std::string(kPulledOrderKindLabel);
  issue.status = std::string(kPulledItemStatus);
  issue.status_label = std::string(kPulledItemStatusLabel);
  issue.created_at_label = jalali_datetime_label(refused.at);
  issue.detail = refused.sent;
  const std::optional<LocalDocument> held =
      ZELKOR_TRY(load_local_document(store, business_id, refused.client_uuid));
  issue.message = std::string(pulled_order_fault_text(refused.field)) +
                  std::string(held ? kPulledOrderKeptHeld : kPulledOrderNotAdded);
  if (held) {
    issue.subject = document_subject(*held, held->total);
    issue.now_holds =
        std::string(kIssueOrderNow) + money_label(held->total) + std::string(kIssueOrderNowEnd);
  } else if (refused.server_id) {
    issue.subject = std::string(kPulledOrderServerNumber) +
                    to_persian_digits(std::to_string(*refused.server_id));
  } else {
    issue.subject = std::string(kIssueOrderNoun) + "\u2066" + refused.client_uuid + "\u2069";
  }
  return issue;
}

}  // namespace

std::string_view operation_kind_label(std::string_view kind) {
  const std::optional<OfflineOperation> operation = offline_operation_from_name(kind);
  if (!operation) return kind;
  for (const OperationLabel& entry : kOperationLabels) {
    if (entry.operation == *operation) return entry.label;
  }
  return kind;
}

std::string_view outbox_status_label(OutboxStatus status) {
  switch (status) {
    case OutboxStatus::failed:
      return kFailedStatusLabel;
    case OutboxStatus::synced:
      return kSyncedStatusLabel;
    case OutboxStatus::duplicate:
      return kDuplicateStatusLabel;
    case OutboxStatus::conflict:
      return kConflictStatusLabel;
    case OutboxStatus::ended:
      return kEndedStatusLabel;
    case OutboxStatus::pending:
    case OutboxStatus::sending:
      break;
  }
  return kWaitingStatusLabel;
}

std::string_view outbox_status_label(std::string_view status) {
  return outbox_status_label(outbox_status_from_text(status));
}

Result<std::vector<SyncIssue>> list_sync_issues(AppState& state) {
  const std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(state.store()));
  if (!session) return std::vector<SyncIssue>{};

  std::vector<OutboxEntry> entries =
      ZELKOR_TRY(load_problem_outbox_entries(state.store(), session->business_id));
  const std::vector<StuckOrderEdit> stuck =
      ZELKOR_TRY(stuck_order_edits(state.store(), session->business_id));
  std::vector<SyncIssue> issues;
  issues.reserve(entries.size());
  for (OutboxEntry& entry : entries) {
    IssueSubject about = ZELKOR_TRY(issue_subject(state.store(), session->business_id, entry));
    // A failed edit of an order's lines says what waits behind it (its settlement).
    std::string waiting;
    if (entry.status == OutboxStatus::failed && entry.kind == "order.update") {
      const std::string order = payload_string(entry.payload, "local_uuid");
      for (const StuckOrderEdit& edit : stuck) {
        if (edit.order_uuid == order && edit.waiting > 0) waiting = stuck_edit_note(edit);
      }
    }
    SyncIssue issue = issue_from_entry(std::move(entry));
    issue.subject = std::move(about.subject);
    issue.now_holds = std::move(about.now_holds);
    if (!waiting.empty()) {
      issue.now_holds = issue.now_holds.empty() ? waiting : issue.now_holds + " " + waiting;
    }
    issues.push_back(std::move(issue));
  }
  for (const RefusedMenuItem& refused :
       ZELKOR_TRY(refused_menu_items(state.store(), session->business_id))) {
    issues.push_back(ZELKOR_TRY(pulled_item_issue(state.store(), session->business_id, refused)));
  }
  for (const RefusedPulledOrder& refused :
       ZELKOR_TRY(refused_pulled_orders(state.store(), session->business_id))) {
    issues.push_back(ZELKOR_TRY(pulled_order_issue(state.store(), session->business_id, refused)));
  }
  return issues;
}

Result<bool> retry_failed_entry(AppState& state, std::string_view client_uuid) {
  const std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(state.store()));
  if (!session) return fail(AppError::validation(std::string(kNoSessionText)));
  // The document the row belongs to takes its new state in the same transaction, so it does
  // not wait for a sync run that may never touch the row again before it is pushed.
  return retry_failed_outbox_row(state.store(), session->business_id, client_uuid);
}

}  // namespace zelkor
