// The time and money labels' Persian texts. Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

// The currency word that follows every money label.
inline constexpr std::string_view kCurrencyWord = "تومان";

}  // namespace zelkor
