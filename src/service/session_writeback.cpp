/*
 * Refreshes and writes back a server-read session's permit: the permit is fetched with the
 * session's token and verified, then written under the writer turn into the sign-in the copy was
 * read from.
 */
#include "service/session_writeback.h"

#include <utility>

#include "api/endpoints.h"
#include "service/permit_store.h"
#include "storage/session_store.h"

namespace zelkor {

Result<bool> session_still_current(AppState& state, const DeviceSession& session) {
  return session_is(state.store(), session_key(session));
}

Result<void> save_accepted_permit(AppState& state, DeviceSession& session, nlohmann::json lease) {
  // Read before the lease is moved into the copy below.
  const std::int64_t counter = permit_counter_member(lease);
  {
    // Scoped so the turn covers only the store statement, not the copy update.
    const auto turn = state.writer_turn();
    ZELKOR_TRY_VOID(save_session_permit(state.store(), session_key(session), lease, counter));
  }
  // The copy takes this counter even when the store kept a newer one.
  session.last_counter = counter;
  session.lease_json = std::move(lease);
  return {};
}

Result<void> refresh_session_permit(AppState& state, DeviceSession& session) {
  auto refresh = ZELKOR_TRY(api_lease_refresh(state.api(), session.token));
  ZELKOR_TRY_VOID(
      store_and_verify_lease(state, refresh.lease,
                             PermitExpectation{session.business_id, session.device_uuid,
                                               session.user_id, PermitArrival::refresh}));
  return save_accepted_permit(state, session, std::move(refresh.lease));
}

}  // namespace zelkor
