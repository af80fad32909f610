// The seam through which randomness reaches the system (salts, keys, identifiers).
// SystemRandom draws from the operating system through libsodium and is safe from any thread;
// SequenceRandom is a deterministic source for tests.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace zelkor {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void fill(std::span<std::uint8_t> out) = 0;
};

class SystemRandom final : public RandomSource {
 public:
  void fill(std::span<std::uint8_t> out) override;
  static SystemRandom& instance();
};

// Yields the bytes seed, seed+1, seed+2, ... (mod 256): repeatable, distinct per call.
class SequenceRandom final : public RandomSource {
 public:
  explicit SequenceRandom(std::uint8_t seed = 0) : next_(seed) {}
  void fill(std::span<std::uint8_t> out) override;

 private:
  std::mutex mutex_;
  std::uint8_t next_;  // guarded by mutex_
};

// A random version-4 UUID in lowercase hyphenated form.
std::string new_uuid_v4(RandomSource& random);

}  // namespace zelkor
