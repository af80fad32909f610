/*
 * Writes back the outbox after a sync round, touching only the rows whose outcome fields changed.
 * The caller snapshots each entry with outbox_outcome before the round. Afterwards it passes the
 * snapshots and the updated entries, matched by position, to save_changed_outbox_entries. Every
 * write goes through write_entries, which bundles the rows with the item versions of accepted menu
 * changes into one write_outbox_outcomes transaction. rebase_changes_queued_meanwhile uses the
 * same snapshots to find changes the round newly saw accepted, then bases rows queued during the
 * round anew on the versions those changes got.
 */
#include "service/sync_outbox.h"

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/json_read.h"
#include "core/operation_catalog.h"
#include "core/outbox_chain.h"
#include "storage/menu_store.h"
#include "storage/outbox_store.h"

namespace zelkor {

// Only these fields are compared for change; a difference elsewhere in an entry does not cause a
// write.
OutboxOutcome outbox_outcome(const OutboxEntry& entry) {
  return OutboxOutcome{entry.status,       entry.attempts,       entry.last_error,
                       entry.server_id,    entry.server_version, entry.processed_at,
                       entry.base_version, entry.payload};
}

namespace {

bool is_menu_change(std::string_view kind) {
  const std::optional<OfflineOperation> operation = offline_operation_from_name(kind);
  // An unknown kind yields nullopt, which compares unequal to both, so it is not a menu change.
  return operation == OfflineOperation::menu_price || operation == OfflineOperation::menu_toggle;
}

// The item id of a menu change's payload: a JSON whole number within the signed 64-bit range.
std::optional<std::int64_t> menu_item_id(const nlohmann::json& payload) {
  if (!payload.is_object()) return std::nullopt;
  const auto it = payload.find("item_id");
  if (it == payload.end()) return std::nullopt;
  auto id = json_read::integer<std::int64_t>(*it);
  return id ? std::optional<std::int64_t>(*id) : std::nullopt;
}

// The item versions the server gave the accepted menu changes among the entries, in their
// order (the order they were pushed, so the server's latest comes last).
std::vector<AcceptedMenuVersion> accepted_menu_versions(
    std::span<const OutboxEntry* const> entries) {
  std::vector<AcceptedMenuVersion> versions;
  for (const OutboxEntry* entry : entries) {
    // Only accepted changes carry a version to record. A change without a non-empty server version
    // or a readable item_id is skipped.
    if (entry->status != OutboxStatus::synced && entry->status != OutboxStatus::duplicate) {
      continue;
    }
    if (!is_menu_change(entry->kind)) continue;
    if (!entry->server_version || entry->server_version->empty()) continue;
    const auto item_id = menu_item_id(entry->payload);
    if (!item_id) continue;
    versions.push_back(AcceptedMenuVersion{entry->business_id, *item_id, *entry->server_version});
  }
  return versions;
}

// The rows of the entries, in the given order, written with the versions of the menu items
// whose changes were accepted, in one transaction.
Result<void> write_entries(Storage& store, std::span<const OutboxEntry* const> entries) {
  // No entries means no transaction is opened at all.
  if (entries.empty()) return {};
  return write_outbox_outcomes(store, entries, accepted_menu_versions(entries));
}

}  // namespace

Result<void> save_outbox_entries(Storage& store, std::span<const OutboxEntry> entries) {
  std::vector<const OutboxEntry*> all;
  all.reserve(entries.size());
  // The pointers refer into the caller's span and are used only during this call.
  for (const OutboxEntry& entry : entries) all.push_back(&entry);
  return write_entries(store, all);
}

Result<void> save_changed_outbox_entries(Storage& store, std::span<const OutboxOutcome> before,
                                         std::span<const OutboxEntry> entries) {
  std::vector<const OutboxEntry*> changed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An entry with no snapshot at its position counts as changed: with 2 snapshots and 3 entries,
    // the third is always written.
    if (i < before.size() && before[i] == outbox_outcome(entries[i])) continue;
    changed.push_back(&entries[i]);
  }
  return write_entries(store, changed);
}

namespace {

bool accepted(OutboxStatus status) {
  return status == OutboxStatus::synced || status == OutboxStatus::duplicate;
}

}  // namespace

Result<void> rebase_changes_queued_meanwhile(Storage& store, std::int64_t business_id,
                                             std::span<const OutboxOutcome> before,
                                             std::span<const OutboxEntry> entries) {
  std::vector<const OutboxEntry*> leaders;
  for (std::size_t i = 0; i < entries.size() && i < before.size(); ++i) {
    const OutboxEntry& entry = entries[i];
    // A leader is an entry the round moved from unaccepted to accepted, for example pending before
    // and synced now. An entry that was already accepted before the round is skipped.
    if (accepted(before[i].status) || !accepted(entry.status)) continue;
    if (!entry.server_version || entry.server_version->empty() || !outbox_record_key(entry)) {
      continue;
    }
    leaders.push_back(&entry);
  }
  if (leaders.empty()) return {};

  std::unordered_set<std::string_view> known;
  // The views point into the strings of entries, which outlive this set.
  for (const OutboxEntry& entry : entries) known.insert(entry.client_uuid);
  std::vector<OutboxEntry> newcomers;
  for (OutboxEntry& entry : ZELKOR_TRY(load_unaccepted_outbox_entries(store, business_id))) {
    if (!known.contains(entry.client_uuid)) newcomers.push_back(std::move(entry));
  }
  if (newcomers.empty()) return {};

  // Snapshots are taken before rebasing, so only the newcomers the rebase altered are written.
  std::vector<OutboxOutcome> was;
  was.reserve(newcomers.size());
  for (const OutboxEntry& entry : newcomers) was.push_back(outbox_outcome(entry));
  for (const OutboxEntry* leader : leaders) {
    rebase_record_followers(newcomers, *leader, outbox_base_version(*leader),
                            leader->server_version);
  }
  return save_changed_outbox_entries(store, was, newcomers);
}

}  // namespace zelkor
