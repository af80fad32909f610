// The application version check: the version numbers of a version text and the comparison that
// decides whether this register is older than the server's minimum.
// Thread contract: the pure functions are safe from any thread; update_required_now takes the
// min_app_version lock of AppState for its one read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "api/endpoints.h"
#include "service/app_state.h"

namespace zelkor {

// The version this register runs: the one the login announces.
inline constexpr std::string_view kRunningAppVersion = kAppVersion;

// Trims white space, drops leading "v"s and everything from the first "-", splits at "." and
// reads each piece as an unsigned decimal ("+" allowed once); a piece that does not read is 0.
std::vector<std::uint64_t> parse_version(std::string_view text);
// True when `current` is lower than `required`, a missing position counting as 0.
bool is_update_required(std::string_view current, std::string_view required);
// True when the state holds a minimum version and the running version is below it.
bool update_required_now(const AppState& state);

}  // namespace zelkor
