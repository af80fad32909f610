// The statements on the outbox that the sync run and the sync issues need: the queued rows a
// round can act on, the rows that need the cashier's attention, the return of one failed row to
// the queue, the write-back of a round's outcomes, and the lookup of one row.
// Free functions on the shared Storage; each takes the store's lock for its one statement or
// transaction, and a failure inside a transaction rolls it back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/outbox.h"
#include "storage/menu_store.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

// The business's rows whose status is anything but "synced" or "duplicate" (pending, sending,
// failed, conflict and unknown texts, which read as pending), ordered by client_created_at then
// client_uuid, with their payloads parsed after the store's lock is given back. Rows the server
// accepted are never read, so a long history of them costs nothing. Storage errors, or internal
// kQueuedPayloadInvalidPrefix and the parser's message for a payload that is not JSON.
Result<std::vector<OutboxEntry>> load_unaccepted_outbox_entries(Storage& storage,
                                                                std::int64_t business_id);
// The text of that query (its one parameter ?1 is the business), for plan checks.
std::string unaccepted_outbox_rows_sql();

// The business's rows in "conflict" or "failed", newest client_created_at first (as text; equal
// times newest row first). Each payload is read as JSON; one that does not read is null (the list
// only names what an operation is about, and a row the cashier cannot send is listed all the same).
Result<std::vector<OutboxEntry>> load_problem_outbox_entries(Storage& storage,
                                                             std::int64_t business_id);

// Puts the business's row with exactly this client_uuid back to "pending" with attempts 0 and
// no last error, only when it is "failed"; true when one row changed. The document the row
// belongs to takes its new state in the same transaction.
Result<bool> retry_failed_outbox_row(Storage& storage, std::int64_t business_id,
                                     std::string_view client_uuid);

// Writes the entries' rows (insert, or update of status, attempts, last_error, server_id,
// server_version, processed_at, base_version and payload on an existing client_uuid), refreshes the
// states of the documents those rows belong to and sets the given menu versions in order, in one
// transaction: all or none. Nothing is written for no entries. The payload texts are made
// before the store's lock is taken; a payload that cannot be written fails with the internal
// kind and writes nothing.
Result<void> write_outbox_outcomes(Storage& storage, std::span<const OutboxEntry* const> entries,
                                   std::span<const AcceptedMenuVersion> menu_versions);

}  // namespace zelkor
