// The counting and report queries: the outbox backlog of one business, the rows of the today
// report and of the offline report (each under the store's lock), and three read-only queries
// that run on a connection their caller supplies and take no lock: the document and
// open-operation counts of a backup copy, and the recent audit list.
// Kind and state texts are read into their typed values here, where they leave the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/document_kind.h"
#include "core/outbox.h"
#include "storage/connection.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

struct BacklogCounts {
  std::int64_t unsent = 0;     // pending, sending or failed
  std::int64_t conflicts = 0;  // conflict
  bool operator==(const BacklogCounts&) const = default;
};

Result<BacklogCounts> outbox_backlog_counts(Storage& storage, std::int64_t business_id);
// The same counts read from the running tallies (tallies.h): a few summary rows, whatever the
// length of the backlog.
Result<BacklogCounts> tallied_backlog_counts(Storage& storage, std::int64_t business_id);

// One document's kind (none for a text the register does not write) and total.
struct DocumentTotal {
  std::optional<DocumentKind> kind;
  std::int64_t total = 0;
};
// The kind and total of every document of the business dated `local_date`.
Result<std::vector<DocumentTotal>> load_day_document_totals(Storage& storage,
                                                            std::int64_t business_id,
                                                            std::string_view local_date);
// An order settled here at a total the server then refused: what was taken (its payload's
// charged_total) and the total it is held at now; whether the server had settled it too (its
// payload's paid_at_server is true) or holds it unpaid (server_unpaid true, not settled).
struct ChargedOrder {
  std::int64_t charged = 0;
  std::int64_t total = 0;
  bool paid_at_server = false;
  bool server_unpaid = false;
};
// Every such order of the business, of any day.
Result<std::vector<ChargedOrder>> load_charged_orders(Storage& storage, std::int64_t business_id);

// The business's documents dated `local_date`, newest created_at first.
Result<std::vector<LocalDocument>> load_day_documents(Storage& storage, std::int64_t business_id,
                                                      std::string_view local_date);

// The business's documents of one stored kind and state text: how many, and the exact sum of
// their absolute totals, which may pass the top of the signed 64-bit range and so comes in two
// parts: amount_high * 2^32 + amount_low (each part at least 0); read from the running tallies
// (tallies.h).
struct DocumentGroup {
  std::optional<DocumentKind> kind;            // none for a kind text the register does not write
  OutboxStatus state = OutboxStatus::pending;  // read as outbox_status_from_text reads it
  std::int64_t count = 0;
  std::int64_t amount_high = 0;
  std::int64_t amount_low = 0;
};
// The exact sum of a group's absolute totals (no sum of whole 64-bit totals reaches 2^128).
__extension__ using WideAmount = unsigned __int128;
inline WideAmount group_amount(const DocumentGroup& group) {
  return (static_cast<WideAmount>(group.amount_high) << 32) +
         static_cast<WideAmount>(group.amount_low);
}
// What the offline report counts, read under one lock.
struct OfflineReportRows {
  std::vector<DocumentGroup> groups;
  std::int64_t menu_changes = 0;       // the business's queued menu changes, every status
  std::int64_t open_menu_changes = 0;  // those not taken that may still be sent (no conflict)
  std::vector<AuditRecord> audits;     // recent_audit_events
};
Result<OfflineReportRows> load_offline_report_rows(Storage& storage, std::int64_t business_id);

// Every document of every business.
DbResult<std::int64_t> count_local_documents(Connection& conn);
// Every operation of every business that the server has not accepted, conflicts included.
DbResult<std::int64_t> count_open_outbox(Connection& conn);
// At most the 20 newest audit events of the business, newest first.
DbResult<std::vector<AuditRecord>> recent_audit_events(Connection& conn, std::int64_t business_id);

}  // namespace zelkor
