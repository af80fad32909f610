#include "service/sign_in.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "api/endpoints.h"
#include "core/pin.h"
#include "core/rfc3339.h"
#include "service/clock_tick.h"
#include "service/device_identity.h"
#include "service/kept_pull_cursor.h"
#include "service/menu_refetch.h"
#include "service/permit_store.h"
#include "service/session_writeback.h"
#include "service/status_builder.h"
#include "service/sync_health.h"
#include "storage/cashier_session_store.h"
#include "storage/menu_store.h"
#include "storage/session_store.h"
#include "time_util/time_util.h"

namespace zelkor {

Result<StatusView> sign_in_online(AppState& state, const SignInRequest& request) {
  // Made and stored in the writer turn: a bootstrap on the command thread may make it too.
  auto device_id = ZELKOR_TRY([&state] {
    const auto turn = state.writer_turn();
    return ensure_device_uuid(state);
  }());

  const std::string digits = normalize_digits(request.pin);
  auto pin_hash = hash_pin(digits, state.random());
  if (!pin_hash) return fail(AppError::validation(std::string(pin_error_text(pin_hash.error()))));

  auto answer = ZELKOR_TRY(api_login(
      state.api(), LoginRequest{std::string(request.username), std::string(request.password),
                                device_id, request.business_id}));

  // The permit must name the business and user this login answered with, and this device.
  const Lease lease = ZELKOR_TRY(
      store_and_verify_lease(state, answer.lease,
                             PermitExpectation{answer.device.business_id, device_id, answer.user.id,
                                               PermitArrival::online_login}));

  // The login answer's time is its permit's issue time. The register trusts it exactly: a clock
  // that ran ahead (a wrong wall clock at first start, a wrong server time) is set right here.
  if (const auto issued_at = parse_rfc3339(lease.issued_at)) {
    anchor_on_server_time(state, *issued_at, ServerTimeAnchoring::exact);
  }

  const std::int64_t business_id = answer.device.business_id;
  // The sign-in's writes are one unit against the local commands; the catalog below is fetched
  // without the writer turn.
  auto turn = state.writer_turn();
  ZELKOR_TRY_VOID(register_cashier_pin(state.store(), business_id, answer.user.id, answer.user.name,
                                       *pin_hash, now_rfc3339(state.clock())));

  DeviceSession session;
  session.business_id = business_id;
  session.device_uuid = answer.device.uuid;
  session.user_id = answer.user.id;
  session.user_name = answer.user.name;
  session.token = answer.token;
  session.lease_json = answer.lease;
  session.last_counter = permit_counter_member(answer.lease);
  session.last_server_time = now_rfc3339(state.clock());
  // A sign-in over a session still stored (a refused token signed in again) replaces it whole:
  // its cursor is kept as a logout keeps it, and is taken up only for the same business and
  // device, never carried over to another business.
  if (const auto stored = ZELKOR_TRY(load_device_session(state.store()))) {
    ZELKOR_TRY_VOID(keep_pull_cursor(state.store(), *stored));
    ZELKOR_TRY_VOID(delete_device_session(state.store()));
  }
  session.cursor = ZELKOR_TRY(kept_pull_cursor(state.store(), business_id, session.device_uuid));
  ZELKOR_TRY_VOID(save_device_session(state.store(), session));

  const std::string business_name = answer.business ? answer.business->name : std::string();
  const std::string business_service = answer.business ? answer.business->service : std::string();
  (void)set_meta(state.store(), "business_name", business_name);
  (void)set_meta(state.store(), "business_service", business_service);
  (void)set_meta(state.store(), kDeviceUuidMetaKey, answer.device.uuid);

  ZELKOR_TRY_VOID(insert_audit(state.store(), business_id, answer.user.id, "online_login",
                               nlohmann::json{{"profile", answer.offline_profile}}));
  turn.unlock();

  // The register works from the menu it already has when the catalog cannot be fetched.
  (void)refresh_catalog(state, session);

  state.set_unlocked_user(CurrentUser{answer.user.id, answer.user.name});
  refresh_sync_state(state);
  return build_status_view(state);
}

Result<void> refresh_catalog(AppState& state, DeviceSession session) {
  // The items marked before the request are the ones its answer brings anew.
  const auto marked = menu_items_to_refetch(state.store(), session.business_id)
                          .value_or(std::vector<std::int64_t>());
  const auto snapshot = ZELKOR_TRY(api_catalog_snapshot(state.api(), session.token));
  const auto turn = state.writer_turn();
  if (!ZELKOR_TRY(session_still_current(state, session))) return {};
  ZELKOR_TRY_VOID(upsert_menu_items(state.store(), session.business_id, snapshot.menu));
  // An item passed over for a change of the register's still unsent keeps its mark: that change
  // may be refused too, and the copy must come back then, however many changes come meanwhile.
  const std::vector<std::int64_t> held =
      ZELKOR_TRY(menu_items_with_unsent_changes(state.store(), session.business_id, marked));
  std::vector<std::int64_t> fetched;
  for (const std::int64_t id : marked) {
    if (std::find(held.begin(), held.end(), id) == held.end()) fetched.push_back(id);
  }
  ZELKOR_TRY_VOID(clear_menu_refetch_marks(state.store(), session.business_id, fetched));
  ZELKOR_TRY_VOID(save_session_sync_marks(state.store(), session_key(session),
                                          SessionSyncMarks{now_rfc3339(state.clock()), {}, {}}));
  return {};
}

}  // namespace zelkor
