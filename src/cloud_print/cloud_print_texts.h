// The cloud print worker's Persian texts. Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

// a claimed job whose content is empty or does not decode
inline constexpr std::string_view kCloudPayloadInvalid = "محتوای چاپ خالی یا نامعتبر است.";

}  // namespace zelkor
