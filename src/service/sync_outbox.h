// The sync run's write-back of the outbox: the entries whose outcome fields a round changed,
// written in one transaction with the menu versions of the changes the server accepted. The
// queued operations a round acts on are loaded by load_unaccepted_outbox_entries
// (storage/outbox_store.h).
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

// The fields a round may change, kept from before the round so only changed rows are written.
struct OutboxOutcome {
  OutboxStatus status = OutboxStatus::pending;
  std::uint32_t attempts = 0;
  std::optional<std::string> last_error;
  std::optional<std::int64_t> server_id;
  std::optional<std::string> server_version;
  std::optional<std::string> processed_at;
  // A change queued after another change to its record is based anew on the version the server
  // gave that one (outbox_chain.h).
  std::optional<std::string> base_version;
  nlohmann::json payload;
  bool operator==(const OutboxOutcome&) const = default;
};

OutboxOutcome outbox_outcome(const OutboxEntry& entry);

// Writes the entries (insert, or update of status, attempts, last_error, server_id,
// server_version, processed_at, base_version and payload on an existing client_uuid), refreshes the
// states of the documents those rows belong to (refresh_document_states_on) and gives each menu
// item the server version of its accepted changes among the entries, the last one in entry order
// standing (set_menu_versions_on), in one transaction: all or none.
// Failure: storage, or internal when a payload cannot be written as JSON text.
Result<void> save_outbox_entries(Storage& store, std::span<const OutboxEntry> entries);

// The entries whose outcome differs from the one recorded before the round (positions match:
// `before[i]` belongs to `entries[i]`), written with save_outbox_entries. Nothing is written
// when nothing changed.
Result<void> save_changed_outbox_entries(Storage& store, std::span<const OutboxOutcome> before,
                                         std::span<const OutboxEntry> entries);

// Changes queued while the round waited for the server are not among its entries. Those that
// follow a change the round saw accepted are based anew on the version it was accepted at, as the
// round did for its own entries (outbox_chain.h), and written back. `before` and `entries` as for
// save_changed_outbox_entries. Only reads the outbox again when the round accepted a change to an
// order or a menu item with a server version.
Result<void> rebase_changes_queued_meanwhile(Storage& store, std::int64_t business_id,
                                             std::span<const OutboxOutcome> before,
                                             std::span<const OutboxEntry> entries);

}  // namespace zelkor
