// The kinds of document the register writes on its own (an order, a sales invoice, an
// expense), their stored texts, and the offline operation that creates each.
// The text form exists only where a document meets the store, the server or the front end;
// everything between compares the typed value.
// Thread contract: pure functions on constant data; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/operation_catalog.h"

namespace zelkor {

enum class DocumentKind : std::uint8_t {
  order = 0,
  invoice = 1,
  expense = 2,
  // A stored kind text the register never writes. The row that holds it keeps the text beside
  // the kind and writes it back unchanged; such a document is queued as an invoice's creation,
  // numbered as an order and left out of the daily offline amount.
  other = 3,
};

// The stored text: "order", "invoice" or "expense"; empty for other, which has no text of its
// own.
std::string_view document_kind_text(DocumentKind kind);
// The kind whose stored text has exactly these bytes; none for any other text.
std::optional<DocumentKind> document_kind_from_text(std::string_view text);

// The operation queued when a document of the kind is written: order.create, invoice.create or
// expense.create (invoice.create for other).
OfflineOperation creating_operation(DocumentKind kind);

}  // namespace zelkor
