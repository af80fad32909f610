/*
 * Reads version texts into lists of numbers and compares them position by position, so the
 * register can tell whether its running version is below the minimum AppState holds.
 */
#include "service/version_check.h"

#include <algorithm>
#include <charconv>

#include "core/text.h"

namespace zelkor {

namespace {

std::uint64_t piece_number(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return 0;
  // An empty piece, or one with anything but digits after an optional "+", reads as 0, as does one
  // too large for 64 bits.
  for (char c : piece) {
    if (c < '0' || c > '9') return 0;
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (ec != std::errc() || end != piece.data() + piece.size()) return 0;
  return value;
}

}  // namespace

std::vector<std::uint64_t> parse_version(std::string_view text) {
  std::string_view rest = trim_white_space(text);
  while (!rest.empty() && rest.front() == 'v') rest.remove_prefix(1);
  // For example " v1.2.3-beta " keeps "1.2.3" and reads as {1, 2, 3}.
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) rest = rest.substr(0, dash);

  std::vector<std::uint64_t> numbers;
  for (;;) {
    const auto dot = rest.find('.');
    numbers.push_back(piece_number(rest.substr(0, dot)));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return numbers;
}

bool is_update_required(std::string_view current, std::string_view required) {
  const auto have = parse_version(current);
  const auto need = parse_version(required);
  const std::size_t length = std::max(have.size(), need.size());
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t a = i < have.size() ? have[i] : 0;
    const std::uint64_t b = i < need.size() ? need[i] : 0;
    // The first differing position decides: "1.2" against "1.2.1" pads to 1.2.0, so 0 < 1 and an
    // update is required.
    if (a != b) return a < b;
  }
  return false;
}

bool update_required_now(const AppState& state) {
  const auto minimum = state.min_app_version();
  return minimum && is_update_required(kRunningAppVersion, *minimum);
}

}  // namespace zelkor
