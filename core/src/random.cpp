/*
 * Random bytes for identifiers: SystemRandom draws from libsodium, SequenceRandom gives counting
 * bytes, and new_uuid_v4 makes a version-4 UUID.
 */
#include "core/random.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace zelkor {

void SystemRandom::fill(std::span<std::uint8_t> out) { randombytes_buf(out.data(), out.size()); }

SystemRandom& SystemRandom::instance() {
  static SystemRandom random = [] {
    // sodium_init must succeed before randombytes_buf; this runs it once, on the first instance()
    // call.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    return SystemRandom{};
  }();
  return random;
}

void SequenceRandom::fill(std::span<std::uint8_t> out) {
  std::lock_guard lock(mutex_);
  for (auto& b : out) b = next_++;
}

std::string new_uuid_v4(RandomSource& random) {
  std::array<std::uint8_t, 16> b{};
  random.fill(b);
  // Sets the version nibble to 4 and the variant's top bits to 10, as UUIDs require.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return text;
}

}  // namespace zelkor
