// FakeDataProtection: an in-memory stand-in for tests. A blob carries a marker, the owner tag
// the fake was made with and the plain bytes, so a blob "sealed for another user" (another
// owner tag) is refused like the real thing would refuse it. Failures can be switched on to
// exercise callers' error paths. Thread contract: safe from any thread (one mutex).
#pragma once

#include <mutex>
#include <optional>

#include "platform/data_protection.h"

namespace zelkor {

class FakeDataProtection final : public DataProtection {
 public:
  explicit FakeDataProtection(std::uint8_t owner = 1) : owner_(owner) {}

  Expected<std::vector<std::uint8_t>, std::string> protect(
      std::span<const std::uint8_t> plain) override;
  Expected<std::vector<std::uint8_t>, std::string> unprotect(
      std::span<const std::uint8_t> blob) override;

  // When set, the next calls fail with this text until cleared with std::nullopt.
  void fail_protect(std::optional<std::string> text);
  void fail_unprotect(std::optional<std::string> text);

 private:
  const std::uint8_t owner_;
  std::mutex mutex_;
  std::optional<std::string> protect_failure_;    // guarded by mutex_
  std::optional<std::string> unprotect_failure_;  // guarded by mutex_
};

}  // namespace zelkor
