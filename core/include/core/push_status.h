// The server's outcome for one pushed operation as the sync round reads it: accepted, already
// known, in conflict, or refused; and its wire texts.
// The text form exists only where a push answer is read; the round compares the typed value.
// Thread contract: pure functions on constant data; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelkor {

enum class PushStatus : std::uint8_t {
  synced = 0,     // the server accepted the operation
  duplicate = 1,  // the server already had the operation
  conflict = 2,   // the operation conflicts with the server's data
  refused = 3,    // any other answer: the operation was not taken
};

// The wire text: "synced", "duplicate", "conflict", and "failed" for a refusal.
std::string_view push_status_text(PushStatus status);
// "synced", "duplicate" and "conflict" by exact bytes; every other text is a refusal.
PushStatus push_status_from_text(std::string_view text);

}  // namespace zelkor
