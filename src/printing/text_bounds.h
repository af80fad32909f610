// Text helpers of printing on top of the core's UTF-8 helpers: blank tests, cutting a text to
// a number of characters (code points) and lossy decoding of bytes from outside.
// Pure functions on values; safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text.h"

namespace zelkor {

// True when the text is empty or holds only Unicode white space.
inline bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// The first `count` characters of the text; a byte outside any well-formed character counts
// as one character.
std::string_view cut_to_chars(std::string_view text, std::size_t count);

// The bytes with every ill-formed UTF-8 byte replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace zelkor
