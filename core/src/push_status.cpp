/*
 * Converts push statuses to and from the server's status words through one table indexed by the
 * enum's numeric value.
 */
#include "core/push_status.h"

#include <array>

namespace zelkor {
namespace {

constexpr std::array<std::string_view, 4> kStatusTexts = {"synced", "duplicate", "conflict",
                                                          "failed"};

}  // namespace

std::string_view push_status_text(PushStatus status) {
  const auto code = static_cast<std::size_t>(status);
  return code < kStatusTexts.size() ? kStatusTexts[code] : kStatusTexts[3];
}

PushStatus push_status_from_text(std::string_view text) {
  // Only the first three words are matched; "failed" and any unknown word read as refused.
  for (std::size_t code = 0; code < 3; ++code) {
    if (text == kStatusTexts[code]) return static_cast<PushStatus>(code);
  }
  return PushStatus::refused;
}

}  // namespace zelkor
