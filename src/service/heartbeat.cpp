#include "service/heartbeat.h"

#include <string>
#include <utility>

#include "api/endpoints.h"
#include "core/rfc3339.h"
#include "core/text.h"
#include "service/clock_tick.h"
#include "service/permit_store.h"
#include "service/session_writeback.h"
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

Result<StatusView> send_heartbeat(AppState& state) {
  // The tick's own outcome does not decide the heartbeat.
  (void)check_clock(state);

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
  (void)set_meta(state.store(), kMinAppVersionMetaKey, min_version);
  if (!min_version.empty() && is_update_required(kRunningAppVersion, min_version)) {
    note_contact_answered(state);
    return build_status_view(state);
  }

  if (const auto server_time = parse_rfc3339(answer->server_time)) {
    anchor_on_server_time(state, *server_time, ServerTimeAnchoring::keep_later);
  }

  if (heartbeat_permit_offered(answer->lease, session)) {
    auto accepted =
        store_and_verify_lease(state, *answer->lease,
                               PermitExpectation{session.business_id, session.device_uuid,
                                                 session.user_id, PermitArrival::refresh});
    // A refused or unreadable permit is dropped; the one stored stays in force.
    if (accepted) {
      session.last_counter = permit_counter_member(*answer->lease);
      session.lease_json = std::move(*answer->lease);
      const auto turn = state.writer_turn();
      ZELKOR_TRY_VOID(save_session_if_current(state, session));
    }
  }

  note_contact_answered(state);

  auto counts = outbox_backlog_counts(state.store(), session.business_id);
  if (!counts || counts->unsent + counts->conflicts <= 0) return build_status_view(state);

  auto synced = run_sync(state);
  if (synced) return synced;
  note_contact_failed(state);
  return build_status_view(state);
}

}  // namespace zelkor
