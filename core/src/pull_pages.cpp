/*
 * Merges the pages of a pull into one PullResponse and compares decimal version counters. Records
 * in each list are merged by their key, so a record seen again on a later page replaces the
 * earlier copy in place. Single values such as the cursor and profile take the newest page's value
 * when that page has one. pull_page_is_last decides when to stop asking for pages.
 */
#include "core/pull_pages.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace zelkor {

namespace {

using json = nlohmann::json;

bool is_counter(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view without_leading_zeros(std::string_view text) {
  const auto first = text.find_first_not_of('0');
  // An all-zero text becomes "0", so "000" and "0" compare equal.
  return first == std::string_view::npos ? std::string_view("0") : text.substr(first);
}

// The record's key as text: a string member as it is, a number by its JSON text, so that 7 and
// "7" stay apart; none when the member is missing or of another type.
std::optional<std::string> record_key(const json& record, const char* name) {
  if (!record.is_object()) return std::nullopt;
  const auto found = record.find(name);
  if (found == record.end()) return std::nullopt;
  // Prefixes keep kinds apart: "7" becomes "s7" and 7 becomes "n7".
  if (found->is_string()) return "s" + found->get<std::string>();
  if (found->is_number_integer()) return "n" + found->dump();
  return std::nullopt;
}

// A later record with a known key overwrites the earlier one at its position. A keyless record is
// always appended, and two records in one page with the same key collapse to the later one.
void fold_records(std::vector<json>& gathered, std::vector<json> page, const char* key_name) {
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < gathered.size(); ++i) {
    if (auto key = record_key(gathered[i], key_name)) position.emplace(std::move(*key), i);
  }
  for (json& record : page) {
    auto key = record_key(record, key_name);
    if (key) {
      if (const auto at = position.find(*key); at != position.end()) {
        gathered[at->second] = std::move(record);
        continue;
      }
      position.emplace(std::move(*key), gathered.size());
    }
    gathered.push_back(std::move(record));
  }
}

}  // namespace

bool version_is_older(std::string_view candidate, std::string_view held) {
  if (!is_counter(candidate) || !is_counter(held)) return false;
  const std::string_view a = without_leading_zeros(candidate);
  const std::string_view b = without_leading_zeros(held);
  // Counters compare as numbers: "0099" against "100" strips to "99" and "100", and the shorter
  // one is older. When either text is not all digits, the result is false.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string newer_version(std::string a, std::string b) {
  // An empty `a` gives `b`. Equal counters, or texts that are not counters, keep `a`.
  if (a.empty()) return b;
  return version_is_older(a, b) ? std::move(b) : std::move(a);
}

void fold_pull_page(PullResponse& gathered, PullResponse page) {
  fold_records(gathered.menu, std::move(page.menu), "id");
  fold_records(gathered.orders, std::move(page.orders), "client_uuid");
  fold_records(gathered.expenses, std::move(page.expenses), "client_uuid");
  if (page.cursor) gathered.cursor = std::move(page.cursor);
  if (page.profile) gathered.profile = std::move(page.profile);
  // An empty allowlist on a page leaves the gathered one unchanged.
  if (!page.allowlist.empty()) gathered.allowlist = std::move(page.allowlist);
  if (page.server_time) gathered.server_time = std::move(page.server_time);
  if (page.limits) gathered.limits = std::move(page.limits);
}

bool pull_page_is_last(const std::optional<std::string>& sent_cursor, const PullResponse& page) {
  // The pull stops when the page has no cursor, when the cursor was not moved, or when the page
  // brought no records.
  if (!page.cursor || page.cursor == sent_cursor) return true;
  return page.menu.empty() && page.orders.empty() && page.expenses.empty();
}

}  // namespace zelkor
