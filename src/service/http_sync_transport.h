// HttpSyncTransport: the sync round's transport over the server API. push, pull and ack are one
// server call each with the device session's bearer token; a failed call becomes a transport
// SyncError (SyncError::call_failed) carrying the call's AppError and its display text. A pull
// reads the server's change log page after page from the stored cursor until it is caught up
// (at most kPullPageLimit pages a run) and folds the pages into one answer, so that the run never
// applies an old page over newer data; a page that fails after the first ends the reading with
// what was gathered, whose cursor is the last page's. Each successful pull leaves its whole answer
// in the pull reply slot (replacing an earlier one) for the sync run to apply. Also here: the push
// item's JSON object and the reading of one push result.
//
// Ownership: made for one sync run; it borrows the AppState (whose api() gives the calling
// thread's client) and owns its token and pull reply. Thread contract: the calls run on the sync
// run's thread (the sync's or the heartbeat's, through the round); the slot has a mutex of its
// own, held only to put or take the answer.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pull_response.h"
#include "core/sync_transport.h"
#include "service/app_state.h"

namespace zelkor {

// {"base_version": text or null, "client_created_at", "client_uuid", "payload": the JSON value,
// "type": the operation name}; nothing else (no device, business or user).
nlohmann::json push_item_value(const PushItem& item);

// One element of the push answer's results. A member that is missing or of another JSON type
// gives: client_uuid "", status "failed", server_id none (also beyond the signed 64-bit range),
// server_version, message and conflict (the "type" of the member "conflict") none. An element
// that is not an object gives all of these.
PushResult push_result_from_value(const nlohmann::json& value);

class HttpSyncTransport final : public SyncTransport {
 public:
  // Pages one pull reads at most; a log longer than that is read on by the next run.
  static constexpr int kPullPageLimit = 25;

  HttpSyncTransport(AppState& state, std::string token);

  Expected<std::vector<PushResult>, SyncError> push(std::span<const PushItem> items) override;
  // Starts from `cursor` (none: the start of the log) and reads on from each page's cursor until
  // the log has nothing more or the page limit is reached.
  Expected<PullResponse, SyncError> pull(const std::optional<std::string>& cursor) override;
  Expected<void, SyncError> ack(std::string_view cursor) override;

  // Takes the answer of the last successful pull out of the slot; none when no pull succeeded.
  std::optional<PullResponse> take_pull_reply();

 private:
  AppState& state_;
  const std::string token_;

  std::mutex slot_mutex_;
  std::optional<PullResponse> pull_reply_;  // guarded by slot_mutex_
};

}  // namespace zelkor
