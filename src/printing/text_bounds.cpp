#include "printing/text_bounds.h"

namespace zelkor {
namespace {

// Length of the character at the start of `rest`; 1 for an ill-formed byte.
std::size_t char_length(std::string_view rest) {
  const auto decoded = decode_utf8(rest);
  return decoded ? decoded->length : 1;
}

}  // namespace

std::string_view cut_to_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
    pos += char_length(text.substr(pos));
  }
  return text.substr(0, pos);
}

}  // namespace zelkor
