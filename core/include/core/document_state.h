// Where a document the register wrote stands with the server, derived from its operations in
// the outbox (conflict, else failed, else pending, else synced), and its stored texts.
// The text form exists only where a document meets the store or the front end; everything
// between compares the typed value.
// Thread contract: pure functions on constant data; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelkor {

enum class DocumentState : std::uint8_t {
  pending = 0,   // an operation of the document waits to be pushed or is being pushed
  synced = 1,    // the server accepted every operation of the document
  failed = 2,    // an operation was refused or left without an answer
  conflict = 3,  // an operation met a conflict with the server's data
};

// The stored text: "pending", "synced", "failed" or "conflict".
std::string_view document_state_text(DocumentState state);
// The state whose stored text has exactly these bytes; none for any other text.
std::optional<DocumentState> document_state_from_text(std::string_view text);

}  // namespace zelkor
