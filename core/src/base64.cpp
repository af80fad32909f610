#include "core/base64.h"

#include <sodium.h>

namespace zelkor {

namespace {

// libsodium's decoder with no characters to ignore and no end pointer refuses any byte outside
// the alphabet, refuses trailing bytes, checks that the leftover bits are zero and, for the
// padded variant, requires exactly the "=" characters the length calls for.
std::optional<Bytes> decode(std::string_view text, int variant) {
  Bytes out(text.size() / 4 * 3 + 3);
  std::size_t written = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &written,
                        nullptr, variant) != 0) {
    return std::nullopt;
  }
  out.resize(written);
  return out;
}

std::string encode(std::span<const std::uint8_t> bytes, int variant) {
  // The encoded length includes the terminating NUL that libsodium writes.
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  return encode(bytes, sodium_base64_VARIANT_ORIGINAL);
}

std::optional<Bytes> base64_decode(std::string_view text) {
  return decode(text, sodium_base64_VARIANT_ORIGINAL);
}

std::string base64_encode_unpadded(std::span<const std::uint8_t> bytes) {
  return encode(bytes, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
}

std::optional<Bytes> base64_decode_unpadded(std::string_view text) {
  return decode(text, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
}

}  // namespace zelkor
