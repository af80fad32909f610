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
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/pulled_menu_item.h"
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
// stops the loop, earlier items stay. Each item is read by pulled_menu_item_from_value: a member
// refused there keeps the value held (an item not held is not written at all), and the item is
// noted among the refused items; an item taken whole clears its note.
Result<void> upsert_menu_items(Storage& storage, std::int64_t business_id,
                               const std::vector<nlohmann::json>& items);

// A pulled item the register did not take as sent, kept until a later pull brings it readable.
struct RefusedMenuItem {
  std::int64_t item_id = 0;
  std::string name;   // the held item's name, else the server's when it reads; may be empty
  bool held = false;  // an older copy is held and keeps the refused values
  PulledItemField field = PulledItemField::price;  // the first member refused
  std::string
      sent;        // every refused member with the server's value ("price: \"45000\""), for support
  std::string at;  // when it was last refused (RFC 3339)
  bool operator==(const RefusedMenuItem&) const = default;
};
// The notes live under "menu_refused_items:<business id>" as a JSON array of objects, in rising
// item order.
inline constexpr std::string_view kRefusedMenuItemsKey = "menu_refused_items:";
// The member's name as the server spells it.
std::string_view pulled_field_name(PulledItemField field);
// Replaces the notes of the refused items, drops those of the items taken, keeps the rest; writes
// nothing when nothing changes.
Result<void> note_refused_menu_items(Storage& storage, std::int64_t business_id,
                                     const std::vector<RefusedMenuItem>& refused,
                                     const std::vector<std::int64_t>& taken);
// The business's notes; none when the stored value does not read.
Result<std::vector<RefusedMenuItem>> refused_menu_items(Storage& storage, std::int64_t business_id);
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
