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
};

// The stored text: "order", "invoice" or "expense".
std::string_view document_kind_text(DocumentKind kind);
// The kind whose stored text has exactly these bytes; none for any other text.
std::optional<DocumentKind> document_kind_from_text(std::string_view text);

// The operation queued when a document of the kind is written: order.create, invoice.create or
// expense.create.
OfflineOperation creating_operation(DocumentKind kind);

}  // namespace zelkor
