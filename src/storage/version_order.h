// The order of the server's item versions, which are texts: two whole decimal numbers compare
// by value ("10" is newer than "9", leading zeros ignored); any other pair compares byte by byte
// (equal-width time stamps and zero-padded counters order correctly); the empty text is older
// than every other version. Registered on the store's connection as the SQL function
// version_is_newer(candidate, current) so set-based statements can use the same rule.
// Stateless; any thread.
#pragma once

#include <string_view>

#include "storage/connection.h"

namespace zelkor {

// Whether candidate is strictly newer than current.
bool version_is_newer(std::string_view candidate, std::string_view current);

DbResult<void> register_version_function(Connection& conn);

}  // namespace zelkor
