/*
 * Orders the server's version texts and offers the same order to SQL. version_is_newer settles
 * empty texts first, then compares two all-digit texts by value (length after leading zeros are
 * stripped, then bytes), and any other pair byte by byte. version_is_newer_sql reads its two SQL
 * arguments as text and answers 1 or 0, and register_version_function installs it on the
 * connection's handle.
 */
#include "storage/version_order.h"

#include <algorithm>

namespace zelkor {
namespace {

bool is_decimal(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A text of only zeros becomes "0", so "000" and "0" compare equal.
std::string_view strip_leading_zeros(std::string_view digits) {
  const auto first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

std::string_view text_arg(sqlite3_value* value) {
  // An SQL NULL reads as the empty text, which version_is_newer treats as older than any version.
  if (sqlite3_value_type(value) == SQLITE_NULL) return {};
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const int size = sqlite3_value_bytes(value);
  return bytes != nullptr ? std::string_view(bytes, static_cast<std::size_t>(size))
                          : std::string_view();
}

void version_is_newer_sql(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 2) {
    sqlite3_result_error(ctx, "version_is_newer takes two arguments", -1);
    return;
  }
  // Read both texts before either pointer may be invalidated by a later conversion.
  const std::string candidate(text_arg(argv[0]));
  const std::string current(text_arg(argv[1]));
  sqlite3_result_int(ctx, version_is_newer(candidate, current) ? 1 : 0);
}

}  // namespace

bool version_is_newer(std::string_view candidate, std::string_view current) {
  if (candidate.empty()) return false;
  if (current.empty()) return true;
  if (is_decimal(candidate) && is_decimal(current)) {
    const auto a = strip_leading_zeros(candidate);
    const auto b = strip_leading_zeros(current);
    // Equal lengths of zero-free digits compare by bytes exactly as by value. For example, "0100"
    // against "99" strips to "100" against "99", and three digits beat two, so it is newer.
    if (a.size() != b.size()) return a.size() > b.size();
    return a > b;
  }
  // A mixed pair falls here: "10" against "v9" compares '1' with 'v', so it is not newer.
  return candidate > current;
}

DbResult<void> register_version_function(Connection& conn) {
  // SQLITE_DETERMINISTIC and SQLITE_INNOCUOUS mark the same answer for the same arguments and no
  // side effects, which lets the engine use the function where it requires such functions.
  const int rc = sqlite3_create_function_v2(
      conn.get(), "version_is_newer", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
      nullptr, &version_is_newer_sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(conn.last_error());
  return {};
}

}  // namespace zelkor
