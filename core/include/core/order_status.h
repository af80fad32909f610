// Where a local order stands in the kitchen, and its stored text (the payload's "status"
// member, the one the server knows). A payload may carry a status text the register does not
// know (the server's copy may have its own); such a text has no OrderStatus and is kept as it
// came. The text form exists only where an order meets its payload, the server or the front
// end; everything between compares the typed value.
// Thread contract: pure functions on constant data; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelkor {

enum class OrderStatus : std::uint8_t {
  pending = 0,              // new, waiting to be confirmed; also an order with no status text
  confirmed = 1,            // confirmed, still editable
  preparing = 2,            // in the kitchen
  ready = 3,                // ready to serve
  completed = 4,            // served or settled; final
  trashed = 5,              // thrown away on the server; final
  awaiting_settlement = 6,  // served, waiting to be paid
};

// The stored text: the enumerator's own name ("pending", "awaiting_settlement", ...).
std::string_view order_status_text(OrderStatus status);
// The status whose stored text has exactly these bytes; none for any other text.
std::optional<OrderStatus> order_status_from_text(std::string_view text);

// The statuses a cashier may set on the register: confirmed, preparing, ready, completed.
bool order_status_settable(OrderStatus status);
// Completed and trashed: an order in either takes no other status.
bool order_status_final(OrderStatus status);
// Pending and confirmed: the only statuses whose lines may still change.
bool order_status_editable(OrderStatus status);

}  // namespace zelkor
