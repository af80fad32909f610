// The menu items the register must take from the server anew. When the server refuses a menu
// change as a conflict, the register's copy of that item is the one the change was based on (or
// its own unsent value), and the pull may never name the item again: its server copy may have
// come with an earlier pull and been passed over while the change waited. So the item is marked,
// in the store, and every later server contact (the heartbeat, a sync run, a sign-in) fetches the
// catalogue while a mark stands; a successful fetch clears the marks it was asked under. A fetch
// that fails, or a run that ends before it, leaves the marks for the next contact, also after a
// restart.
//
// The marks live under the meta key "menu_refetch_items:<business id>" as a JSON array of item
// ids in rising order.
// Thread contract: any thread; mark and clear run inside the caller's writer turn (a
// read-modify-write of the one key), the read needs none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/app_error.h"
#include "storage/storage.h"

namespace zelkor {

// Adds the items to the business's marks.
Result<void> mark_menu_items_for_refetch(Storage& store, std::int64_t business_id,
                                         std::span<const std::int64_t> item_ids);

// The business's marked items, in rising order; none when the stored value does not read.
Result<std::vector<std::int64_t>> menu_items_to_refetch(Storage& store, std::int64_t business_id);

// Removes these items from the business's marks; marks added since they were read stay.
Result<void> clear_menu_refetch_marks(Storage& store, std::int64_t business_id,
                                      std::span<const std::int64_t> item_ids);

}  // namespace zelkor
