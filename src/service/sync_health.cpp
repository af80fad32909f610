/*
 * Derives the register's sync state from the cached SyncHealth and keeps that cache current. Each
 * note_ function and each backlog refresh changes the health in one AppState::update_sync_health
 * step and sets the state from the changed fields in that same step, so readers never see counts
 * and state disagree. Store reads happen before that step, never inside it.
 */
#include "service/sync_health.h"

#include <limits>

#include "service/service_texts.h"
#include "storage/report_queries.h"
#include "storage/session_store.h"

namespace zelkor {

namespace {

// Negative tallies read as zero, so a count of -1 becomes 0 rather than wrapping to a huge
// unsigned value.
std::uint64_t count_value(std::int64_t count) {
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

}  // namespace

std::string_view sync_state_label(SyncState state) {
  switch (state) {
    case SyncState::online_synced:
      return kSyncedLabel;
    case SyncState::online_degraded:
      return kDegradedLabel;
    case SyncState::offline_pending:
      return kOfflinePendingLabel;
    case SyncState::offline_blocked:
      return kOfflineBlockedLabel;
    case SyncState::sync_conflict:
      return kSyncConflictLabel;
  }
  // Reached only for a value outside the listed enumerators.
  return kSyncedLabel;
}

bool sync_state_red(SyncState state) {
  return state == SyncState::offline_blocked || state == SyncState::sync_conflict;
}

bool server_out_of_reach(const SyncHealth& health) {
  return health.failed_contacts >= kOfflineAfterFailedContacts;
}

SyncState full_sync_state(const SyncHealth& health) {
  // Example: with the permit valid, 3 failed contacts and 2 conflicts, the result is
  // offline_pending; with 0 failed contacts, the same health gives sync_conflict.
  if (!health.permit_valid) return SyncState::offline_blocked;
  // A conflict never hides that the server does not answer: the cashier must know the register
  // works offline; the conflict shows again once the server answers.
  if (server_out_of_reach(health)) return SyncState::offline_pending;
  if (health.conflicts > 0) return SyncState::sync_conflict;
  if (health.pending_operations > 0) return SyncState::online_degraded;
  return SyncState::online_synced;
}

// The caller has just reset failed_contacts to zero, so the full rule's out-of-reach test is left
// out.
SyncState online_sync_state(const SyncHealth& health) {
  if (health.conflicts > 0) return SyncState::sync_conflict;
  if (health.pending_operations > 0) return SyncState::online_degraded;
  return SyncState::online_synced;
}

namespace {

void put_backlog(AppState& state, const BacklogCounts& counts) {
  state.update_sync_health([&](SyncHealth& health) {
    health.pending_operations = count_value(counts.unsent);
    health.conflicts = count_value(counts.conflicts);
    // This runs after both counts are written, so the state follows the new backlog.
    health.state = full_sync_state(health);
  });
}

}  // namespace

void refresh_sync_state(AppState& state) {
  auto session = load_device_session(state.store());
  // A session read error and an absent session both lead to zero counts.
  if (session && session->has_value()) {
    refresh_sync_state(state, (*session)->business_id);
    return;
  }
  put_backlog(state, BacklogCounts{});
}

void refresh_sync_state(AppState& state, std::int64_t business_id) {
  // Run after every operation: the tallies answer in the same time whatever the backlog.
  auto loaded = tallied_backlog_counts(state.store(), business_id);
  // On a read error, the health stays as it was, counts and state alike.
  if (loaded) put_backlog(state, *loaded);
}

void note_permit_accepted(AppState& state) {
  state.update_sync_health([](SyncHealth& health) {
    health.permit_valid = true;
    health.session_refused = false;
    health.state = full_sync_state(health);
  });
}

void note_permit_lost(AppState& state) {
  state.update_sync_health([](SyncHealth& health) {
    // Set directly: with permit_valid false, the full rule would give offline_blocked too.
    health.state = SyncState::offline_blocked;
    health.permit_valid = false;
    health.session_refused = false;
  });
}

void note_contact_answered(AppState& state) {
  state.update_sync_health([](SyncHealth& health) {
    health.failed_contacts = 0;
    health.session_refused = false;
    health.state = online_sync_state(health);
  });
}

void note_contact_failed(AppState& state) {
  state.update_sync_health([](SyncHealth& health) {
    // Saturates instead of wrapping, which would drop the count to 0 and make the server look
    // reachable. Example: 2 failures plus one more gives 3, which meets
    // kOfflineAfterFailedContacts, so the state turns offline_pending unless the permit is
    // invalid.
    if (health.failed_contacts < std::numeric_limits<std::uint32_t>::max()) {
      ++health.failed_contacts;
    }
    health.state = full_sync_state(health);
  });
}

void note_session_refused(AppState& state) {
  state.update_sync_health([](SyncHealth& health) {
    if (health.failed_contacts < std::numeric_limits<std::uint32_t>::max()) {
      ++health.failed_contacts;
    }
    health.session_refused = true;
    health.state = full_sync_state(health);
  });
}

}  // namespace zelkor
