/*
 * Maps each SyncState to the name the status carries for it.
 */
#include "service/sync_state.h"

namespace zelkor {

std::string_view sync_state_text(SyncState state) {
  switch (state) {
    case SyncState::online_synced:
      return "online_synced";
    case SyncState::online_degraded:
      return "online_degraded";
    case SyncState::offline_pending:
      return "offline_pending";
    case SyncState::offline_blocked:
      return "offline_blocked";
    case SyncState::sync_conflict:
      return "sync_conflict";
  }
  // Reached only by a value outside the five enumerators, which reads as offline_blocked.
  return "offline_blocked";
}

}  // namespace zelkor
