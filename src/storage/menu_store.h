// Statements on the catalogue: the merge of the server's items (never over an item whose local
// change is still on its way), the local change of one item, the queueing of that change (also
// together with the change and its audit row, in one transaction), the versions the server gave
// accepted changes, and the item list. Free functions on the shared Storage; each statement or
// transaction takes the store's lock on its own (the merge takes it twice per item).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "core/app_error.h"
#include "storage/connection.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

// Of `item_ids`, those with a local change the server has not taken (pending, sending or
// failed), which upsert_menu_items passes over.
Result<std::vector<std::int64_t>> menu_items_with_unsent_changes(
    Storage& storage, std::int64_t business_id, std::span<const std::int64_t> item_ids);

// Items without a usable id are skipped, and so are items with a local change the server has not
// taken and items whose version counts below the one held (version_is_older); the first failure
// stops the loop, earlier items stay.
Result<void> upsert_menu_items(Storage& storage, std::int64_t business_id,
                               const std::vector<nlohmann::json>& items);
// Writes both price and availability; an unknown item changes nothing and succeeds.
Result<void> update_menu_item(Storage& storage, std::int64_t business_id, std::int64_t item_id,
                              std::int64_t price, bool is_active);
// Queues a "pending" menu operation from the entry's identifying fields and payload. Both queuing
// writes are refused on a damaged store (Storage::check_writable).
Result<void> queue_menu_change(Storage& storage, const OutboxEntry& operation);

// A local change of one item as the register makes it.
struct LocalMenuChange {
  OutboxEntry operation;  // queued "pending"; its kind is also the audit event
  std::int64_t item_id = 0;
  std::int64_t price = 0;  // the item's new price and availability (both are written)
  bool is_active = true;
  nlohmann::json audit_payload = nlohmann::json::object();
};
// Queues the operation, writes the item's new values and the audit row (by the operation's
// business and cashier) in one transaction: all three or none. The menu row and the audit row
// share one time. An operation or audit payload that cannot be written as JSON fails with the
// internal kind and writes nothing.
Result<void> queue_and_apply_menu_change(Storage& storage, const LocalMenuChange& change);

// The server's version of an item as the answer to an accepted local change gave it.
struct AcceptedMenuVersion {
  std::int64_t business_id = 0;
  std::int64_t item_id = 0;
  std::string version;
};
// Writes each item's version, in the given order, so the last one given for an item stands;
// items that do not exist are left alone. Versions are opaque texts of the server and are never
// compared: the order of the writes decides. The sync run passes the changes the server
// accepted in this run, in the order it pushed them, before the pulled catalogue is merged, so
// a pulled item always ends at the server's own latest version. On the caller's connection,
// whose lock (and transaction) the caller holds.
DbResult<void> set_menu_versions_on(Connection& c, std::span<const AcceptedMenuVersion> versions);
// The same under the store's lock, in one transaction.
Result<void> set_menu_versions(Storage& storage, std::span<const AcceptedMenuVersion> versions);
// Every item of the business, ordered by category then name, byte by byte.
Result<std::vector<MenuItem>> list_menu_items(Storage& storage, std::int64_t business_id);

}  // namespace zelkor
