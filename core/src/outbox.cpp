/*
 * Keeps the outbox's entry states in step: status texts, counts of unsynced and conflicting
 * entries, and the order in which entries are pushed. Entries are marked failed, synced,
 * conflicting or duplicate, each found by its client UUID. All functions work on a caller-owned
 * span and change entries only through the mark_* calls. A check for a canonical lowercase UUID is
 * included too.
 */
#include "core/outbox.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/rfc3339.h"

namespace zelkor {
namespace {

// Indexed by the OutboxStatus value, so the order must follow that enum.
constexpr std::array<std::string_view, 7> kStatusTexts = {
    "pending", "sending", "synced", "duplicate", "failed", "conflict", "ended",
};

// The push order's key of one pending entry, made once before sorting.
struct PushKey {
  // Index of the entry in the caller's span.
  std::size_t position;
  std::optional<DateTime> created;  // none when the text is not an RFC 3339 date-time
};

Expected<void, OutboxError> not_found() { return fail(OutboxError::not_found); }

}  // namespace

std::string_view outbox_status_text(OutboxStatus status) {
  const auto code = static_cast<std::size_t>(status);
  // A value past the table gives "pending".
  return code < kStatusTexts.size() ? kStatusTexts[code] : kStatusTexts[0];
}

OutboxStatus outbox_status_from_text(std::string_view text) {
  // The search starts at 1, so both "pending" and any unknown text map to pending.
  for (std::size_t code = 1; code < kStatusTexts.size(); ++code) {
    if (text == kStatusTexts[code]) return static_cast<OutboxStatus>(code);
  }
  return OutboxStatus::pending;
}

std::string_view outbox_error_text(OutboxError error) {
  switch (error) {
    case OutboxError::not_found:
      return "outbox entry not found";
  }
  return "outbox entry not found";
}

bool is_unsynced(OutboxStatus status) {
  // Failed, conflict and ended entries count as unsynced too.
  return status != OutboxStatus::synced && status != OutboxStatus::duplicate;
}

std::size_t count_unsynced(std::span<const OutboxEntry> entries) {
  return static_cast<std::size_t>(std::count_if(
      entries.begin(), entries.end(), [](const OutboxEntry& e) { return is_unsynced(e.status); }));
}

std::size_t count_conflicts(std::span<const OutboxEntry> entries) {
  return static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(),
                    [](const OutboxEntry& e) { return e.status == OutboxStatus::conflict; }));
}

std::vector<std::size_t> pending_indices(std::span<const OutboxEntry> entries) {
  std::vector<std::size_t> positions;
  // Positions come back in storage order, with no sorting.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].status == OutboxStatus::pending) positions.push_back(i);
  }
  return positions;
}

namespace {

template <class Keep>
std::vector<std::size_t> in_push_order(std::span<const OutboxEntry> entries, Keep keep) {
  std::vector<PushKey> keys;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!keep(entries[i].status)) continue;
    keys.push_back(PushKey{i, parse_rfc3339(entries[i].client_created_at)});
  }
  // std::string_view compares through char_traits<char>, which orders bytes as unsigned values
  // and puts a prefix before the longer text.
  std::stable_sort(keys.begin(), keys.end(), [&](const PushKey& a, const PushKey& b) {
    const OutboxEntry& ea = entries[a.position];
    const OutboxEntry& eb = entries[b.position];
    // A parsed time sorts before an unparsed one, whatever the text.
    if (a.created.has_value() != b.created.has_value()) return a.created.has_value();
    if (a.created) {
      if (auto c = *a.created <=> *b.created; c != 0) return c < 0;
    } else {
      if (auto c = std::string_view(ea.client_created_at) <=> eb.client_created_at; c != 0) {
        return c < 0;
      }
    }
    return std::string_view(ea.client_uuid) < std::string_view(eb.client_uuid);
  });
  std::vector<std::size_t> positions;
  positions.reserve(keys.size());
  for (const PushKey& key : keys) positions.push_back(key.position);
  return positions;
}

}  // namespace

std::vector<std::size_t> pending_in_order(std::span<const OutboxEntry> entries) {
  return in_push_order(entries, [](OutboxStatus s) { return s == OutboxStatus::pending; });
}

std::vector<std::size_t> queued_in_order(std::span<const OutboxEntry> entries) {
  return in_push_order(entries, [](OutboxStatus s) {
    // Failed entries go out again, mixed with pending ones in the same order.
    return s == OutboxStatus::pending || s == OutboxStatus::failed;
  });
}

OutboxEntry* find_outbox_entry(std::span<OutboxEntry> entries, std::string_view client_uuid) {
  for (OutboxEntry& entry : entries) {
    // When two entries share a UUID, the first one in the span is the one returned and changed.
    if (entry.client_uuid == client_uuid) return &entry;
  }
  return nullptr;
}

Expected<void, OutboxError> mark_failed(std::span<OutboxEntry> entries,
                                        std::string_view client_uuid, std::string_view text) {
  OutboxEntry* entry = find_outbox_entry(entries, client_uuid);
  if (entry == nullptr) return not_found();
  // Server id, version and processed time stay as they were.
  entry->status = OutboxStatus::failed;
  entry->last_error = std::string(text);
  return {};
}

Expected<void, OutboxError> mark_synced(std::span<OutboxEntry> entries,
                                        std::string_view client_uuid, std::int64_t server_id,
                                        std::string_view server_version,
                                        std::string_view processed_at) {
  OutboxEntry* entry = find_outbox_entry(entries, client_uuid);
  if (entry == nullptr) return not_found();
  entry->status = OutboxStatus::synced;
  // A sync clears any error left from an earlier failure.
  entry->last_error.reset();
  entry->server_id = server_id;
  entry->server_version = std::string(server_version);
  entry->processed_at = std::string(processed_at);
  return {};
}

Expected<void, OutboxError> mark_conflict(std::span<OutboxEntry> entries,
                                          std::string_view client_uuid, std::string_view text) {
  OutboxEntry* entry = find_outbox_entry(entries, client_uuid);
  if (entry == nullptr) return not_found();
  entry->status = OutboxStatus::conflict;
  entry->last_error = std::string(text);
  return {};
}

Expected<void, OutboxError> mark_duplicate(std::span<OutboxEntry> entries,
                                           std::string_view client_uuid, std::int64_t server_id,
                                           std::optional<std::string_view> server_version) {
  OutboxEntry* entry = find_outbox_entry(entries, client_uuid);
  if (entry == nullptr) return not_found();
  entry->status = OutboxStatus::duplicate;
  entry->server_id = server_id;
  // With no version given, the entry keeps the one it had; last_error is left as it is.
  if (server_version) entry->server_version = std::string(*server_version);
  return {};
}

bool is_lowercase_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The positions 8, 13, 18 and 23 are the hyphens of the 8-4-4-4-12 layout. Every other
    // character must be a lowercase hex digit, so uppercase is refused.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  const char version = text[14];
  const char variant = text[19];
  // The version digit at 14 must be 1 to 5, and the variant digit at 19 must be 8, 9, a or b.
  return version >= '1' && version <= '5' &&
         (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

}  // namespace zelkor
