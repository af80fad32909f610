// The printing records the core's receipt bytes read: one receipt line and a receipt's charges
// block. Plain values; the printing layer builds its printable receipt out of them.
// Thread contract: none needed, they are values.
#pragma once

#include <cstdint>
#include <string>

namespace zelkor {

// One receipt line; members in declaration and JSON order.
struct PrintableLine {
  std::string name;
  double qty = 0.0;
  std::int64_t unit_price = 0;
  std::int64_t discount = 0;  // a whole amount taken off the line

  bool operator==(const PrintableLine&) const = default;
};

// The charges block of a receipt, amounts in whole toman; members in declaration and JSON order.
struct PrintableCharges {
  std::int64_t subtotal = 0;
  double service_fee_percent = 0.0;
  std::int64_t service_fee_amount = 0;
  std::int64_t discount_amount = 0;
  double tax_percent = 0.0;
  std::int64_t tax_amount = 0;
  std::int64_t total = 0;

  bool operator==(const PrintableCharges&) const = default;
};

}  // namespace zelkor
