// The bounds of the texts a cashier types that the register stores and sends on: line names,
// expense categories and descriptions, payment methods, order tables and notes. Each has its own
// length in characters and says whether it may run over several lines; a text past its bound or
// holding a control character (NUL among them) is refused, naming the field, and nothing is
// stored. Pure functions over constants; safe from any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/app_error.h"

namespace zelkor {

struct TypedTextRule {
  std::string_view label;  // the field's name, at the start of its refusals
  std::size_t max_chars = 0;
  bool multiline = false;
};

inline constexpr TypedTextRule kLineNameRule{"نام قلم", 200, false};
inline constexpr TypedTextRule kExpenseCategoryRule{"دستهٔ هزینه", 100, false};
inline constexpr TypedTextRule kExpenseDescriptionRule{"شرح هزینه", 1000, true};
inline constexpr TypedTextRule kPaymentMethodRule{"روش پرداخت", 50, false};
inline constexpr TypedTextRule kOrderTableRule{"شمارهٔ میز", 50, false};
inline constexpr TypedTextRule kOrderNoteRule{"یادداشت سفارش", 1000, true};

// Nothing when the text keeps its rule; else AppError validation: the label, then that it may
// hold at most so many characters (Persian digits), or that it holds a character that cannot be
// stored.
Result<void> check_typed_text(std::string_view text, const TypedTextRule& rule);

}  // namespace zelkor
