// The sync run's outbox statements: loading the queued operations a sync round can act on (one
// business's rows that the server has not accepted) as OutboxEntry values, and writing back, in
// one transaction, the entries whose outcome fields the round changed, with the menu versions
// of the changes the server accepted. Also the conversions
// between the stored row (OutboxRecord) and the entry.
//
// Rows the server accepted (synced or duplicate) are never read: a round cannot change them, so a
// long history of accepted operations costs the run nothing.
//
// Thread contract: plain functions on the shared Storage; each takes the store's lock for its
// one query or its one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/app_error.h"
#include "core/outbox.h"
#include "storage/outbox_store.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

// A stored row as an entry: every column unchanged, the payload parsed as JSON and the status
// read by exact text (anything unknown is pending). A payload that is not JSON fails with
// internal kQueuedPayloadInvalidPrefix and the parser's message.
Result<OutboxEntry> outbox_entry_from_record(OutboxRecord record);

// The business's rows whose status is anything but "synced" or "duplicate" (pending, sending,
// failed, conflict and unknown texts), ordered by client_created_at then client_uuid. Storage
// errors, or the internal error of a payload that is not JSON.
Result<std::vector<OutboxEntry>> load_unaccepted_outbox_entries(Storage& store,
                                                                std::int64_t business_id);
// The text of that query: unaccepted_outbox_rows_sql (storage/outbox_store.h).

// The fields a round may change, kept from before the round so only changed rows are written.
struct OutboxOutcome {
  OutboxStatus status = OutboxStatus::pending;
  std::uint32_t attempts = 0;
  std::optional<std::string> last_error;
  std::optional<std::int64_t> server_id;
  std::optional<std::string> server_version;
  std::optional<std::string> processed_at;
  bool operator==(const OutboxOutcome&) const = default;
};

OutboxOutcome outbox_outcome(const OutboxEntry& entry);

// Writes the entries (insert, or update of status, attempts, last_error, server_id,
// server_version and processed_at on an existing client_uuid), refreshes the states of the
// documents those rows belong to (refresh_document_states_on) and gives each menu item the
// server version of its accepted changes among the entries, the last one in entry order
// standing (set_menu_versions_on), in one transaction: all or none.
// Failure: storage, or internal when a payload cannot be written as JSON text.
Result<void> save_outbox_entries(Storage& store, std::span<const OutboxEntry> entries);

// The entries whose outcome differs from the one recorded before the round (positions match:
// `before[i]` belongs to `entries[i]`), written with save_outbox_entries. Nothing is written
// when nothing changed.
Result<void> save_changed_outbox_entries(Storage& store, std::span<const OutboxOutcome> before,
                                         std::span<const OutboxEntry> entries);

}  // namespace zelkor
