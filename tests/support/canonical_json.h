// The test server's own canonical JSON writer: the bytes a signed permit covers, made without the
// client's canonicaliser so that the two can be checked against each other.
// Compact JSON, object members in unsigned byte order of their names at every depth, strings
// escaping only '"', '\' and control characters (\b \t \n \f \r, the rest as \u00xx in lower-case
// hex), "/" and every character from U+007F up written as plain UTF-8.
// Pure function; safe from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace zelkor::test_support {

std::string canonical_json(const nlohmann::json& value);

}  // namespace zelkor::test_support
