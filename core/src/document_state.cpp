/*
 * Converts document states to and from their stored text through one table indexed by the enum's
 * numeric value.
 */
#include "core/document_state.h"

#include <array>

namespace zelkor {
namespace {

constexpr std::array<std::string_view, 4> kStateTexts = {"pending", "synced", "failed", "conflict"};

}  // namespace

std::string_view document_state_text(DocumentState state) {
  const auto code = static_cast<std::size_t>(state);
  // An out-of-range code reads as "pending" rather than as an empty view. The reverse lookup is
  // exact and case-sensitive.
  return code < kStateTexts.size() ? kStateTexts[code] : kStateTexts[0];
}

std::optional<DocumentState> document_state_from_text(std::string_view text) {
  for (std::size_t code = 0; code < kStateTexts.size(); ++code) {
    if (text == kStateTexts[code]) return static_cast<DocumentState>(code);
  }
  return std::nullopt;
}

}  // namespace zelkor
