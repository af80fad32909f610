#include "service/sync_outbox.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "core/json_text.h"
#include "core/operation_catalog.h"
#include "service/service_texts.h"
#include "storage/menu_store.h"
#include "storage/outbox_store.h"
#include "storage/session_store.h"

namespace zelkor {

namespace {}  // namespace

Result<OutboxEntry> outbox_entry_from_record(OutboxRecord record) {
  auto payload = read_json_text(record.payload);
  if (!payload) {
    return fail(
        AppError::internal(std::string(kQueuedPayloadInvalidPrefix) + payload.error().payload()));
  }
  OutboxEntry entry;
  entry.client_uuid = std::move(record.client_uuid);
  entry.business_id = record.business_id;
  entry.device_id = std::move(record.device_id);
  entry.user_id = record.user_id;
  entry.kind = std::move(record.kind);
  entry.payload = std::move(*payload);
  entry.base_version = std::move(record.base_version);
  entry.client_created_at = std::move(record.client_created_at);
  entry.status = outbox_status_from_text(record.status);
  entry.attempts = record.attempts;
  entry.last_error = std::move(record.last_error);
  entry.server_id = record.server_id;
  entry.server_version = std::move(record.server_version);
  entry.processed_at = std::move(record.processed_at);
  return entry;
}

Result<std::vector<OutboxEntry>> load_unaccepted_outbox_entries(Storage& store,
                                                                std::int64_t business_id) {
  std::vector<OutboxRecord> records =
      ZELKOR_TRY(load_unaccepted_outbox_records(store, business_id));

  // Parsed outside the store's lock.
  std::vector<OutboxEntry> entries;
  entries.reserve(records.size());
  for (OutboxRecord& record : records) {
    entries.push_back(ZELKOR_TRY(outbox_entry_from_record(std::move(record))));
  }
  return entries;
}

OutboxOutcome outbox_outcome(const OutboxEntry& entry) {
  return OutboxOutcome{entry.status,    entry.attempts,       entry.last_error,
                       entry.server_id, entry.server_version, entry.processed_at};
}

namespace {

bool is_menu_change(std::string_view kind) {
  const std::optional<OfflineOperation> operation = offline_operation_from_name(kind);
  return operation == OfflineOperation::menu_price || operation == OfflineOperation::menu_toggle;
}

// The item id of a menu change's payload: a JSON whole number within the signed 64-bit range.
std::optional<std::int64_t> menu_item_id(const nlohmann::json& payload) {
  if (!payload.is_object()) return std::nullopt;
  const auto it = payload.find("item_id");
  if (it == payload.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(v);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

// The item versions the server gave the accepted menu changes among the entries, in their
// order (the order they were pushed, so the server's latest comes last).
std::vector<AcceptedMenuVersion> accepted_menu_versions(
    std::span<const OutboxEntry* const> entries) {
  std::vector<AcceptedMenuVersion> versions;
  for (const OutboxEntry* entry : entries) {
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

// The stored row of an entry: the payload as compact JSON text, the status as its stored text.
Result<OutboxRecord> outbox_record_from_entry(const OutboxEntry& entry) {
  std::string text = ZELKOR_TRY(write_json_text(entry.payload));
  OutboxRecord record;
  record.client_uuid = entry.client_uuid;
  record.business_id = entry.business_id;
  record.device_id = entry.device_id;
  record.user_id = entry.user_id;
  record.kind = entry.kind;
  record.payload = std::move(text);
  record.base_version = entry.base_version;
  record.client_created_at = entry.client_created_at;
  record.status = std::string(outbox_status_text(entry.status));
  record.attempts = entry.attempts;
  record.last_error = entry.last_error;
  record.server_id = entry.server_id;
  record.server_version = entry.server_version;
  record.processed_at = entry.processed_at;
  return record;
}

// The rows of the entries, in the given order, written with the versions of the menu items
// whose changes were accepted, in one transaction. The payload texts are made before the
// store's lock is taken.
Result<void> write_entries(Storage& store, std::span<const OutboxEntry* const> entries) {
  if (entries.empty()) return {};
  const std::vector<AcceptedMenuVersion> menu_versions = accepted_menu_versions(entries);
  std::vector<OutboxRecord> rows;
  rows.reserve(entries.size());
  for (const OutboxEntry* entry : entries)
    rows.push_back(ZELKOR_TRY(outbox_record_from_entry(*entry)));
  return write_outbox_outcomes(store, rows, menu_versions);
}

}  // namespace

Result<void> save_outbox_entries(Storage& store, std::span<const OutboxEntry> entries) {
  std::vector<const OutboxEntry*> all;
  all.reserve(entries.size());
  for (const OutboxEntry& entry : entries) all.push_back(&entry);
  return write_entries(store, all);
}

Result<void> save_changed_outbox_entries(Storage& store, std::span<const OutboxOutcome> before,
                                         std::span<const OutboxEntry> entries) {
  std::vector<const OutboxEntry*> changed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i < before.size() && before[i] == outbox_outcome(entries[i])) continue;
    changed.push_back(&entries[i]);
  }
  return write_entries(store, changed);
}

}  // namespace zelkor
