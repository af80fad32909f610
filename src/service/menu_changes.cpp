#include "service/menu_changes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "core/pulled_menu_item.h"
#include "core/text.h"
#include "service/menu_refetch.h"
#include "service/operation_frame.h"
#include "service/service_texts.h"
#include "service/sync_health.h"
#include "storage/menu_store.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

enum class MenuField : std::uint8_t { availability, price };

// Both changes: the frame, the item and its version, the cashier, then the one transaction.
Result<MenuItem> change_menu_item(AppState& state, OfflineOperation operation, MenuField field,
                                  std::int64_t item_id, bool is_active, std::int64_t price) {
  const OfflineGrant grant =
      ZELKOR_TRY(enter_offline_frame(state, operation, ProfileRule::food_full_only));
  // A price below zero could never be ordered (every line of it would read as a bad discount),
  // and a price of zero sells the item for nothing: the page refuses both, and so does the
  // register, whichever reads the price first. Only the server may price an item at zero.
  if (field == MenuField::price && price <= 0) {
    return fail(AppError::validation(std::string(kMenuPriceNotAboveZeroText)));
  }
  // The page tells whole numbers apart up to 2^53 - 1; a price past it would be shown and sent
  // as another, and could never be sold (a pulled one is refused the same way).
  if (field == MenuField::price && price > kLargestPrice) {
    return fail(AppError::validation(std::string(kAmountOutOfRangeText)));
  }
  const std::int64_t business_id = grant.session.business_id;
  const std::vector<MenuItem> menu = ZELKOR_TRY(list_menu_items(state.store(), business_id));
  const MenuItem* found = find_menu_item(menu, item_id);
  if (found == nullptr) return fail(menu_item_not_found());
  // A change can only be based on a version the server gave the item.
  // Nor on one the register knows to be old: after a change of the item was refused, its copy
  // waits for the server's catalogue, and a change made before that comes would be refused too.
  const std::vector<std::int64_t> stale =
      ZELKOR_TRY(menu_items_to_refetch(state.store(), business_id));
  if (trim_white_space(found->version).empty() ||
      std::find(stale.begin(), stale.end(), item_id) != stale.end()) {
    return fail(AppError::validation(std::string(kMenuItemNoVersionText)));
  }
  const CurrentUser user = ZELKOR_TRY(require_unlocked_cashier(state));

  MenuItem result = *found;
  nlohmann::json payload = nlohmann::json::object();
  payload["base_version"] = found->version;
  payload["item_id"] = item_id;
  if (field == MenuField::availability) {
    payload["is_active"] = is_active;
    result.is_active = is_active;
  } else {
    payload["price"] = price;
    result.price = price;
  }

  LocalMenuChange change;
  change.operation.client_uuid = new_uuid_v4(state.random());
  change.operation.business_id = business_id;
  change.operation.device_id = grant.session.device_uuid;
  change.operation.user_id = user.user_id;
  change.operation.kind = std::string(operation_name(operation));
  change.operation.payload = payload;
  change.operation.base_version = found->version;
  change.operation.client_created_at = now_rfc3339(state.clock());
  change.item_id = item_id;
  change.price = result.price;
  change.is_active = result.is_active;
  change.audit_payload = {{"client_uuid", change.operation.client_uuid}, {"item_id", item_id}};

  ZELKOR_TRY_VOID(queue_and_apply_menu_change(state.store(), change));
  refresh_sync_state(state);
  return result;
}

}  // namespace

Result<MenuItem> set_menu_item_active(AppState& state, std::int64_t item_id, bool is_active) {
  return change_menu_item(state, OfflineOperation::menu_toggle, MenuField::availability, item_id,
                          is_active, 0);
}

Result<MenuItem> set_menu_item_price(AppState& state, std::int64_t item_id, std::int64_t price) {
  return change_menu_item(state, OfflineOperation::menu_price, MenuField::price, item_id, true,
                          price);
}

const MenuItem* find_menu_item(const std::vector<MenuItem>& items, std::int64_t item_id) {
  for (const MenuItem& item : items) {
    if (item.id == item_id) return &item;
  }
  return nullptr;
}

AppError menu_item_not_found() { return AppError::validation(std::string(kMenuItemNotFoundText)); }

}  // namespace zelkor
