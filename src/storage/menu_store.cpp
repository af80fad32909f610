/*
 * Merges the server's pulled catalogue into menu_items, applies and queues the register's own item
 * changes, writes the versions the server gave accepted changes, lists items, and keeps each
 * business's notes of pulled items it refused in the meta store. upsert_menu_items reads each
 * pulled value, asks held_row_unless_changed whether an unsent outbox change or a newer held copy
 * must stand, then upserts the item, filling the members it lacks from the held row;
 * note_refused_menu_items then rewrites the notes. Each storage.with_connection call is its own
 * lock scope, so the merge is not one transaction. queue_and_apply_menu_change is the one place
 * where outbox, item and audit rows share a transaction.
 */
#include "storage/menu_store.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/json_read.h"
#include "core/json_text.h"
#include "core/pull_pages.h"
#include "core/pulled_menu_item.h"
#include "storage/row_columns.h"
#include "storage/session_store.h"
#include "storage/statement.h"
#include "storage/vocabulary_sql.h"

namespace zelkor {
namespace {

// The count of the business's (?1) menu changes of item ?2 that the server has not taken.
const std::string& unsent_item_changes_sql() {
  // Built once, on the first call, from kUnsentStatuses. The item id is matched inside the queued
  // payload through json_extract, so a queued operation whose payload has no $.item_id never
  // counts for any item.
  static const std::string sql =
      "SELECT COUNT(*) FROM outbox WHERE business_id = ?1 "
      "AND kind IN ('menu.price','menu.toggle') AND status IN (" +
      sql_literals(kUnsentStatuses) + ") AND json_extract(payload, '$.item_id') = ?2";
  return sql;
}

// The item as the register holds it, and whether it must keep it whole: a local change the server
// has not taken stays in force until it does, and a copy older than the one held (an old page of
// the change log) never replaces it.
struct HeldMenuRow {
  // When true the caller skips the item entirely, and the other fields are left empty; they hold
  // the stored values only when the held row was read.
  bool keep = false;
  std::string name;
  std::string category;
  std::int64_t price = 0;
  bool is_active = false;
};

// Three outcomes: an unsent change gives a row with keep set and nothing read from menu_items; an
// item not held gives no row; a held item gives its values, with keep set when the pulled version
// counts below the held one. The outbox check comes first, so a local change on its way blocks the
// pull even for an item not yet held.
DbResult<std::optional<HeldMenuRow>> held_row_unless_changed(Connection& c,
                                                             std::int64_t business_id,
                                                             const PulledMenuItem& item) {
  auto stmt = ZELKOR_TRY(Statement::prepare(c, unsent_item_changes_sql()));
  stmt.bind(1, business_id).bind(2, item.id);
  if (ZELKOR_TRY(query_count(stmt)) > 0) {
    HeldMenuRow changed;
    changed.keep = true;
    return changed;
  }
  auto held = ZELKOR_TRY(Statement::prepare(c,
                                            "SELECT version, name, category, price, is_active "
                                            "FROM menu_items WHERE business_id = ?1 AND id = ?2"));
  held.bind(1, business_id).bind(2, item.id);
  if (!ZELKOR_TRY(held.step())) return std::optional<HeldMenuRow>();
  HeldMenuRow row;
  // A null stored version is handed to version_is_older as empty text.
  row.keep = version_is_older(item.version, ZELKOR_TRY(held.optional_text(0)).value_or(""));
  row.name = ZELKOR_TRY(held.optional_text(1)).value_or("");
  row.category = ZELKOR_TRY(held.optional_text(2)).value_or("");
  row.price = ZELKOR_TRY(held.integer(3));
  // Any stored value other than 1 reads as inactive.
  row.is_active = ZELKOR_TRY(held.integer(4)) == 1;
  return row;
}

// The field is the first refusal's; sent joins every refusal as "field: value", so refusals of
// price with text 45000 and of name with empty text give "price: 45000, name: (missing)".
RefusedMenuItem refused_item(const PulledMenuItem& item, std::string held_name, bool held) {
  RefusedMenuItem out;
  out.item_id = item.id;
  // The name the cashier knows the item by: the one held, else the server's when it reads.
  out.name = held ? std::move(held_name) : item.name.value_or("");
  out.held = held;
  out.field = item.refusals.front().field;
  for (const PulledItemRefusal& refusal : item.refusals) {
    if (!out.sent.empty()) out.sent += ", ";
    out.sent += pulled_field_name(refusal.field);
    out.sent += ": ";
    out.sent += refusal.sent.empty() ? "(missing)" : refusal.sent;
  }
  return out;
}

// Business 7 gives "menu_refused_items:7".
std::string refused_items_key(std::int64_t business_id) {
  return std::string(kRefusedMenuItemsKey) + std::to_string(business_id);
}

// Writes both price and availability of one item; an unknown item changes nothing.
DbResult<void> update_menu_row(Connection& c, std::int64_t business_id, std::int64_t item_id,
                               std::int64_t price, bool is_active, std::string_view now) {
  auto stmt = ZELKOR_TRY(Statement::prepare(c,
                                            "UPDATE menu_items SET price = ?1, is_active = ?2, "
                                            "updated_at = ?3 WHERE business_id = ?4 AND id = ?5"));
  // updated_at is written even when price and availability are unchanged.
  stmt.bind(1, price).bind(2, is_active).bind(3, now).bind(4, business_id).bind(5, item_id);
  return stmt.run();
}

}  // namespace

// One statement is prepared and reset for each id under a single lock; matching ids come back in
// the order given, and an id given twice appears twice.
Result<std::vector<std::int64_t>> menu_items_with_unsent_changes(
    Storage& storage, std::int64_t business_id, std::span<const std::int64_t> item_ids) {
  return to_result(
      storage.with_connection([&](Connection& c) -> DbResult<std::vector<std::int64_t>> {
        auto stmt = ZELKOR_TRY(Statement::prepare(c, unsent_item_changes_sql()));
        std::vector<std::int64_t> held;
        for (const std::int64_t id : item_ids) {
          stmt.reset();
          stmt.bind(1, business_id).bind(2, id);
          if (ZELKOR_TRY(query_count(stmt)) > 0) held.push_back(id);
        }
        return held;
      }));
}

// refused and taken collect across all items and are written once, after the loop ends or stops.
Result<void> upsert_menu_items(Storage& storage, std::int64_t business_id,
                               const std::vector<nlohmann::json>& items) {
  std::vector<RefusedMenuItem> refused;
  std::vector<std::int64_t> taken;
  auto merge = [&]() -> Result<void> {
    for (const nlohmann::json& value : items) {
      // A value that does not read as an item at all is dropped without a note.
      std::optional<PulledMenuItem> item = pulled_menu_item_from_value(value);
      if (!item) continue;
      if (item->id == 0) {
        // No id the register can keep: never stored nor sold, and the cashier is told.
        refused.push_back(refused_item(*item, std::string(), false));
        continue;
      }

      // Each item's read takes the lock on its own, and its write below takes it again.
      const std::optional<HeldMenuRow> held = ZELKOR_TRY(to_result(storage.with_connection(
          [&](Connection& c) { return held_row_unless_changed(c, business_id, *item); })));
      // An item kept whole is neither refused nor taken, so any note it already has is left as it
      // is.
      if (held && held->keep) continue;

      if (!item->refusals.empty()) {
        // A value the register cannot take for what the server meant keeps the one held; an item
        // it never held is not taken at all, so it cannot be sold at a price nobody set.
        refused.push_back(refused_item(*item, held ? held->name : std::string(), held.has_value()));
        if (!held) continue;
      } else {
        // Listed as taken, so note_refused_menu_items drops any earlier note for this item.
        taken.push_back(item->id);
      }

      // A member the pulled item lacks takes the held value, else empty text, zero or inactive: a
      // held price of 12000 stays 12000, while a new item sent without refusals and without a
      // price is written at 0.
      const std::string name = item->name.value_or(held ? held->name : std::string());
      const std::string category = item->category.value_or(held ? held->category : std::string());
      const std::int64_t price = item->price.value_or(held ? held->price : 0);
      const bool is_active = item->is_active.value_or(held ? held->is_active : false);
      const std::string now = storage.now_text();

      ZELKOR_TRY_VOID(to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
        // The conflict target needs a unique key on (business_id, id); the pulled version replaces
        // the held one even when some members came from the held row.
        auto stmt = ZELKOR_TRY(Statement::prepare(
            c,
            "INSERT INTO menu_items (id, business_id, name, category, price, is_active, version, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
            "ON CONFLICT(business_id, id) DO UPDATE SET name = excluded.name, "
            "category = excluded.category, price = excluded.price, "
            "is_active = excluded.is_active, version = excluded.version, "
            "updated_at = excluded.updated_at"));
        stmt.bind(1, item->id)
            .bind(2, business_id)
            .bind(3, name)
            .bind(4, category)
            .bind(5, price)
            .bind(6, is_active)
            .bind(7, item->version)
            .bind(8, now);
        return stmt.run();
      })));
    }
    return {};
  };
  // merge stops at its first failure; the notes are written in every case, so refusals collected
  // before the failure are kept.
  auto merged = merge();
  // The items merged before a failure stay, and so does what the cashier is told about them.
  auto noted = note_refused_menu_items(storage, business_id, refused, taken);
  // A merge failure is reported over a failure to write the notes.
  if (!merged) return merged;
  return noted;
}

Result<void> update_menu_item(Storage& storage, std::int64_t business_id, std::int64_t item_id,
                              std::int64_t price, bool is_active) {
  // The time is taken before the lock is held.
  const std::string now = storage.now_text();
  return to_result(storage.with_connection([&](Connection& c) {
    return update_menu_row(c, business_id, item_id, price, is_active, now);
  }));
}

Result<void> queue_menu_change(Storage& storage, const OutboxEntry& operation) {
  // Checked before the payload is serialised, so a damaged store refuses without touching the
  // connection.
  ZELKOR_TRY_VOID(storage.check_writable());
  const std::string payload = ZELKOR_TRY(write_json_text(operation.payload));
  return to_result(storage.with_connection(
      [&](Connection& c) -> DbResult<void> { return insert_outbox_row(c, operation, payload); }));
}

Result<void> queue_and_apply_menu_change(Storage& storage, const LocalMenuChange& change) {
  ZELKOR_TRY_VOID(storage.check_writable());
  const std::string payload = ZELKOR_TRY(write_json_text(change.operation.payload));
  const std::string audit_text = ZELKOR_TRY(write_json_text(change.audit_payload));
  const std::string now = storage.now_text();
  const OutboxEntry& op = change.operation;
  // A step that fails returns before commit, so the outbox row, the item update and the audit row
  // are written together or not at all.
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    ZELKOR_TRY_VOID(insert_outbox_row(c, op, payload));
    ZELKOR_TRY_VOID(
        update_menu_row(c, op.business_id, change.item_id, change.price, change.is_active, now));
    ZELKOR_TRY_VOID(insert_audit_row(c, op.business_id, op.user_id, op.kind, audit_text, now));
    return tx.commit();
  }));
}

DbResult<void> set_menu_versions_on(Connection& c, std::span<const AcceptedMenuVersion> versions) {
  // Nothing given: nothing prepared and nothing written.
  if (versions.empty()) return {};
  auto stmt = ZELKOR_TRY(Statement::prepare(c,
                                            "UPDATE menu_items SET version = ?1 "
                                            "WHERE business_id = ?2 AND id = ?3"));
  for (const AcceptedMenuVersion& v : versions) {
    // Reset before each rebinding so the one prepared statement can run once per version.
    stmt.reset();
    stmt.bind(1, v.version).bind(2, v.business_id).bind(3, v.item_id);
    ZELKOR_TRY_VOID(stmt.run());
  }
  return {};
}

Result<void> set_menu_versions(Storage& storage, std::span<const AcceptedMenuVersion> versions) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    ZELKOR_TRY_VOID(set_menu_versions_on(c, versions));
    return tx.commit();
  }));
}

Result<std::vector<MenuItem>> list_menu_items(Storage& storage, std::int64_t business_id) {
  return to_result(storage.with_connection([&](Connection& c) -> DbResult<std::vector<MenuItem>> {
    Statement stmt = ZELKOR_TRY(Statement::prepare(c,
                                                   "SELECT id, name, category, price, is_active, "
                                                   "version FROM menu_items WHERE business_id = ?1 "
                                                   "ORDER BY category, name"));
    stmt.bind(1, business_id);
    std::vector<MenuItem> items;
    while (ZELKOR_TRY(stmt.step())) {
      MenuItem item;
      item.id = ZELKOR_TRY(stmt.integer(0));
      item.name = ZELKOR_TRY(stmt.text(1));
      item.category = ZELKOR_TRY(stmt.text(2));
      item.price = ZELKOR_TRY(stmt.integer(3));
      item.is_active = ZELKOR_TRY(stmt.integer(4)) == 1;
      item.version = ZELKOR_TRY(stmt.text(5));
      items.push_back(std::move(item));
    }
    return items;
  }));
}

// Gives the member's name as the server spells it, which is also the text stored in the notes'
// field member and matched when they are read back.
std::string_view pulled_field_name(PulledItemField field) {
  switch (field) {
    case PulledItemField::price:
      return "price";
    case PulledItemField::name:
      return "name";
    case PulledItemField::category:
      return "category";
    case PulledItemField::is_active:
      return "is_active";
    case PulledItemField::id:
      return "id";
  }
  // Reached only by a value matching no case, which reads as "price".
  return "price";
}

Result<std::vector<RefusedMenuItem>> refused_menu_items(Storage& storage,
                                                        std::int64_t business_id) {
  // No stored value, text that does not parse (parse runs without exceptions), or a value that is
  // not an array all give an empty list.
  const auto stored = ZELKOR_TRY(get_meta(storage, refused_items_key(business_id)));
  std::vector<RefusedMenuItem> out;
  if (!stored) return out;
  const auto parsed = nlohmann::json::parse(*stored, nullptr, false);
  if (!parsed.is_array()) return out;
  for (const nlohmann::json& note : parsed) {
    // Entries that are not objects or lack an integer item_id are skipped; other members that are
    // missing or of the wrong type read as empty text or false.
    if (!note.is_object()) continue;
    const auto found_id = note.find("item_id");
    if (found_id == note.end()) continue;
    const auto id = json_read::integer<std::int64_t>(*found_id);
    if (!id) continue;
    RefusedMenuItem item;
    item.item_id = *id;
    auto text = [&note](const char* name) {
      const auto found = note.find(name);
      return found != note.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    item.name = text("name");
    item.sent = text("sent");
    item.at = text("at");
    const auto held = note.find("held");
    item.held = held != note.end() && held->is_boolean() && held->get<bool>();
    const std::string field = text("field");
    // A field text matching no member leaves the default, price.
    for (const PulledItemField f :
         {PulledItemField::price, PulledItemField::name, PulledItemField::category,
          PulledItemField::is_active, PulledItemField::id}) {
      if (field == pulled_field_name(f)) item.field = f;
    }
    out.push_back(std::move(item));
  }
  return out;
}

// Stored notes for items 3 and 5, with 5 taken and 8 refused, become notes for 3 and 8, with 8
// stamped now.
Result<void> note_refused_menu_items(Storage& storage, std::int64_t business_id,
                                     const std::vector<RefusedMenuItem>& refused,
                                     const std::vector<std::int64_t>& taken) {
  std::vector<RefusedMenuItem> notes = ZELKOR_TRY(refused_menu_items(storage, business_id));
  const std::size_t before = notes.size();
  // Refused ids are dropped here as well, so their fresh notes below replace the stored ones.
  std::erase_if(notes, [&](const RefusedMenuItem& note) {
    return std::find(taken.begin(), taken.end(), note.item_id) != taken.end() ||
           std::any_of(refused.begin(), refused.end(),
                       [&](const RefusedMenuItem& r) { return r.item_id == note.item_id; });
  });
  // Nothing refused and nothing dropped: the meta row is left unwritten.
  if (refused.empty() && notes.size() == before) return {};
  const std::string now = storage.now_text();
  // Copied so the time can be set; a later refusal of the same id in one call replaces an earlier
  // one.
  for (RefusedMenuItem item : refused) {
    std::erase_if(notes, [&](const RefusedMenuItem& n) { return n.item_id == item.item_id; });
    item.at = now;
    notes.push_back(std::move(item));
  }
  std::sort(notes.begin(), notes.end(), [](const RefusedMenuItem& a, const RefusedMenuItem& b) {
    return a.item_id < b.item_id;
  });
  // With no notes left the key is deleted rather than stored as an empty array.
  if (notes.empty()) return delete_meta(storage, refused_items_key(business_id));
  nlohmann::json array = nlohmann::json::array();
  for (const RefusedMenuItem& note : notes) {
    array.push_back({{"item_id", note.item_id},
                     {"name", note.name},
                     {"held", note.held},
                     {"field", pulled_field_name(note.field)},
                     {"sent", note.sent},
                     {"at", note.at}});
  }
  // A held name may hold bytes that are not UTF-8: they are written as U+FFFD.
  return set_meta(storage, refused_items_key(business_id), write_json_text_replacing(array));
}

}  // namespace zelkor
