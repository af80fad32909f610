/*
 * Seals bytes reversibly for tests. A blob is a four-byte marker, the owner byte, then each plain
 * byte XORed with 0x5a; unprotect checks the marker and owner and reverses the XOR. A failure that
 * has been switched on is read under the mutex and wins over both operations.
 */
#include "testing/fake_data_protection.h"

#include <algorithm>
#include <array>

namespace zelkor {
namespace {

constexpr std::array<std::uint8_t, 4> kMarker = {'F', 'A', 'K', 'E'};

}  // namespace

Expected<std::vector<std::uint8_t>, std::string> FakeDataProtection::protect(
    std::span<const std::uint8_t> plain) {
  {
    std::lock_guard lock(mutex_);
    if (protect_failure_) return fail(*protect_failure_);
  }
  std::vector<std::uint8_t> blob(kMarker.begin(), kMarker.end());
  blob.push_back(owner_);
  for (std::uint8_t b : plain) blob.push_back(static_cast<std::uint8_t>(b ^ 0x5a));
  return blob;
}

Expected<std::vector<std::uint8_t>, std::string> FakeDataProtection::unprotect(
    std::span<const std::uint8_t> blob) {
  {
    std::lock_guard lock(mutex_);
    if (unprotect_failure_) return fail(*unprotect_failure_);
  }
  // A blob too short for marker and owner, or with another marker, is refused before the owner
  // check.
  if (blob.size() < kMarker.size() + 1 ||
      !std::equal(kMarker.begin(), kMarker.end(), blob.begin())) {
    return fail(std::string("the data is not a sealed blob"));
  }
  if (blob[kMarker.size()] != owner_) {
    return fail(std::string("the data was sealed for another user"));
  }
  std::vector<std::uint8_t> plain;
  // XOR with the same value undoes itself, giving back the plain bytes.
  for (std::uint8_t b : blob.subspan(kMarker.size() + 1)) {
    plain.push_back(static_cast<std::uint8_t>(b ^ 0x5a));
  }
  return plain;
}

void FakeDataProtection::fail_protect(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  protect_failure_ = std::move(text);
}

void FakeDataProtection::fail_unprotect(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  unprotect_failure_ = std::move(text);
}

}  // namespace zelkor
