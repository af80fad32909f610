// The one reading and the one writing of JSON text for the whole program (server bodies, stored
// payloads, the lease, the panel description): write_json_text gives the compact text (members in
// the value's own order; the JSON library's standard escapes) and read_json_text the value of a
// whole text. Both report the JSON library's message as AppError internal: a value holding a text
// that is not valid UTF-8 cannot be written, and a text that is not one JSON value cannot be read.
// write_json_text_replacing is the writer for the answers that must never fail.
// The records the commands answer with and the printable receipt are written by the ordered
// record writer (JsonWriter, core/json_writer.h) and the bytes signatures are made over by
// canonical_json.h.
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

// The compact text of a value that must always be written, even with a text that is not valid
// UTF-8 in it (a receipt, a printer list, a refusal's text, the print server's answers): such
// bytes become U+FFFD instead of failing. Otherwise the same bytes as write_json_text.
std::string write_json_text_replacing(const nlohmann::json& value);
std::string write_json_text_replacing(const nlohmann::ordered_json& value);

}  // namespace zelkor
