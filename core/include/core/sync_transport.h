// The sync round's view of the server: the push item it hands over, the per-operation result it
// gets back, and the SyncTransport interface with its three calls (push, pull, acknowledge).
// Implementations own whatever connection they use; the round borrows one exclusively for its
// duration and calls push one or more times (one batch after another, see sync.h), then pull at
// most once and, after a pull that names a cursor, ack once.
// Thread contract: a transport is used from one thread at a time.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pull_response.h"
#include "core/push_status.h"
#include "core/result.h"
#include "core/sync_error.h"

namespace zelkor {

// One outbox entry as handed to push; each field is a copy of the entry's field of that name.
struct PushItem {
  std::string client_uuid;
  std::string device_id;
  std::string kind;
  std::string client_created_at;
  std::optional<std::string> base_version;
  nlohmann::json payload;
  std::int64_t business_id = 0;
  std::int64_t user_id = 0;

  bool operator==(const PushItem&) const = default;
};

// The server's outcome for one operation.
struct PushResult {
  std::string client_uuid;
  PushStatus status = PushStatus::refused;
  std::optional<std::int64_t> server_id;
  std::optional<std::string> server_version;
  std::optional<std::string> message;
  std::optional<std::string> conflict;  // the server's description of a conflict

  bool operator==(const PushResult&) const = default;
};

class SyncTransport {
 public:
  virtual ~SyncTransport() = default;

  // Sends the batch in batch order; the results come in the server's order.
  virtual Expected<std::vector<PushResult>, SyncError> push(std::span<const PushItem> items) = 0;
  // Asks for what the server has since the stored cursor (none on the first pull).
  virtual Expected<PullResponse, SyncError> pull(const std::optional<std::string>& cursor) = 0;
  // Confirms that the pulled data up to `cursor` was received.
  virtual Expected<void, SyncError> ack(std::string_view cursor) = 0;
};

}  // namespace zelkor
