/*
 * Keeps, per business, the set of menu item ids that must be fetched again, stored as one JSON
 * array under a single meta key. read_marks parses the stored text leniently. mark and clear each
 * read the whole set, change it in memory and write it back only when its size changed. An empty
 * set deletes the key, so an absent key and an empty set mean the same.
 */
#include "service/menu_refetch.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "core/json_read.h"
#include "core/json_text.h"
#include "storage/session_store.h"

namespace zelkor {

namespace {

std::string marks_key(std::int64_t business_id) {
  return "menu_refetch_items:" + std::to_string(business_id);
}

// A missing key, text that does not parse, or a value that is not an array all give an empty set.
// Elements that are not integers are skipped, and std::set drops duplicates and keeps the ids in
// rising order.
Result<std::set<std::int64_t>> read_marks(Storage& store, std::int64_t business_id) {
  std::set<std::int64_t> marks;
  const auto stored = ZELKOR_TRY(get_meta(store, marks_key(business_id)));
  if (!stored) return marks;
  const auto value = read_json_text(*stored);
  if (!value || !value->is_array()) return marks;
  for (const auto& element : *value) {
    if (const auto id = json_read::integer<std::int64_t>(element)) marks.insert(*id);
  }
  return marks;
}

Result<void> write_marks(Storage& store, std::int64_t business_id,
                         const std::set<std::int64_t>& marks) {
  // The empty set is stored as no key at all rather than as an empty array.
  if (marks.empty()) return delete_meta(store, marks_key(business_id));
  const std::string text = ZELKOR_TRY(write_json_text(nlohmann::json(marks)));
  return set_meta(store, marks_key(business_id), text);
}

}  // namespace

Result<void> mark_menu_items_for_refetch(Storage& store, std::int64_t business_id,
                                         std::span<const std::int64_t> item_ids) {
  if (item_ids.empty()) return {};
  auto marks = ZELKOR_TRY(read_marks(store, business_id));
  const std::size_t before = marks.size();
  marks.insert(item_ids.begin(), item_ids.end());
  // Ids that were all marked already leave the size unchanged, so nothing is written.
  if (marks.size() == before) return {};
  return write_marks(store, business_id, marks);
}

Result<std::vector<std::int64_t>> menu_items_to_refetch(Storage& store, std::int64_t business_id) {
  const auto marks = ZELKOR_TRY(read_marks(store, business_id));
  return std::vector<std::int64_t>(marks.begin(), marks.end());
}

Result<void> clear_menu_refetch_marks(Storage& store, std::int64_t business_id,
                                      std::span<const std::int64_t> item_ids) {
  if (item_ids.empty()) return {};
  auto marks = ZELKOR_TRY(read_marks(store, business_id));
  const std::size_t before = marks.size();
  for (const std::int64_t id : item_ids) marks.erase(id);
  // Clearing ids that were never marked writes nothing: with marks {3, 7}, clearing {5} leaves the
  // size at 2 and returns without touching the store.
  if (marks.size() == before) return {};
  return write_marks(store, business_id, marks);
}

}  // namespace zelkor
