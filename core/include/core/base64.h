// Standard Base64 (RFC 4648 alphabet "A-Z a-z 0-9 + /") in its two forms: padded and unpadded.
// Decoding is strict and canonical: nothing outside the alphabet (no spaces or line breaks), the
// padding exactly as the form requires, and the unused low bits of the last character zero, so
// every byte string has exactly one accepted text.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor {

using Bytes = std::vector<std::uint8_t>;

// Padded form: the length is a multiple of four, "=" fills the last group.
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::optional<Bytes> base64_decode(std::string_view text);

// Unpadded form (as in PHC strings): no "=" at all, the last group has 2, 3 or 4 characters.
std::string base64_encode_unpadded(std::span<const std::uint8_t> bytes);
std::optional<Bytes> base64_decode_unpadded(std::string_view text);

// Conveniences for bytes held in a std::string.
inline std::string base64_encode(std::string_view bytes) {
  return base64_encode(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
inline std::string base64_encode_unpadded(std::string_view bytes) {
  return base64_encode_unpadded(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace zelkor
