// Canonical JSON: the one byte form of a JSON value that signatures are made over.
// Compact (no white space), object members in the byte order of their names at every depth,
// arrays in their order; in strings only the quotation mark, the backslash and control
// characters are escaped (\b \t \n \f \r, the others as \u00xx in lower case), so "/", U+007F
// and every non-ASCII character are written as their plain UTF-8 bytes; integers in plain
// decimal; floating-point numbers in their shortest round-trip form, and non-finite ones as null.
// Pure functions; safe from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace zelkor {

// A copy of `value` with every object's members in the byte order of their names.
nlohmann::json canonicalize_json(const nlohmann::json& value);

// The compact UTF-8 bytes of the canonical copy of `value`, written byte by byte here rather
// than by the JSON library's own writer, whose escaping rules differ.
std::string canonical_json_bytes(const nlohmann::json& value);

}  // namespace zelkor
