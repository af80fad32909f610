// The cloud print worker's Persian texts. Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

// a claimed job whose content is empty or does not decode
inline constexpr std::string_view kCloudPayloadInvalid = "محتوای چاپ خالی یا نامعتبر است.";
// a claimed job above the limit of a job from outside, as the local print server says it
inline constexpr std::string_view kCloudPayloadTooLarge = "محتوای چاپ بیش از حد بزرگ است.";

}  // namespace zelkor
