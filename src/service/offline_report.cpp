#include "service/offline_report.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/document_kind.h"
#include "core/outbox.h"
#include "service/audit_labels.h"
#include "service/operation_frame.h"
#include "service/refused_order_edits.h"
#include "service/report_rows.h"
#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "storage/report_queries.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

// Counts add up without wrapping around (they stop at the top of the range).
void add(std::int64_t& sum, std::int64_t value) { sum = saturating_add(sum, value); }

// The document counts by kind and by state, and the exact sum of their absolute totals.
WideAmount tally_documents(const std::vector<DocumentGroup>& groups, OfflineReport& r) {
  WideAmount amount = 0;
  for (const DocumentGroup& group : groups) {
    add(r.documents_total, group.count);
    amount += group_amount(group);
    if (group.kind == DocumentKind::order) add(r.orders_total, group.count);
    if (group.kind == DocumentKind::invoice) add(r.invoices_total, group.count);
    if (group.kind == DocumentKind::expense) add(r.expenses_total, group.count);
    // Any state the register does not set counts as pending.
    switch (group.state) {
      case OutboxStatus::synced:
        add(r.documents_synced, group.count);
        break;
      case OutboxStatus::failed:
        add(r.documents_failed, group.count);
        break;
      case OutboxStatus::conflict:
        add(r.documents_conflict, group.count);
        break;
      case OutboxStatus::pending:
      case OutboxStatus::sending:
      case OutboxStatus::duplicate:
      case OutboxStatus::ended:
        add(r.documents_pending, group.count);
        break;
    }
  }
  return amount;
}

// The money label of the amount: past the top of the signed 64-bit range (the days of a long
// history together may pass it though no single day can) its exact digits, never a figure that
// stopped at the top.
std::string amount_label(WideAmount amount) {
  if (amount <= static_cast<WideAmount>(std::numeric_limits<std::int64_t>::max())) {
    return money_label(static_cast<std::int64_t>(amount));
  }
  std::string digits;
  for (; amount > 0; amount /= 10)
    digits.insert(digits.begin(), static_cast<char>('0' + amount % 10));
  return money_label_of_digits(digits);
}

// The names and numbers the audit rows refer to: the business's menu items, and the local number
// of each document a row names (at most one look-up per row of the short list).
Result<AuditReferences> audit_references(Storage& store, std::int64_t business,
                                         const std::vector<AuditRecord>& audits) {
  AuditReferences references;
  for (MenuItem& item : ZELKOR_TRY(list_menu_items(store, business))) {
    references.item_names.emplace(item.id, std::move(item.name));
  }
  for (const AuditRecord& audit : audits) {
    const std::optional<std::string> uuid = audit_document_reference(audit.payload);
    if (!uuid || references.local_numbers.contains(*uuid)) continue;
    auto document = ZELKOR_TRY(load_local_document(store, business, *uuid));
    if (document && !document->local_number.empty()) {
      references.local_numbers.emplace(*uuid, std::move(document->local_number));
    }
  }
  return references;
}

}  // namespace

Result<OfflineReport> build_offline_report(AppState& state) {
  return build_offline_report(state.store());
}

Result<OfflineReport> build_offline_report(Storage& store) {
  const std::optional<std::int64_t> business = ZELKOR_TRY(report_business(store));
  if (!business) return OfflineReport{};
  const OfflineReportRows rows = ZELKOR_TRY(load_offline_report_rows(store, *business));
  OfflineReport report;
  const WideAmount amount = tally_documents(rows.groups, report);
  report.menu_changes_total = rows.menu_changes;
  report.menu_changes_pending = rows.open_menu_changes;
  report.documents_amount_label = amount_label(amount);
  report.audits =
      audit_entry_views(rows.audits, ZELKOR_TRY(audit_references(store, *business, rows.audits)));
  report.charged_note = charged_report_note(ZELKOR_TRY(load_charged_orders(store, *business)));
  return report;
}

}  // namespace zelkor
