// The one reading and the one writing of JSON text for the whole program (server bodies, stored
// payloads, the lease, the panel description): write_json_text gives the compact text (members in
// the value's own order; the JSON library's standard escapes) and read_json_text the value of a
// whole text. Both report the JSON library's message as AppError internal: a value holding a text
// that is not valid UTF-8 cannot be written, and a text that is not one JSON value cannot be read.
// The records the commands answer with are written by the ordered record writer (JsonWriter) and
// the bytes signatures are made over by canonical_json.h.
// Pure functions; safe from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/app_error.h"

namespace zelkor {

Result<std::string> write_json_text(const nlohmann::json& value);
// The same for a value whose object members keep the order they were given in.
Result<std::string> write_json_text(const nlohmann::ordered_json& value);
Result<nlohmann::json> read_json_text(std::string_view text);

}  // namespace zelkor
