// Menu availability and price changes made on the food-service register: the change is queued
// as a "menu.toggle" or "menu.price" operation carrying the item's current version as its base,
// the local menu row takes the new value at once, and an audit row records it. The three
// writes are one store transaction, so a queued change the local menu does not show (or the
// reverse) cannot be left behind. No comparison with the current value is made: switching an
// active item on again, or setting the same price, queues a change all the same.
//
// Queued payloads (members in byte order): toggle {base_version, is_active, item_id}; price
// {base_version, item_id, price}. base_version is the item's version as stored, untrimmed.
// Thread contract: the command thread, one command at a time; the transaction holds the store's
// lock for its three statements only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/app_error.h"
#include "service/app_state.h"
#include "storage/records.h"

namespace zelkor {

// The item as found, with is_active replaced; its version is the old one.
Result<MenuItem> set_menu_item_active(AppState& state, std::int64_t item_id, bool is_active);
// The item as found, with price replaced (any value, zero and negative included).
Result<MenuItem> set_menu_item_price(AppState& state, std::int64_t item_id, std::int64_t price);

// The first item of the list with that id, or null.
const MenuItem* find_menu_item(const std::vector<MenuItem>& items, std::int64_t item_id);
// validation kMenuItemNotFoundText.
AppError menu_item_not_found();

}  // namespace zelkor
