// The counting and report queries: the outbox backlog of one business (under the store's lock),
// and three read-only queries that run on a connection their caller supplies and take no lock:
// the document and open-operation counts of a backup copy, and the recent audit list that the
// offline report reads while it holds the store's lock (via Storage::with_connection).
#pragma once

#include <cstdint>
#include <vector>

#include "core/app_error.h"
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

// Every document of every business.
DbResult<std::int64_t> count_local_documents(Connection& conn);
// Every operation of every business that the server has not accepted, conflicts included.
DbResult<std::int64_t> count_open_outbox(Connection& conn);
// At most the 20 newest audit events of the business, newest first.
DbResult<std::vector<AuditRecord>> recent_audit_events(Connection& conn, std::int64_t business_id);

}  // namespace zelkor
