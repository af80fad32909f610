// Text helpers of printing on top of the core's UTF-8 helpers (core/text.h, which also holds the
// lossy decoding of bytes from outside): blank tests and cutting a text to a number of characters
// (code points).
// Pure functions on values; safe from any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/text.h"

namespace zelkor {

// True when the text is empty or holds only Unicode white space.
inline bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// The first `count` characters of the text; a byte outside any well-formed character counts
// as one character.
std::string_view cut_to_chars(std::string_view text, std::size_t count);

}  // namespace zelkor
