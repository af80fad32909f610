// Pulled orders read for what they are, before the pull is applied: the register shows, settles,
// prints and counts an order at the figure it holds, so an order the server sends in a form the
// register cannot take for what the server meant is kept out whole (no member of it is taken),
// the copy held (the local order and its server_orders record) stays as it was, and the cashier
// is told by one sync issue naming the order. The note goes when a later pull brings the order
// readable.
//
// A pulled order is refused when a member it carries is not, in this order:
// - "items": an array of objects, each with "price" (or "unit_price") a JSON integer of at least
//   0, "qty" a finite number above 0 (missing: 1) and "discount" a JSON integer from 0 to the
//   line's gross amount (missing or null: 0);
// - "discount" (taken off the order after its lines): a JSON integer of at least 0 (missing or
//   null: 0);
// - "total": a JSON integer of at least 0 that the lines make, each line's amount (line_amount)
//   added up less the order's discount; an order sent without lines may carry any such total (the
//   register then shows it without the lines), one with lines and a discount must carry it;
// - "version": a whole number from 1 to kLargestExactReal, as a text of decimal digits or a JSON
//   integer (the latter is passed on as its text); missing, null or "": none given;
// - "status": a status text the register knows (order_status.h);
// - "settled": a JSON boolean.
// A member that is missing (or null, where said) keeps the fallback the pull has always used. An
// order without a client uuid is passed on as it came (applying it changes nothing).
//
// Thread contract: the thread of the sync run; each statement takes the store's lock on its own.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "storage/storage.h"

namespace zelkor {

// The first member of a pulled order that was not taken.
enum class PulledOrderField : std::uint8_t {
  items,
  quantity,
  price,
  discount,
  total,
  version,
  status,
  settled
};

// A pulled order the register kept out.
struct RefusedPulledOrder {
  std::string client_uuid;
  std::optional<std::int64_t> server_id;  // the pulled "id" when it reads
  PulledOrderField field = PulledOrderField::total;
  std::string sent;  // the refused member with the server's value ("total: -5"), for support
  std::string at;    // when it was last refused (RFC 3339)
  bool operator==(const RefusedPulledOrder&) const = default;
};

// The member's name as the server spells it ("items[1].qty" names the line).
std::string_view pulled_order_field_name(PulledOrderField field);

// The refusal of one pulled order (its `at` empty); none when the order reads.
std::optional<RefusedPulledOrder> pulled_order_refusal(const nlohmann::json& order);

// The orders of a pull that read, in the pull's order, with a version sent as an integer written
// as its text; the refused ones noted for the sync issues (replacing an earlier note of the same
// order), and the notes of the orders that read now dropped. Storage errors.
Result<std::vector<nlohmann::json>> take_readable_orders(Storage& store, std::int64_t business_id,
                                                         const std::vector<nlohmann::json>& orders);

// The notes live under "order_refused_pulls:<business id>" as a JSON array, oldest first.
inline constexpr std::string_view kRefusedPulledOrdersKey = "order_refused_pulls:";
// The business's notes; none when the stored value does not read.
Result<std::vector<RefusedPulledOrder>> refused_pulled_orders(Storage& store,
                                                              std::int64_t business_id);

}  // namespace zelkor
