// The outbox queue: one entry per operation made on the register until the server has given its
// outcome, the entry's status with its stored texts, and the pure operations on a list of
// entries (counts, the four outcome marks, the push order, the lowercase-UUID test).
// The core keeps no outbox of its own: the store holds the rows, and these functions only read or
// change the list the caller hands in. Each entry owns its texts and payload.
// Thread contract: no state; a mark needs the list exclusively while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace zelkor {

// Where an entry stands; the values are the status codes.
enum class OutboxStatus : std::uint8_t {
  pending = 0,    // waiting to be pushed
  sending = 1,    // selected for the push in progress
  synced = 2,     // accepted by the server
  duplicate = 3,  // the server already had the operation
  failed = 4,     // refused by the server, or left without an answer
  conflict = 5,   // the server reported a conflict with its own data
  // ended by the cashier (an edit she gave up to keep the server's order): kept as the record of
  // what she gave up, never sent, and no conflict of the sync health
  ended = 6,
};

// The stored text: "pending", "sending", "synced", "duplicate", "failed", "conflict" or "ended".
std::string_view outbox_status_text(OutboxStatus status);
// Reads a stored text back by exact bytes; every text outside the five non-pending ones
// ("pending", an upper-case form and anything unknown included) reads as pending.
OutboxStatus outbox_status_from_text(std::string_view text);

struct OutboxEntry {
  std::string client_uuid;  // lowercase UUID made on the register; unique in the outbox
  std::int64_t business_id = 0;
  std::string device_id;
  std::int64_t user_id = 0;
  std::string kind;  // operation name, e.g. "order.create"
  nlohmann::json payload;
  std::optional<std::string> base_version;
  std::string client_created_at;  // RFC 3339 text as stored by its maker
  OutboxStatus status = OutboxStatus::pending;
  std::uint32_t attempts = 0;  // pushes the entry has taken part in
  std::optional<std::string> last_error;
  std::optional<std::int64_t> server_id;
  std::optional<std::string> server_version;
  std::optional<std::string> processed_at;

  bool operator==(const OutboxEntry&) const = default;
};

// The error of a mark; the only case is an entry that is not in the list.
enum class OutboxError : std::uint8_t {
  not_found = 1,
};

// "outbox entry not found".
std::string_view outbox_error_text(OutboxError error);

// True for an entry whose status is neither synced nor duplicate.
bool is_unsynced(OutboxStatus status);
std::size_t count_unsynced(std::span<const OutboxEntry> entries);
std::size_t count_conflicts(std::span<const OutboxEntry> entries);

// Positions of the pending entries, in list order.
std::vector<std::size_t> pending_indices(std::span<const OutboxEntry> entries);

// Positions of the pending entries in push order: by the instant `client_created_at` names
// (each text parsed once), then by the bytes of `client_uuid`; texts that are not RFC 3339
// date-times come after every parsed one, by their bytes and then `client_uuid`. Stable, so
// entries with equal keys keep their list order. The entries are neither copied nor changed.
std::vector<std::size_t> pending_in_order(std::span<const OutboxEntry> entries);

// Positions of the entries still to be sent, pending or failed, in the same push order: a failed
// operation goes out again at the next round, as one whose push failed as a whole does, and the
// later changes of its record wait behind it.
std::vector<std::size_t> queued_in_order(std::span<const OutboxEntry> entries);

// The first entry whose `client_uuid` has exactly the given bytes, or nullptr.
OutboxEntry* find_outbox_entry(std::span<OutboxEntry> entries, std::string_view client_uuid);

// The marks change the first entry with the given `client_uuid` (exact bytes) and nothing else;
// without a match the list is left as it was and the mark fails with not_found. No mark
// changes attempts, kind, payload or the identifiers. Texts are copied in; an empty text is
// stored as an empty text.

// status failed, last_error := text; server fields kept.
Expected<void, OutboxError> mark_failed(std::span<OutboxEntry> entries,
                                        std::string_view client_uuid, std::string_view text);
// status synced, last_error cleared, server_id, server_version and processed_at set.
Expected<void, OutboxError> mark_synced(std::span<OutboxEntry> entries,
                                        std::string_view client_uuid, std::int64_t server_id,
                                        std::string_view server_version,
                                        std::string_view processed_at);
// status conflict, last_error := text; server fields kept.
Expected<void, OutboxError> mark_conflict(std::span<OutboxEntry> entries,
                                          std::string_view client_uuid, std::string_view text);
// status duplicate, server_id set, server_version set only when one is given; last_error and
// processed_at kept.
Expected<void, OutboxError> mark_duplicate(std::span<OutboxEntry> entries,
                                           std::string_view client_uuid, std::int64_t server_id,
                                           std::optional<std::string_view> server_version);

// True only for a 36-byte hyphenated UUID in lower case with version digit 1..5 and variant
// digit 8, 9, a or b.
bool is_lowercase_uuid(std::string_view text);

}  // namespace zelkor
