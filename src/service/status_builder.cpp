#include "service/status_builder.h"

#include <string>
#include <string_view>
#include <utility>

#include "service/permit_store.h"
#include "service/service_texts.h"
#include "service/sync_health.h"
#include "service/version_check.h"
#include "storage/report_queries.h"
#include "storage/session_store.h"
#include "time_util/time_util.h"

namespace zelkor {

namespace {

constexpr std::string_view kLeaseEndingCode = "lease_ending";

std::uint64_t count_value(std::int64_t count) {
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

LeaseView lease_view(const Lease& lease) {
  return LeaseView{lease.offline_profile, lease.offline_allowlist,
                   jalali_datetime_label(lease.absolute_offline_until),
                   jalali_datetime_label(lease.lease_expires_at)};
}

StatusWarning offline_expired_warning() {
  return StatusWarning{"danger", "offline_expired", std::string(kOfflineExpiredWarning)};
}

}  // namespace

std::optional<StatusWarning> permit_deadline_warning(const Lease& lease,
                                                     const TrustedClock& clock) {
  const auto deadline = offline_deadline(lease);
  if (!deadline) return std::nullopt;
  // A clock that failed closed stands for no real instant: every deadline counts as passed.
  if (!trusted_reading_in_range(clock)) return offline_expired_warning();

  const DateTime reading = trusted_now(clock);
  // remaining = whole + nanos / 10^9 seconds, with 0 <= nanos < 10^9; both instants lie within
  // the years -9999..9999, so the difference cannot overflow.
  const std::int64_t whole = deadline->unix_seconds - reading.unix_seconds;
  const std::uint32_t nanos = deadline->nanos;
  if (whole < 0 || (whole == 0 && nanos == 0)) return offline_expired_warning();
  if (whole > kLeaseEndingWarningSeconds || (whole == kLeaseEndingWarningSeconds && nanos != 0)) {
    return std::nullopt;
  }
  // Rounded down: the time told is never more than is left.
  std::string text(kLeaseEndingPrefix);
  if (whole >= 3600) {
    text += to_persian_digits(std::to_string(whole / 3600));
    text += kLeaseEndingHours;
  } else if (whole >= 60) {
    text += to_persian_digits(std::to_string(whole / 60));
    text += kLeaseEndingMinutes;
  } else {
    text += kLeaseEndingUnderAMinute;
  }
  text += kLeaseEndingSuffix;
  return StatusWarning{"warning", std::string(kLeaseEndingCode), std::move(text)};
}

Result<StatusView> build_status_view(AppState& state) {
  auto loaded = ZELKOR_TRY(load_device_session(state.store()));
  const std::optional<DeviceSession>& session = loaded;

  BacklogCounts counts;
  if (session) {
    auto got = ZELKOR_TRY(outbox_backlog_counts(state.store(), session->business_id));
    counts = got;
  }

  StatusView view;
  view.pending_operations = count_value(counts.unsent);
  view.conflicts = count_value(counts.conflicts);

  const std::string now_text = now_rfc3339(state.clock());
  view.current_user = state.unlocked_user();
  view.unlocked = view.current_user.has_value();

  std::optional<Lease> lease;
  std::optional<StatusWarning> deadline_warning;
  if (session) lease = read_stored_permit(*session);
  if (lease) {
    const TrustedClock clock = state.trusted_clock();
    view.offline_blocked = !lease_valid_now(*lease, clock);
    view.lease = lease_view(*lease);
    view.deadline_label = jalali_datetime_label(lease->absolute_offline_until);
    deadline_warning = permit_deadline_warning(*lease, clock);
  } else {
    view.offline_blocked = true;
  }

  view.min_app_version = state.min_app_version();
  view.update_required =
      view.min_app_version && is_update_required(kRunningAppVersion, *view.min_app_version);

  // The permit is judged before the state is derived, so the state of this very view agrees
  // with its offline_blocked flag: offline_blocked when the permit is not in force (no session,
  // an unreadable permit, its deadline passed). The stored permit was verified when it was
  // accepted, so one found in force counts as valid again (a login that set the trusted clock
  // right, for one). Counts, permit and state change in one step.
  bool session_refused = false;
  bool out_of_reach = false;
  state.update_sync_health([&](SyncHealth& health) {
    health.pending_operations = view.pending_operations;
    health.conflicts = view.conflicts;
    health.permit_valid = !view.offline_blocked;
    health.state = full_sync_state(health);
    view.state = health.state;
    session_refused = health.session_refused;
    out_of_reach = server_out_of_reach(health);
  });
  // A permit near its end asks the cashier to bring the register online. While the server
  // answers, the heartbeat renews the permit itself (a server's permits may all be shorter than
  // the warning's reach), so the advice is given only once the register counts as offline, as
  // its state says; an ended permit is told whatever the connection.
  if (deadline_warning && (deadline_warning->code != kLeaseEndingCode || out_of_reach)) {
    view.warnings.push_back(std::move(*deadline_warning));
  }

  auto business_name = ZELKOR_TRY(get_meta(state.store(), "business_name"));
  view.business_name = business_name.value_or("");

  view.state_label = std::string(sync_state_label(view.state));
  view.red = sync_state_red(view.state);
  // A refused session is not a network that is down: the cashier is told so, and asked to sign
  // in again, ahead of any permit warning.
  if (session && session_refused) {
    view.state_label = std::string(kSessionRefusedLabel);
    view.red = true;
    view.warnings.insert(view.warnings.begin(), StatusWarning{"danger", "session_refused",
                                                              std::string(kSessionRefusedWarning)});
  }
  if (session) {
    view.business_id = session->business_id;
    view.device_uuid = session->device_uuid;
    if (session->last_sync_at) view.last_sync_at = jalali_datetime_label(*session->last_sync_at);
  }
  view.server_now = jalali_datetime_label(now_text);
  return view;
}

}  // namespace zelkor
