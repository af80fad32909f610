/*
 * Maps OrderStatus values to their texts by position in one table, and back again. Predicates tell
 * which statuses can be set, which are final and which can be edited.
 */
#include "core/order_status.h"

#include <array>

namespace zelkor {
namespace {

// The position in this table is the enum's value, so the texts must keep the order of OrderStatus.
constexpr std::array<std::string_view, 7> kStatusTexts = {
    "pending", "confirmed", "preparing", "ready", "completed", "trashed", "awaiting_settlement"};

}  // namespace

std::string_view order_status_text(OrderStatus status) {
  const auto code = static_cast<std::size_t>(status);
  // A value outside the table gives "pending".
  return code < kStatusTexts.size() ? kStatusTexts[code] : kStatusTexts[0];
}

std::optional<OrderStatus> order_status_from_text(std::string_view text) {
  for (std::size_t code = 0; code < kStatusTexts.size(); ++code) {
    // Matching is exact and case-sensitive; any other text gives no status.
    if (text == kStatusTexts[code]) return static_cast<OrderStatus>(code);
  }
  return std::nullopt;
}

bool order_status_settable(OrderStatus status) {
  switch (status) {
    case OrderStatus::confirmed:
    case OrderStatus::preparing:
    case OrderStatus::ready:
    case OrderStatus::completed:
      return true;
    case OrderStatus::pending:
    case OrderStatus::trashed:
    case OrderStatus::awaiting_settlement:
      return false;
  }
  return false;
}

bool order_status_final(OrderStatus status) {
  return status == OrderStatus::completed || status == OrderStatus::trashed;
}

bool order_status_editable(OrderStatus status) {
  return status == OrderStatus::pending || status == OrderStatus::confirmed;
}

}  // namespace zelkor
