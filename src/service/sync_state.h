// SyncState: the register's sync states, in their order, and the name each is known by in the
// status the front end reads. The rules that pick a state are in sync_health.h.
// Thread contract: a plain value and a pure function; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelkor {

enum class SyncState : std::uint8_t {
  online_synced = 0,
  online_degraded = 1,
  offline_pending = 2,
  offline_blocked = 3,
  sync_conflict = 4,
};

// "online_synced", "online_degraded", "offline_pending", "offline_blocked", "sync_conflict".
std::string_view sync_state_text(SyncState state);

}  // namespace zelkor
