// One sync round: selects the pending outbox entries the permit lets the register send (at most
// the batch limit, in push order, one change per record), pushes them in one batch, marks each
// with the server's outcome and bases each accepted change's followers on the version the server
// answered (outbox_chain.h); pushes again while anything the permit allows is pending, up to the
// batch limit for the whole round; then pulls from the stored cursor and acknowledges the new
// cursor when the pull names one.
// The round knows neither HTTP nor the store: it changes the caller's entry list in place, and
// every change it made stays in the list whether the round succeeds or fails, so the caller
// writes all entries back either way.
// Thread contract: runs on the caller's thread, needing the entries and the transport
// exclusively; the transport's calls block that thread. Never retries, never waits.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/lease.h"
#include "core/outbox.h"
#include "core/result.h"
#include "core/sync_error.h"
#include "core/sync_transport.h"

namespace zelkor {

// The batch limit the sync run passes.
inline constexpr std::size_t kPushBatchLimit = 50;

// The counts of a successful round.
struct SyncReport {
  std::optional<std::string> cursor;  // the pull reply's cursor, also the one acknowledged
  std::size_t pushed = 0;             // entries in the pushed batch
  std::size_t synced = 0;
  std::size_t duplicate = 0;
  std::size_t conflict = 0;
  std::size_t failed = 0;
  std::size_t pulled = 0;  // elements of the pull reply's orders

  bool operator==(const SyncReport&) const = default;
};

// Walks `order` (the entries still to be sent, in push order) and keeps each position whose
// entry is pending, or failed and named in `retry`, whose kind equals (byte for byte) an entry of
// the permit's offline allowlist, and whose record (outbox_record_key) no earlier position of
// `order` changes: a record's later changes wait while an earlier one is kept, failed, not
// allowed or left out. Stops once `limit` are kept; skipped entries do not count against it.
// Positions outside `entries` are skipped.
std::vector<std::size_t> select_push_batch(std::span<const std::size_t> order,
                                           std::span<const OutboxEntry> entries, const Lease& lease,
                                           std::size_t limit,
                                           std::span<const std::string> retry = {});

// One push item per position, in the given order; positions outside `entries` are skipped.
std::vector<PushItem> build_push_batch(std::span<const std::size_t> positions,
                                       std::span<const OutboxEntry> entries);

PushItem push_item_from_entry(const OutboxEntry& entry);

// The last_error of an operation the server found in conflict: the server's message when it
// reads as Persian, else the Persian text of the conflict type ("version_mismatch",
// "already_settled", "exists", any other type a general conflict text); the type, or without
// one a message that is not Persian, follows in brackets.
std::string conflict_issue_text(const std::optional<std::string>& type,
                                const std::optional<std::string>& message);
// The last_error of an operation the server refused: its message when it reads as Persian or
// is empty, kRefusedWithoutMessageText without one, else that text with the message in
// brackets.
std::string refusal_issue_text(const std::optional<std::string>& message);

// A stored last_error split into what the cashier reads and its technical words: the brackets
// at the end of the text, when what they hold is not Persian (the server's code or its own
// words, as the two texts above write them), are the detail; the text before them is the
// sentence. Any other text is all sentence.
struct IssueText {
  std::string text;
  std::string detail;
};
IssueText split_issue_text(std::string_view stored);

// The round. A failed push puts every entry of that batch back to pending with the failure's
// text in last_error and one more attempt, and ends the round with the push's error (no pull).
// A failed pull or ack ends the round with that error, the push's marks kept in `entries`.
Expected<SyncReport, SyncError> run_sync_round(std::size_t batch_limit,
                                               std::vector<OutboxEntry>& entries,
                                               const Lease& lease, SyncTransport& transport,
                                               const std::optional<std::string>& stored_cursor);

}  // namespace zelkor
