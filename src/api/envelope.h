// Envelope: the outer object of every server answer, and its strict reader from the answer body.
// The reader refuses what a lenient JSON parser would let through: a byte order mark, repeated
// `success` or `data` members, nesting 128 levels deep, text after the value.
// Thread contract: pure functions; safe from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zelkor {

struct Envelope {
  bool success = false;
  std::optional<nlohmann::json> data;  // absent and null both mean no data
};

// Reads the whole body as one Envelope, in object form (by member name) or array form
// ([success, data]). A failure carries the reader's message followed by " at line L column C".
Expected<Envelope, std::string> read_envelope(std::string_view body);

}  // namespace zelkor
