/*
 * Converts a document's kind between its typed value and the stored column text, so a kind the
 * register does not know survives a read and a write unchanged.
 */
#include "storage/records.h"

namespace zelkor {

std::string_view stored_kind_text(const LocalDocument& document) {
  if (document.kind == DocumentKind::other) return document.other_kind;
  return document_kind_text(document.kind);
}

void set_stored_kind(LocalDocument& document, std::string_view text) {
  const std::optional<DocumentKind> kind = document_kind_from_text(text);
  document.kind = kind.value_or(DocumentKind::other);
  document.other_kind = kind ? std::string() : std::string(text);
}

}  // namespace zelkor
