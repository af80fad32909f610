// DataProtection: seals small secrets (the database key) so that only the current user on this
// machine can unseal them. The store owns one implementation and calls it at open time;
// implementations document their own thread contract.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"

namespace zelkor {

class DataProtection {
 public:
  virtual ~DataProtection();
  // The error text is the system's or library's own message, with no prefix; callers add theirs.
  virtual Expected<std::vector<std::uint8_t>, std::string> protect(
      std::span<const std::uint8_t> plain) = 0;
  virtual Expected<std::vector<std::uint8_t>, std::string> unprotect(
      std::span<const std::uint8_t> blob) = 0;
};

}  // namespace zelkor
