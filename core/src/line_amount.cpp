/*
 * Computes a line's amount as price times quantity, rounded, minus the discount, saturating on
 * overflow and never below zero.
 */
#include "core/line_amount.h"

#include <cmath>
#include <limits>

namespace zelkor {

std::int64_t line_amount(std::int64_t price, double qty, std::int64_t discount) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // std::round rounds halves away from zero. Price 1250 at qty 1.5 gives 1875; with discount 2000
  // the result −125 clamps to 0.
  const double product = std::round(static_cast<double>(price) * qty);
  std::int64_t gross = 0;
  // 2^63 is exactly representable; every double inside [-2^63, 2^63) converts without overflow.
  if (std::isnan(product)) {
    gross = 0;
  } else if (product >= 0x1p63) {
    gross = kMax;
  } else if (product < -0x1p63) {
    gross = kMin;
  } else {
    gross = static_cast<std::int64_t>(product);
  }
  std::int64_t amount = 0;
  // On overflow, the true difference lies beyond the range on the side opposite the discount's
  // sign.
  if (__builtin_sub_overflow(gross, discount, &amount)) amount = discount > 0 ? kMin : kMax;
  return amount > 0 ? amount : 0;
}

}  // namespace zelkor
