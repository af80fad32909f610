// The sync-health rules: the sync state derived from the cached counts, its Persian label and
// alarm flag, and the updates of the cached SyncHealth in AppState that operations make (the
// recompute from the store after each offline operation, the permit accepted or lost, a server
// contact answered or failed). Each update changes the cached health as one step
// (AppState::update_sync_health). Thread contract: the pure functions are safe from any thread; the
// updates lock as AppState says and never hold its lock across a store call.
#pragma once

#include <string_view>

#include "service/app_state.h"

namespace zelkor {

// The state's name in the status is sync_state_text (sync_state.h).
// The Persian label the status shows.
std::string_view sync_state_label(SyncState state);
// True for the alarm states offline_blocked and sync_conflict.
bool sync_state_red(SyncState state);

// Consecutive failed server contacts from which the register counts as out of the server's reach
// (offline).
inline constexpr std::uint32_t kOfflineAfterFailedContacts = 3;
bool server_out_of_reach(const SyncHealth& health);

// The full rule, first match deciding: permit not valid, conflicts, 3 or more failed contacts,
// pending operations, otherwise synced.
SyncState full_sync_state(const SyncHealth& health);
// The rule used right after the server answered a heartbeat: conflicts, pending, synced.
SyncState online_sync_state(const SyncHealth& health);

// Recomputes the counts from the store for the device session's business (zero without a
// session) and the state by the full rule. Reports nothing: a session read error counts as no
// session, and a count read error leaves the health as it was.
void refresh_sync_state(AppState& state);
// The same for a business the caller already knows (no read of the device session).
void refresh_sync_state(AppState& state, std::int64_t business_id);

// A permit was accepted: permit_valid true, the session no longer refused, state by the full
// rule.
void note_permit_accepted(AppState& state);
// The permit is not in force (or the session ended): state offline_blocked, permit_valid false,
// the session no longer refused.
void note_permit_lost(AppState& state);
// A heartbeat was answered: failed_contacts 0, the session no longer refused, state by the
// online rule.
void note_contact_answered(AppState& state);
// A server contact failed: failed_contacts plus 1 (saturating), state by the full rule.
void note_contact_failed(AppState& state);
// A server contact failed because the server refused the device session (refuses_session): a
// failed contact that also marks the session refused, until a heartbeat is answered, a permit
// is accepted (a sign-in) or the session ends.
void note_session_refused(AppState& state);

}  // namespace zelkor
