#include "service/sync_outbox.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "storage/connection.h"
#include "storage/db_error.h"
#include "storage/document_states.h"
#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "storage/session_store.h"
#include "storage/statement.h"

namespace zelkor {

namespace {

// Every status text except the two accepted ones, as three ranges of the status index
// (business_id, status, client_created_at), so an outbox full of accepted operations is not
// walked: texts below "duplicate", between "duplicate" and "synced", and above "synced".
std::string unaccepted_rows_query_text() {
  return outbox_select(
      "\nFROM outbox\n"
      "WHERE (business_id = ?1 AND status < 'duplicate')\n"
      "   OR (business_id = ?1 AND status > 'duplicate' AND status < 'synced')\n"
      "   OR (business_id = ?1 AND status > 'synced')\n"
      "ORDER BY client_created_at, client_uuid");
}

constexpr std::string_view kUpsertOutbox =
    "INSERT INTO outbox\n"
    "(client_uuid, business_id, device_id, user_id, kind, payload, base_version,\n"
    "client_created_at, status, attempts, last_error, server_id, server_version, processed_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)\n"
    "ON CONFLICT(client_uuid) DO UPDATE SET\n"
    "status = excluded.status,\n"
    "attempts = excluded.attempts,\n"
    "last_error = excluded.last_error,\n"
    "server_id = excluded.server_id,\n"
    "server_version = excluded.server_version,\n"
    "processed_at = excluded.processed_at";

// The payload text as JSON; the parser's message when it is not JSON. nlohmann reports parse
// failures only by exception, so it is caught right here.
Expected<nlohmann::json, std::string> parse_payload(const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string(e.what()));
  }
}

}  // namespace

std::string unaccepted_outbox_rows_sql() { return unaccepted_rows_query_text(); }

Result<OutboxEntry> outbox_entry_from_record(OutboxRecord record) {
  auto payload = parse_payload(record.payload);
  if (!payload) {
    return fail(
        AppError::internal(std::string(kQueuedPayloadInvalidPrefix) + std::move(payload.error())));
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
  auto records = load_business_outbox_records(store, unaccepted_outbox_rows_sql(), business_id);
  if (!records) return fail(std::move(records.error()));

  // Parsed outside the store's lock.
  std::vector<OutboxEntry> entries;
  entries.reserve(records->size());
  for (OutboxRecord& record : *records) {
    auto entry = outbox_entry_from_record(std::move(record));
    if (!entry) return fail(std::move(entry.error()));
    entries.push_back(std::move(*entry));
  }
  return entries;
}

OutboxOutcome outbox_outcome(const OutboxEntry& entry) {
  return OutboxOutcome{entry.status,    entry.attempts,       entry.last_error,
                       entry.server_id, entry.server_version, entry.processed_at};
}

namespace {

bool is_menu_change(const std::string& kind) {
  return kind == "menu.price" || kind == "menu.toggle";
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

// The upsert of each entry, in the given order, the state refresh of the documents those rows
// belong to, and the versions of the menu items whose changes were accepted, in one
// transaction.
Result<void> write_entries(Storage& store, std::span<const OutboxEntry* const> entries) {
  if (entries.empty()) return {};
  const std::vector<AcceptedMenuVersion> menu_versions = accepted_menu_versions(entries);
  // Payload texts are made before the lock is taken.
  std::vector<std::string> payloads;
  std::vector<std::string> uuids;
  payloads.reserve(entries.size());
  uuids.reserve(entries.size());
  for (const OutboxEntry* entry : entries) {
    auto text = write_compact_json(entry->payload);
    if (!text) return fail(AppError::internal(std::move(text.error())));
    payloads.push_back(std::move(*text));
    uuids.push_back(entry->client_uuid);
  }

  return to_result(store.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = Transaction::begin(c);
    if (!tx) return fail(std::move(tx.error()));
    auto stmt = Statement::prepare(c, kUpsertOutbox);
    if (!stmt) return fail(std::move(stmt.error()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const OutboxEntry& e = *entries[i];
      stmt->reset();
      stmt->bind(1, e.client_uuid)
          .bind(2, e.business_id)
          .bind(3, e.device_id)
          .bind(4, e.user_id)
          .bind(5, e.kind)
          .bind(6, payloads[i])
          .bind(7, e.base_version)
          .bind(8, e.client_created_at)
          .bind(9, outbox_status_text(e.status))
          .bind(10, static_cast<std::int64_t>(e.attempts))
          .bind(11, e.last_error)
          .bind(12, e.server_id)
          .bind(13, e.server_version)
          .bind(14, e.processed_at);
      if (auto r = stmt->run(); !r) return r;
    }
    // The documents of the written rows follow them in the same transaction, and so do the
    // items whose changes the server accepted: the next change of an item is based on it.
    if (auto r = refresh_document_states_on(c, uuids); !r) return r;
    if (auto r = set_menu_versions_on(c, menu_versions); !r) return r;
    return tx->commit();
  }));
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
