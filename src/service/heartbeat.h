// The heartbeat: the front end's regular poll (every 15 seconds). It ticks the trusted clock,
// tells the server the device is alive, stores the server's minimum application version,
// re-anchors the trusted clock on the server's time, accepts a newer signed permit the server
// offers, refreshes a permit that is out of force or ending (warned of, with less than half its
// life left; as a sync run refreshes it, also while the register is locked), keeps the count of
// failed server contacts, fetches the catalogue while menu items are marked for a new fetch
// (menu_refetch.h), and starts a sync run whenever operations of the business wait unsent or in
// conflict.
//
// Effects on the cached sync health: a failed heartbeat call or a failed follow-up run adds one
// failed contact (state by the full rule), a call the server refuses for the device session also
// marks the session refused (the status then says so); an answered heartbeat sets the count to 0
// (state by the online rule) before the follow-up run. An answer demanding a newer application
// version ends the heartbeat right after the version is stored: no clock re-anchoring, no permit,
// no sync.
//
// The follow-up run is skipped while another sync runs (the sync turn), and is given
// kHeartbeatSyncBudget: its requests are cut at the budget's end and the run then fails.
//
// Thread contract: the heartbeat's own server thread, without the writer turn: each store write
// (the clock's anchor, the minimum version, the permit and its key, the run's writes) takes it.
// The server calls block for at most the client's time-outs and the sync's budget. Each
// AppState lock is taken for one step.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "core/app_error.h"
#include "service/app_state.h"
#include "service/view_records.h"
#include "storage/records.h"

namespace zelkor {

inline constexpr std::string_view kMinAppVersionMetaKey = "min_app_version";

// The time the heartbeat's follow-up sync run may take, all its requests together. With the
// heartbeat's own time-out it stays within two of the page's 15-second polls.
inline constexpr std::chrono::milliseconds kHeartbeatSyncBudget{12'000};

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
