/*
 * Turns the sync round's calls into server calls. push turns each item into JSON with
 * push_item_value and reads each result element with push_result_from_value. pull asks for pages
 * and folds them with fold_pull_page into one PullResponse. ack reports a cursor. Every call
 * carries the stored token, and a failed call becomes a SyncError through transport_failure. A
 * successful pull's answer is also copied into a slot guarded by a mutex, from which the run later
 * takes it with take_pull_reply.
 */
#include "service/http_sync_transport.h"

#include <cstdint>
#include <utility>

#include "api/endpoints.h"
#include "core/json_read.h"
#include "core/pull_pages.h"

namespace zelkor {

namespace {

using json = nlohmann::json;

// Gives none when the member is missing or is not a JSON string; an empty string is returned as it
// is.
std::optional<std::string> string_member(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The failed call keeps its own error: a refusal is told as what the server said rather than as
// a server that could not be reached, and a failed connection is told once, not wrapped again.
SyncError transport_failure(const AppError& error) { return SyncError::call_failed(error); }

}  // namespace

json push_item_value(const PushItem& item) {
  json value = json::object();
  // A missing base version is sent as JSON null, not left out.
  value["base_version"] = item.base_version ? json(*item.base_version) : json(nullptr);
  value["client_created_at"] = item.client_created_at;
  value["client_uuid"] = item.client_uuid;
  value["payload"] = item.payload;
  value["type"] = item.kind;
  return value;
}

PushResult push_result_from_value(const json& value) {
  PushResult result;
  // The status starts as refused; only a string "status" member replaces it, through
  // push_status_from_text.
  result.status = PushStatus::refused;
  if (!value.is_object()) return result;

  if (auto uuid = string_member(value, "client_uuid")) result.client_uuid = std::move(*uuid);
  if (auto status = string_member(value, "status")) result.status = push_status_from_text(*status);
  if (const auto id = value.find("server_id"); id != value.end()) {
    // A server_id that json_read::integer cannot read as a 64-bit integer leaves the id unset.
    if (auto read = json_read::integer<std::int64_t>(*id)) result.server_id = *read;
  }
  result.server_version = string_member(value, "server_version");
  result.message = string_member(value, "message");
  if (const auto conflict = value.find("conflict");
      conflict != value.end() && conflict->is_object()) {
    result.conflict = string_member(*conflict, "type");
  }
  return result;
}

HttpSyncTransport::HttpSyncTransport(AppState& state, std::string token)
    : state_(state), token_(std::move(token)) {}

Expected<std::vector<PushResult>, SyncError> HttpSyncTransport::push(
    std::span<const PushItem> items) {
  std::vector<json> operations;
  operations.reserve(items.size());
  for (const PushItem& item : items) operations.push_back(push_item_value(item));

  auto answer = api_sync_push(state_.api(), token_, operations);
  if (!answer) return fail(transport_failure(answer.error()));

  std::vector<PushResult> results;
  results.reserve(answer->results.size());
  // One result is made per element, in the server's order; the count is not checked against the
  // items sent.
  for (const json& element : answer->results) results.push_back(push_result_from_value(element));
  return results;
}

Expected<PullResponse, SyncError> HttpSyncTransport::pull(
    const std::optional<std::string>& cursor) {
  auto first = api_sync_pull(state_.api(), token_, cursor);
  if (!first) return fail(transport_failure(first.error()));
  // pull_page_is_last, given the cursor that was asked for and the page, decides whether to read
  // on.
  bool last = pull_page_is_last(cursor, *first);
  PullResponse gathered = std::move(*first);
  // page counts the pages already read, so with kPullPageLimit 25 at most 25 calls are made: the
  // first and 24 more.
  for (int page = 1; !last && page < kPullPageLimit; ++page) {
    // Each further page is asked for from the cursor of what has been gathered so far.
    const std::optional<std::string> from = gathered.cursor;
    auto next = api_sync_pull(state_.api(), token_, from);
    // What was gathered stands: its cursor is the last page read, and the next run reads on.
    if (!next) break;
    last = pull_page_is_last(from, *next);
    fold_pull_page(gathered, std::move(*next));
  }
  {
    std::lock_guard lock(slot_mutex_);
    // The slot gets a copy, replacing any earlier answer, and the same answer is also returned to
    // the caller.
    pull_reply_ = gathered;
  }
  return gathered;
}

Expected<void, SyncError> HttpSyncTransport::ack(std::string_view cursor) {
  auto done = api_sync_ack(state_.api(), token_, cursor);
  if (!done) return fail(transport_failure(done.error()));
  return {};
}

std::optional<PullResponse> HttpSyncTransport::take_pull_reply() {
  std::lock_guard lock(slot_mutex_);
  // The move is followed by a reset, so a second take without a new pull returns none.
  std::optional<PullResponse> reply = std::move(pull_reply_);
  pull_reply_.reset();
  return reply;
}

}  // namespace zelkor
