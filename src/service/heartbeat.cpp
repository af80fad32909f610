#include "service/heartbeat.h"

#include <string>
#include <utility>

#include "api/endpoints.h"
#include "core/lease.h"
#include "core/rfc3339.h"
#include "core/text.h"
#include "service/clock_tick.h"
#include "service/menu_refetch.h"
#include "service/permit_store.h"
#include "service/session_writeback.h"
#include "service/sign_in.h"
#include "service/status_builder.h"
#include "service/sync_health.h"
#include "service/sync_run.h"
#include "service/version_check.h"
#include "storage/report_queries.h"
#include "storage/session_store.h"

namespace zelkor {

bool heartbeat_permit_offered(const std::optional<nlohmann::json>& lease,
                              const DeviceSession& session) {
  if (!lease || lease->is_null() || !lease->is_object()) return false;
  if (!lease->contains("signature")) return false;
  return permit_counter_member(*lease) > session.last_counter;
}

namespace {

// True when the stored permit does not read, is out of force, or is ending: the status warns of
// its end and less than half of its life is left. The half keeps a server whose permits are all
// shorter than the warning's reach from being asked for one at every poll.
bool permit_wants_refresh(AppState& state, const DeviceSession& session) {
  const std::optional<Lease> lease = read_stored_permit(session);
  if (!lease) return true;
  const TrustedClock clock = state.trusted_clock();
  if (!lease_valid_now(*lease, clock)) return true;
  if (!permit_deadline_warning(*lease, clock)) return false;
  const auto deadline = offline_deadline(*lease);
  const auto issued = parse_rfc3339(lease->issued_at);
  if (!deadline || !issued) return true;
  const std::int64_t left = deadline->unix_seconds - trusted_now(clock).unix_seconds;
  return left * 2 <= deadline->unix_seconds - issued->unix_seconds;
}

}  // namespace

Result<StatusView> send_heartbeat(AppState& state) {
  // The tick's own outcome does not decide the heartbeat.
  {
    const auto turn = state.writer_turn();
    (void)check_clock(state);
  }

  auto loaded = ZELKOR_TRY(load_device_session(state.store()));
  if (!loaded.has_value()) return build_status_view(state);
  DeviceSession session = std::move(*loaded);

  auto answer = api_heartbeat(state.api(), session.token);
  if (!answer) {
    if (refuses_session(answer.error())) {
      note_session_refused(state);
    } else {
      note_contact_failed(state);
    }
    return build_status_view(state);
  }

  const std::string min_version = trimmed(answer->min_app_version);
  state.set_min_app_version(min_version.empty() ? std::nullopt
                                                : std::optional<std::string>(min_version));
  {
    const auto turn = state.writer_turn();
    (void)set_meta(state.store(), kMinAppVersionMetaKey, min_version);
  }
  if (!min_version.empty() && is_update_required(kRunningAppVersion, min_version)) {
    note_contact_answered(state);
    return build_status_view(state);
  }

  if (const auto server_time = parse_rfc3339(answer->server_time)) {
    (void)anchor_on_answer_time(state, *server_time, session);
  }

  if (heartbeat_permit_offered(answer->lease, session)) {
    auto accepted =
        store_and_verify_lease(state, *answer->lease,
                               PermitExpectation{session.business_id, session.device_uuid,
                                                 session.user_id, PermitArrival::refresh});
    // A refused or unreadable permit is dropped; the one stored stays in force.
    if (accepted) ZELKOR_TRY_VOID(save_accepted_permit(state, session, std::move(*answer->lease)));
  }

  // Now that the server answers, a permit out of force or ending is refreshed as a sync run
  // refreshes it: otherwise the register stays blocked (or runs out) until a cashier signs in
  // online again. A refused or failed refresh leaves the stored permit; the next heartbeat asks
  // again.
  if (permit_wants_refresh(state, session)) (void)refresh_session_permit(state, session);

  note_contact_answered(state);

  // A menu item a refused change left stale is fetched at every contact until it comes.
  if (const auto marked = menu_items_to_refetch(state.store(), session.business_id);
      marked && !marked->empty()) {
    (void)refresh_catalog(state, session);
  }

  auto counts = outbox_backlog_counts(state.store(), session.business_id);
  if (!counts || counts->unsent + counts->conflicts <= 0) return build_status_view(state);

  // One run at a time: while another runs (the cashier's sync), that one sends what waits and the
  // heartbeat answers at once. Its own run ends within its budget, so a server that answered the
  // heartbeat and then hangs never keeps the next heartbeat from counting contacts.
  const auto sync_turn = state.try_sync_turn();
  if (!sync_turn.owns_lock()) return build_status_view(state);
  auto synced = [&state] {
    const ApiDeadline budget(state.api(), kHeartbeatSyncBudget);
    return run_sync(state);
  }();
  if (synced) return synced;
  note_contact_failed(state);
  return build_status_view(state);
}

}  // namespace zelkor
