// The heartbeat: the front end's regular poll (every 15 seconds). It ticks the trusted clock,
// tells the server the device is alive, stores the server's minimum application version,
// re-anchors the trusted clock on the server's time, accepts a newer signed permit the server
// offers, keeps the count of failed server contacts, and starts a sync run whenever operations
// of the business wait unsent or in conflict.
//
// Effects on the cached sync health: a failed heartbeat call or a failed follow-up run adds one
// failed contact (state by the full rule), a call the server refuses for the device session also
// marks the session refused (the status then says so); an answered heartbeat sets the count to 0
// (state by the online rule) before the follow-up run. An answer demanding a newer application
// version ends the heartbeat right after the version is stored: no clock re-anchoring, no permit,
// no sync.
//
// Thread contract: the server thread; the server calls block for at most the client's time-outs.
// Each AppState lock is taken for one step.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "core/app_error.h"
#include "service/app_state.h"
#include "service/view_records.h"
#include "storage/records.h"

namespace zelkor {

inline constexpr std::string_view kMinAppVersionMetaKey = "min_app_version";

// Always the status view unless the store fails: server failures, a refused permit, a failed
// count read and a failed sync run show in the view's state, never as the heartbeat's error.
// Failures (storage only): the session read, the session write after an accepted permit, and
// the final status view.
Result<StatusView> send_heartbeat(AppState& state);

// The permit the heartbeat answer offers, when it is worth checking: present and not null, with a
// member "signature" (any value), and a counter (a JSON integer within the signed 64-bit range,
// 0 otherwise) above the session's last accepted counter.
bool heartbeat_permit_offered(const std::optional<nlohmann::json>& lease,
                              const DeviceSession& session);

}  // namespace zelkor
