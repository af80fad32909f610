// The amount of one sold line, the one rule every total, receipt and rolled-back order of the
// register adds up: the line's price times its quantity rounded to whole, less its discount.
// Thread contract: a pure function, safe from any thread.
#pragma once

#include <cstdint>

namespace zelkor {

// price x qty rounded half away from zero (a product past the signed 64-bit range stops at its
// nearest end, NaN counts as 0), minus the discount (saturating); never below 0.
std::int64_t line_amount(std::int64_t price, double qty, std::int64_t discount);

}  // namespace zelkor
