#include "core/sync.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/core_texts.h"
#include "core/outbox_chain.h"
#include "core/text.h"

namespace zelkor {
namespace {

tl::unexpected<SyncError> outbox_failure(OutboxError error) {
  return fail(SyncError::outbox(error));
}

// Marks each entry of the batch sending and counts the push as one more attempt. The count
// stops at its largest value rather than wrapping back to zero.
Expected<void, SyncError> mark_sending(std::vector<OutboxEntry>& entries,
                                       const std::vector<std::string>& batch_uuids) {
  for (const std::string& uuid : batch_uuids) {
    OutboxEntry* entry = find_outbox_entry(entries, uuid);
    if (entry == nullptr) return outbox_failure(OutboxError::not_found);
    if (entry->attempts < std::numeric_limits<std::uint32_t>::max()) ++entry->attempts;
    entry->status = OutboxStatus::sending;
  }
  return {};
}

// A push that failed as a whole: every entry of the batch keeps the failure's text and goes
// back to pending, so nothing of the batch is lost.
Expected<void, SyncError> return_batch_to_queue(std::vector<OutboxEntry>& entries,
                                                const std::vector<std::string>& batch_uuids,
                                                const std::string& text) {
  for (const std::string& uuid : batch_uuids) {
    if (auto marked = mark_failed(entries, uuid, text); !marked) {
      return outbox_failure(marked.error());
    }
    OutboxEntry* entry = find_outbox_entry(entries, uuid);
    if (entry == nullptr) return outbox_failure(OutboxError::not_found);
    if (entry->status == OutboxStatus::failed) entry->status = OutboxStatus::pending;
  }
  return {};
}

// `text`, then the server's own words in brackets when there are any: the code or the
// message stays at hand for whoever looks into the issue, after the text the cashier reads.
std::string with_detail(std::string_view text, std::string_view detail) {
  std::string out(text);
  if (!detail.empty()) {
    out += " (";
    out += detail;
    out += ")";
  }
  return out;
}

// The Persian text of the conflict types the server names.
std::string_view conflict_type_text(std::string_view type) {
  if (type == "version_mismatch") return kConflictVersionText;
  if (type == "already_settled") return kConflictSettledText;
  if (type == "exists") return kConflictExistsText;
  return kConflictGenericText;
}

}  // namespace

std::string conflict_issue_text(const std::optional<std::string>& type,
                                const std::optional<std::string>& message) {
  const std::string_view code = type ? std::string_view(*type) : std::string_view();
  if (message && reads_as_persian(*message)) return with_detail(*message, code);
  const std::string_view detail =
      !code.empty() ? code : (message ? std::string_view(*message) : std::string_view());
  return with_detail(conflict_type_text(code), detail);
}

std::string refusal_issue_text(const std::optional<std::string>& message) {
  if (!message) return std::string(kRefusedWithoutMessageText);
  // A message the server left empty stays empty: there is nothing to show under the issue.
  if (message->empty() || reads_as_persian(*message)) return *message;
  return with_detail(kRefusedWithoutMessageText, *message);
}

IssueText split_issue_text(std::string_view stored) {
  if (stored.size() >= 3 && stored.back() == ')') {
    const std::size_t open = stored.rfind(" (");
    if (open != std::string_view::npos) {
      const std::string_view inside = stored.substr(open + 2, stored.size() - open - 3);
      if (!inside.empty() && !reads_as_persian(inside)) {
        return {std::string(stored.substr(0, open)), std::string(inside)};
      }
    }
  }
  return {std::string(stored), {}};
}

namespace {

// Marks one entry of the batch from its result (or its missing result) and counts it.
Expected<void, OutboxError> apply_result(std::vector<OutboxEntry>& entries, const std::string& uuid,
                                         const PushResult* result, SyncReport& report) {
  if (result == nullptr) {
    ++report.failed;
    return mark_failed(entries, uuid, kNoResultText);
  }
  if (result->status == PushStatus::synced) {
    ++report.synced;
    return mark_synced(entries, uuid, result->server_id.value_or(0),
                       result->server_version.value_or(std::string{}), std::string_view{});
  }
  if (result->status == PushStatus::duplicate) {
    ++report.duplicate;
    std::optional<std::string_view> version;
    if (result->server_version) version = *result->server_version;
    return mark_duplicate(entries, uuid, result->server_id.value_or(0), version);
  }
  if (result->status == PushStatus::conflict) {
    ++report.conflict;
    return mark_conflict(entries, uuid, conflict_issue_text(result->conflict, result->message));
  }
  ++report.failed;
  return mark_failed(entries, uuid, refusal_issue_text(result->message));
}

// The changes queued behind an order's creation that the server refused (a conflict) would be
// sent again every round for good, each refused in turn, since the server holds no such order:
// they end as conflicts of their own, named for their creation, and are not sent. Gives how many.
std::size_t end_chains_behind_refused_creations(std::vector<OutboxEntry>& entries) {
  std::unordered_set<std::string> refused;
  for (const OutboxEntry& entry : entries) {
    if (entry.status != OutboxStatus::conflict || entry.kind != "order.create") continue;
    if (auto record = outbox_record_key(entry)) refused.insert(std::move(*record));
  }
  if (refused.empty()) return 0;
  std::size_t ended = 0;
  for (OutboxEntry& entry : entries) {
    if (entry.status != OutboxStatus::pending && entry.status != OutboxStatus::failed) continue;
    const std::optional<std::string> record = outbox_record_key(entry);
    if (!record || !refused.contains(*record)) continue;
    entry.status = OutboxStatus::conflict;
    entry.last_error = std::string(kCreationRefusedChainText);
    ++ended;
  }
  return ended;
}

}  // namespace

std::vector<std::size_t> select_push_batch(std::span<const std::size_t> order,
                                           std::span<const OutboxEntry> entries, const Lease& lease,
                                           std::size_t limit, std::span<const std::string> retry) {
  std::vector<std::size_t> batch;
  // The records the batch already changes, and those an earlier change left waiting: a change is
  // made on the record as the changes before it left it, so it never overtakes one of them.
  std::unordered_set<std::string> records;
  const std::unordered_set<std::string_view> retrying(retry.begin(), retry.end());
  const std::vector<std::string>& allowlist = lease.offline_allowlist;
  for (const std::size_t position : order) {
    if (batch.size() >= limit) break;
    if (position >= entries.size()) continue;
    const OutboxEntry& entry = entries[position];
    const std::optional<std::string> record = outbox_record_key(entry);
    if (record && records.contains(*record)) continue;
    const bool queued =
        entry.status == OutboxStatus::pending ||
        (entry.status == OutboxStatus::failed && retrying.contains(entry.client_uuid));
    const bool allowed =
        std::find(allowlist.begin(), allowlist.end(), entry.kind) != allowlist.end();
    if (record) records.insert(*record);
    if (!queued || !allowed) continue;
    batch.push_back(position);
  }
  return batch;
}

std::vector<PushItem> build_push_batch(std::span<const std::size_t> positions,
                                       std::span<const OutboxEntry> entries) {
  std::vector<PushItem> items;
  items.reserve(positions.size());
  for (const std::size_t position : positions) {
    if (position < entries.size()) items.push_back(push_item_from_entry(entries[position]));
  }
  return items;
}

PushItem push_item_from_entry(const OutboxEntry& entry) {
  return PushItem{
      .client_uuid = entry.client_uuid,
      .device_id = entry.device_id,
      .kind = entry.kind,
      .client_created_at = entry.client_created_at,
      .base_version = entry.base_version,
      .payload = entry.payload,
      .business_id = entry.business_id,
      .user_id = entry.user_id,
  };
}

Expected<SyncReport, SyncError> run_sync_round(std::size_t batch_limit,
                                               std::vector<OutboxEntry>& entries,
                                               const Lease& lease, SyncTransport& transport,
                                               const std::optional<std::string>& stored_cursor) {
  SyncReport report;
  // The operations the server answered as failed before this round go out once more in it, in
  // their place among their record's changes; one refused again waits for the next round.
  std::vector<std::string> retry;
  for (const OutboxEntry& entry : entries) {
    if (entry.status == OutboxStatus::failed) retry.push_back(entry.client_uuid);
  }
  // Push after push until the round has pushed its limit or nothing the permit allows is pending:
  // a push takes at most one change per record, so a record's later changes go in the pushes
  // after, each based on the version the server gave the one before (outbox_chain.h). Every push
  // settles each entry it carries, so the loop ends.
  while (report.pushed < batch_limit) {
    end_chains_behind_refused_creations(entries);
    const std::vector<std::size_t> order = queued_in_order(entries);
    const std::vector<std::size_t> batch =
        select_push_batch(order, entries, lease, batch_limit - report.pushed, retry);
    if (batch.empty()) break;
    for (const std::size_t position : batch) std::erase(retry, entries[position].client_uuid);
    report.pushed += batch.size();

    // Entries are found again by their identifiers, as every mark does.
    std::vector<std::string> batch_uuids;
    std::vector<std::optional<std::string>> pushed_bases;
    batch_uuids.reserve(batch.size());
    pushed_bases.reserve(batch.size());
    for (const std::size_t position : batch) {
      batch_uuids.push_back(entries[position].client_uuid);
      pushed_bases.push_back(outbox_base_version(entries[position]));
    }

    ZELKOR_TRY_VOID(mark_sending(entries, batch_uuids));
    const std::vector<PushItem> items = build_push_batch(batch, entries);

    auto results = transport.push(items);
    if (!results) {
      if (auto restored =
              return_batch_to_queue(entries, batch_uuids, sync_error_text(results.error()));
          !restored) {
        return fail(restored.error());
      }
      return fail(std::move(results.error()));
    }

    // The first result naming an operation is the one that counts.
    std::unordered_map<std::string_view, const PushResult*> first_result;
    first_result.reserve(results->size());
    for (const PushResult& result : *results) first_result.emplace(result.client_uuid, &result);

    for (std::size_t i = 0; i < batch_uuids.size(); ++i) {
      const std::string& uuid = batch_uuids[i];
      const auto found = first_result.find(uuid);
      const PushResult* result = found == first_result.end() ? nullptr : found->second;
      if (auto marked = apply_result(entries, uuid, result, report); !marked) {
        return outbox_failure(marked.error());
      }
      const OutboxEntry* entry = find_outbox_entry(entries, uuid);
      if (entry != nullptr &&
          (entry->status == OutboxStatus::synced || entry->status == OutboxStatus::duplicate)) {
        rebase_record_followers(entries, *entry, pushed_bases[i], entry->server_version);
      }
    }
  }

  const auto pulled = ZELKOR_TRY(transport.pull(stored_cursor));
  if (pulled.cursor) ZELKOR_TRY_VOID(transport.ack(*pulled.cursor));

  report.cursor = pulled.cursor;
  report.pulled = pulled.orders.size();
  return report;
}

}  // namespace zelkor
