/*
 * Maps document kinds to and from their stored text by indexing one table with the enum's numeric
 * value, and picks the offline operation that creates each kind.
 */
#include "core/document_kind.h"

#include <array>

namespace zelkor {
namespace {

constexpr std::array<std::string_view, 3> kKindTexts = {"order", "invoice", "expense"};

}  // namespace

std::string_view document_kind_text(DocumentKind kind) {
  const auto code = static_cast<std::size_t>(kind);
  // A kind whose code falls past the table gives an empty view; the reverse lookup never produces
  // such a kind.
  return code < kKindTexts.size() ? kKindTexts[code] : std::string_view();
}

std::optional<DocumentKind> document_kind_from_text(std::string_view text) {
  for (std::size_t code = 0; code < kKindTexts.size(); ++code) {
    if (text == kKindTexts[code]) return static_cast<DocumentKind>(code);
  }
  return std::nullopt;
}

OfflineOperation creating_operation(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::order:
      return OfflineOperation::order_create;
    case DocumentKind::expense:
      return OfflineOperation::expense_create;
    // Invoices, other kinds and any unlisted value all fall through to invoice_create.
    case DocumentKind::invoice:
    case DocumentKind::other:
      break;
  }
  return OfflineOperation::invoice_create;
}

}  // namespace zelkor
